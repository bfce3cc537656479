#!/usr/bin/env bash
# Drives veldeditor with real X input (xdotool) as a user would and checks
# its graph, its dialogs, the files it writes and the commands it runs.
# Run under scripts/with-xvfb:
#   editor_x11_test.sh VELDEDITOR VELDCHK V2G SAMPLE OUTDIR XWMCLOSE
set -u
editor=$1 veldchk=$2 v2g=$3 sample=$4 out=$5 wmclose=$6
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
work=$(mktemp -d /tmp/veldeditor-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
log=
pid=
failures=0

main_shell=VELDeditor click_delay=0.2 log_filter='^geom'
# shellcheck source=../vk/tests/xdriver.sh
. "$here/../vk/tests/xdriver.sh"

dump() {  # leaves the newest dump in $out/dump.txt
  local m
  m=$(mark)
  xprop -id "$win" -f VELD_TEST_DUMP 8s -set VELD_TEST_DUMP "$m"
  wait_for "^dump end" "$m"
  since "$m" | sed -n '/^dump begin/,/^dump end/p' >"$out/dump.txt"
}
has() { grep -qxF "$1" "$out/dump.txt"; }
hasnt() { ! grep -qxF "$1" "$out/dump.txt"; }
node_center() {
  read -r x y w h <<<"$(grep "^node $1 " "$out/dump.txt" | cut -d' ' -f3-6)"
  [ -n "${h:-}" ] || fail "node $1 not in view"
  echo "$((x + w / 2)) $((y + h / 2))"
}
arc_points() { grep "^arc $1 $2 " "$out/dump.txt" | head -1 | cut -d' ' -f4-; }
arc_count() { grep -c "^arc $1 $2 " "$out/dump.txt"; }
drag() {  # drag X1 Y1 X2 Y2: press, move in steps, release
  xdotool mousemove "$1" "$2" mousedown 1
  for i in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $(($1 + ($3 - $1) * i / 8)) $(($2 + ($4 - $2) * i / 8))
    sleep 0.03
  done
  xdotool mouseup 1
  sleep 0.2
}
select_arc() {  # select_arc PARENT CHILD [shift]
  local x1 y1 x2 y2
  read -r x1 y1 x2 y2 <<<"$(arc_points "$1" "$2")"
  [ -n "${y2:-}" ] || fail "arc $1 -> $2 not shown"
  [ $# -lt 3 ] || xdotool keydown shift
  click $(((x1 + x2) / 2)) $(((y1 + y2) / 2))
  [ $# -lt 3 ] || xdotool keyup shift
}
# move_arc_end PARENT CHILD parent|child TARGET: selects the arc and drags one
# of its ends onto the node TARGET; $m is the log's length before the drag.
move_arc_end() {
  local x1 y1 x2 y2
  dump
  select_arc "$1" "$2"
  dump
  read -r x1 y1 x2 y2 <<<"$(arc_points "$1" "$2")"
  m=$(mark)
  if [ "$3" = parent ]; then drag "$x1" "$y1" $(node_center "$4"); else drag "$x2" "$y2" $(node_center "$4"); fi
}
# expect_dialog FROM SHELL TEXT BUTTON: the dialog maps showing TEXT; press BUTTON.
expect_dialog() {
  wait_for "^mapped	$2" "$1"
  check "dialog '$3'" grep -qxF "message	$2	$3" <(since "$1")
  click $(center_of "$1" "$2" "$4")
}
# choose_file FROM PATH: types PATH over the mapped file selection and presses OK.
choose_file() {
  wait_for "^mapped	fileSelection_popup" "$1"
  xdotool mousemove $(center_of "$1" fileSelection_popup Text) click --repeat 3 --delay 80 1
  sleep 0.2
  xdotool type --delay 15 "$2"
  sleep 0.2
  click $(center_of "$1" fileSelection_popup OK)
}
start() {  # start SESSION ARGS...
  log=$out/editor-$1.log
  shift
  : >"$log"
  "$here/private-home" "$work/home" -- "$editor" -xrm '*testHooks: on' "$@" >>"$log" 2>&1 &
  pid=$!
  wait_for '^ready' 0
  win=$(xdotool search --sync --onlyvisible --name '^VELDeditor$' | head -1)
}
finish() {  # waits for the editor to end; its status must be 0
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "editor did not end"
  wait "$pid"
  local rc=$?
  pid=
  return $rc
}
links_of() { "$veldchk" "$1" | sed -n 's/^@@@@ //p'; }
warnings_of() { "$veldchk" "$1" | grep -c '^###### Warning!! ######:'; }

# Stand-ins for the loaders and the converter, the lister (which also logs
# its call), a private options file.
mkdir -p "$work/bin" "$work/home"
for c in gload nload killgload killnload veld2gfx make; do ln -s "$here/standin" "$work/bin/$c"; done
printf '#!/bin/sh\necho "v2g $*" >>"$VELD_STANDIN_LOG"\nexec "%s" "$@"\n' "$v2g" >"$work/bin/v2g"
chmod +x "$work/bin/v2g"
export PATH=$work/bin:$PATH VELD_STANDIN_LOG=$work/calls.log
: >"$work/home/.veldcnvops"
cd "$work"
cp "$sample" scene.veld
ls /tmp | grep '^veldread_' | sort >"$work/tmp-before"

# ------------------------------------------------------------ command line
# A usage error is found before the window is built: no window, no loader
# stop commands.
for args in "-nosuchoption" "scene.veld other.veld"; do
  : >"$work/calls.log"
  # shellcheck disable=SC2086
  timeout 20 "$here/private-home" "$work/home" -- "$editor" $args >"$out/editor-usage.log" 2>&1
  rc=$?
  check "usage error for '$args': status 2, no loader stop commands" \
    bash -c "[ $rc -eq 2 ] && grep -q '^usage: veldeditor' '$out/editor-usage.log' && [ ! -s '$work/calls.log' ]"
done

# ------------------------------------------------------------ start-up with a file
start main scene.veld
wait_for '^opened ' 0
import -window root "$out/graph.png"
dump
cp "$out/dump.txt" "$out/dump-start.txt"
links_of scene.veld | awk '{ print "arc " $1 " " $2 }' | sort >"$work/want-arcs"
grep '^arc ' "$out/dump.txt" | grep -v ' lod_' | cut -d' ' -f1-3 | sort >"$work/got-arcs"
check "one arc per link of the file" cmp -s "$work/want-arcs" "$work/got-arcs"
links_of scene.veld | awk '{ print $1; print $2 }' | sort -u >"$work/want-nodes"
grep '^node ' "$out/dump.txt" | grep -v '^node lod_' | cut -d' ' -f2 | sort >"$work/got-nodes"
check "one node per linked record, named kind_index" cmp -s "$work/want-nodes" "$work/got-nodes"
lods=$("$veldchk" scene.veld | grep -cE '^LOD += +[1-9]')
check "one LOD node under each object with levels of detail" \
  bash -c "[ $lods -eq 1 ] && [ \$(grep -c '^node lod_' '$out/dump.txt') -eq 1 ] && grep -q '^node lod_0 .* LOD\$' '$out/dump.txt' && grep -q '^arc obj_0 lod_0 ' '$out/dump.txt'"
check "texture nodes traced as built" bash -c "grep -A1 -x 'Here is in build();' '$log' | grep -qx tex_0"
check "starts in view mode, texture image toggle off" \
  grep -q '^state editableArcs=0 okToAdd=0 editmode=0 teximage=0 file=scene.veld$' "$out/dump.txt"
check "version string" has "version VELDeditor Version1.35  1998/10/19"

m=$(mark)
xdotool mousemove $(node_center obj_0) click --repeat 2 --delay 60 1
sleep 0.3
check "double-click on a node reaches the default action" grep -qx 'In defaultActionCallback' <(since "$m")

# ------------------------------------------------------------ view mode: no edits
read -r gx gy gw gh <<<"$(grep ^graphwin "$out/dump.txt" | cut -d' ' -f2-)"
m=$(mark)
drag $(node_center mat_0) $(node_center tex_1)
click $((gx + gw - 40)) $((gy + gh - 40))
dump
check "view mode: drawing an arc or clicking empty space does nothing" \
  bash -c "! tail -n +$((m + 1)) '$log' | grep -qE '^In (newArc|newNode|arcMoved)' && ! grep -q '^arc mat_0 tex_1 ' '$out/dump.txt'"
m=$(mark)
menu Edit "Delete Link"
sleep 0.5
check "view mode: Delete Link does nothing" bash -c "! tail -n +$((m + 1)) '$log' | grep -q '^Delete Link.'"

# ------------------------------------------------------------ edit mode
menu Edit "Edit Mode"
dump
check "Edit Mode on allows arcs and nodes" grep -q '^state editableArcs=1 okToAdd=1 editmode=1' "$out/dump.txt"

m=$(mark)
menu Edit "Delete Link"
expect_dialog "$m" warning_popup "No link selected!" OK

# A material-to-texture arc.
m=$(mark)
drag $(node_center mat_0) $(node_center tex_1)
wait_for '^In newArcCallback' "$m"
sleep 0.5
dump
check "material-to-texture arc added" bash -c "[ \$(grep -c '^arc mat_0 tex_1 ' '$out/dump.txt') -eq 1 ]"
m=$(mark)
drag $(node_center mat_0) $(node_center tex_1)
expect_dialog "$m" warning_popup "Can't add link!" OK
dump
check "second arc between the same pair refused" bash -c "[ \$(grep -c '^arc mat_0 tex_1 ' '$out/dump.txt') -eq 1 ]"

# An object that has a shape: drawing a second shape arc is refused.
dump
m=$(mark)
drag $(node_center obj_0) $(node_center shape_1)
expect_dialog "$m" warning_popup "Can't add link!" OK
dump
check "refused arc not drawn" bash -c "! grep -q '^arc obj_0 shape_1 ' '$out/dump.txt'"

# An arc to a New Node placeholder.
m=$(mark)
click $((gx + gw - 40)) $((gy + gh - 40))
wait_for '^In newNodeCallback' "$m"
sleep 0.3
dump
check "click on empty space adds a New Node" grep -q '^node newNode .* New Node$' "$out/dump.txt"
m=$(mark)
drag $(node_center scene_0) $(node_center newNode)
expect_dialog "$m" warning_popup "Can't add link!" OK
since "$m" >"$work/trace"
check "an arc to a placeholder is traced before it is refused" \
  bash -c "grep -qxF 'parent = scene_0, child = newNode' '$work/trace' && grep -qxF ' child  = 0000000000, -1' '$work/trace'"

# Moving the child end of obj_0 -> shape_0 onto shape_1.
move_arc_end obj_0 shape_0 child shape_1
wait_for '^In arcMovedCallback' "$m"
sleep 0.5
dump
check "moved shape arc replaces the link, one shape arc left" \
  bash -c "grep -q '^arc obj_0 shape_1 ' '$out/dump.txt' && ! grep -qE '^arc obj_0 shape_0 ' '$out/dump.txt' && grep -q '^vknode obj_0 children.* shape_1' '$out/dump.txt' && ! grep -q '^vknode obj_0 children.* shape_0' '$out/dump.txt'"

# Moving the parent end of obj_1 -> mat_1 onto shape_0, which has mat_0: the
# replaced material arc goes too.
move_arc_end obj_1 mat_1 parent shape_0
wait_for '^In arcMovedCallback' "$m"
sleep 0.5
dump
check "material moved to a shape with a material: one material arc under the shape" \
  bash -c "grep -q '^arc shape_0 mat_1 ' '$out/dump.txt' && ! grep -q '^arc shape_0 mat_0 ' '$out/dump.txt' && ! grep -q '^arc obj_1 mat_1 ' '$out/dump.txt'"

# Moving scene_0 -> cam_0 onto a light: refused.
move_arc_end scene_0 cam_0 child light_0
expect_dialog "$m" warning_popup "Can't change link!" OK
dump
check "refused move leaves the old arc" grep -q '^arc scene_0 cam_0 ' "$out/dump.txt"

# Delete Link: a scene-to-camera arc cannot go.
select_arc scene_0 cam_0
m=$(mark)
menu Edit "Delete Link"
expect_dialog "$m" warning_popup "Can't delete link!" OK

# Delete Link with two arcs selected removes the first only.
dump
select_arc part_0 mat_0
select_arc shape_0 part_1 shift
dump
check "two arcs selected" has "selarcs part_0->mat_0 shape_0->part_1"
m=$(mark)
menu Edit "Delete Link"
wait_for '^Delete Link.' "$m"
sleep 0.5
dump
check "Delete Link removes the first selected arc only" \
  bash -c "! grep -q '^arc part_0 mat_0 ' '$out/dump.txt' && grep -q '^arc shape_0 part_1 ' '$out/dump.txt'"
check "Delete Link traces the first selected arc" \
  bash -c "tail -n +$((m + 1)) '$log' | grep -qx 'from part_0' && tail -n +$((m + 1)) '$log' | grep -qx 'to   mat_0'"
import -window root "$out/edited.png"

# ------------------------------------------------------------ Save, Save As
before=$(cksum <scene.veld)
m=$(mark)
menu File Save
expect_dialog "$m" question_popup "Overwrite OK?" Cancel
check "Save answered Cancel writes nothing" bash -c "[ \"\$(cksum <scene.veld)\" = '$before' ]"
m=$(mark)
menu File Save
expect_dialog "$m" question_popup "Overwrite OK?" OK
sleep 0.5
check "saved file holds the new link" bash -c "'$veldchk' scene.veld | grep -qx '@@@@ mat_0 tex_1 mat_0 tex_1'"
check "saved file holds the moved shape link" bash -c "'$veldchk' scene.veld | grep -qx '@@@@ obj_0 shape_1 obj_0 shape_1'"
check "saved file: the moved material under the shape, none under the object" \
  bash -c "'$veldchk' scene.veld | grep -qx '@@@@ shape_0 mat_1 shape_0 mat_1' && ! '$veldchk' scene.veld | grep -qE '^@@@@ (shape_0 mat_0|obj_1 mat_1) '"
check "saved file reads without a warning" bash -c "[ \$('$veldchk' scene.veld | grep -c 'Warning!!') -eq 0 ]"

cp "$sample" other.veld
before=$(cksum <other.veld)
m=$(mark)
menu File "Save As..."
choose_file "$m" "$work/other.veld"
expect_dialog "$m" question_popup "Overwrite OK?" Cancel
dump
check "Save As onto an existing file, Cancel: nothing written, name kept" \
  bash -c "[ \"\$(cksum <other.veld)\" = '$before' ] && grep -q 'file=scene.veld$' '$out/dump.txt'"
m=$(mark)
menu File "Save As..."
choose_file "$m" "$work/new.veld"
sleep 0.5
check "Save As onto a new path asks nothing" bash -c "! tail -n +$((m + 1)) '$log' | grep -q '^mapped	question_popup'"
check "Save As wrote the new file" test -s new.veld
dump
check "Save As names the new file" grep -q "file=$work/new.veld\$" "$out/dump.txt"

# ------------------------------------------------------------ Open
printf 'this is not a scene file at all, just some text\n' >bad.veld
: >"$work/calls.log"
m=$(mark)
menu File Open
choose_file "$m" "$work/bad.veld"
expect_dialog "$m" warning_popup "Can't Read VELD File!" OK
wait_for "^File name: $work/bad.veld\$" "$m"
dump
check "Open of a rejected file warns and keeps the graph" grep -q '^node scene_0 ' "$out/dump.txt"
check "Open of a rejected file still runs the lister on it" grep -qxF "v2g $work/bad.veld" "$work/calls.log"

m=$(mark)
menu File Open
wait_for "^mapped	fileSelection_popup" "$m"
click $(center_of "$m" fileSelection_popup Cancel)
wait_for '^User canceled.$' "$m"

# ------------------------------------------------------------ New
m=$(mark)
menu File New
expect_dialog "$m" question_popup "All data is deleted. OK?" Cancel
dump
check "New answered Cancel keeps the graph" grep -q '^node scene_0 ' "$out/dump.txt"
m=$(mark)
menu File New
expect_dialog "$m" question_popup "All data is deleted. OK?" OK
dump
check "New clears the graph" bash -c "! grep -qE '^(node|arc) ' '$out/dump.txt'"

# A file name with a quote, a blank and a semicolon.
odd="$work/it's a; touch pwned.veld"
cp "$sample" "$odd"
m=$(mark)
menu File Open
choose_file "$m" "$odd"
wait_for '^opened ' "$m"
dump
check "a name with a quote, blank and semicolon opens safely" \
  bash -c "grep -q '^arc scene_0 obj_0 ' '$out/dump.txt' && [ ! -e '$work/pwned.veld' ] && [ ! -e pwned.veld ]"

# A path too long for the lister's command line is refused before anything changes.
long=$work/$(printf 'd%.0s' $(seq 260)).veld
m=$(mark)
menu File Open
choose_file "$m" "$long"
expect_dialog "$m" warning_popup "File name is too long!" OK
dump
check "too long a path: graph and file name unchanged" \
  bash -c "grep -q '^arc scene_0 obj_0 ' '$out/dump.txt' && ! tail -n +$((m + 1)) '$log' | grep -q '^File name: '"

# Set Output Directory keeps the directory part of the chosen path (in memory).
mkdir -p "$work/out"
m=$(mark)
menu "QRV tool" "Convert to QRV DL" "Set Output Directory"
choose_file "$m" "$work/out/scene.c"
wait_for '^Output directory: ' "$m"
check "Set Output Directory stores the directory part" grep -qxF "Output directory: $work/out/" <(since "$m")
check "the options file is not written by Set Output Directory" bash -c "[ ! -s '$work/home/.veldcnvops' ]"

# Convert for OMDB writes the graph through the graph's own save.
m=$(mark)
menu "QRV tool" "Convert for OMDB"
choose_file "$m" "$work/graph.dot"
sleep 0.5
check "Convert for OMDB writes the graph file" grep -q 'scene_0' "$work/graph.dot"

# Edit Mode off again: no more arc drawing.
menu Edit "Edit Mode"
dump
m=$(mark)
drag $(node_center scene_0) $(node_center tex_1)
dump
check "Edit Mode off again stops arc drawing" \
  bash -c "grep -q '^state editableArcs=0 okToAdd=0 editmode=0' '$out/dump.txt' && ! tail -n +$((m + 1)) '$log' | grep -q '^In newArcCallback'"

# ------------------------------------------------------------ Quit
: >"$work/calls.log"
menu File Quit
check "Quit ends the editor with status 0" finish
check "Quit stops both loaders" bash -c "grep -qx killgload '$work/calls.log' && grep -qx killnload '$work/calls.log'"
ls /tmp | grep '^veldread_' | sort >"$work/tmp-after"
check "no link-list file left behind" bash -c "! comm -13 '$work/tmp-before' '$work/tmp-after' | grep -q ."
check "no real loader or converter ran" bash -c "! grep -vE '^(killgload|killnload)$' '$work/calls.log' | grep -q ."

# ------------------------------------------------------------ no FILE
# Save before any file is named goes the way of Save As: the file selection,
# no overwrite question; with nothing loaded the write fails and says so, and
# the chosen name is kept, so the next Save asks to overwrite it.
start nofile
m=$(mark)
menu File New
expect_dialog "$m" question_popup "All data is deleted. OK?" OK
m=$(mark)
menu File Save
choose_file "$m" "$work/fresh.veld"
expect_dialog "$m" warning_popup "Can't write VELD data!" OK
dump
check "Save with no file named asks for one, as Save As" \
  bash -c "! tail -n +$((m + 1)) '$log' | grep -q '^mapped	question_popup' && grep -q 'file=$work/fresh.veld\$' '$out/dump.txt' && [ ! -e '$work/fresh.veld' ]"
m=$(mark)
menu File Save
expect_dialog "$m" question_popup "Overwrite OK?" Cancel

# Closing the window from the window manager runs the destructor.
: >"$work/calls.log"
"$wmclose" "$win"
check "window manager close ends the editor with status 0" finish
check "window manager close stops both loaders" \
  bash -c "grep -qx killgload '$work/calls.log' && grep -qx killnload '$work/calls.log'"
ls /tmp | grep '^veldread_' | sort >"$work/tmp-after"
check "no link-list file left behind after the window manager close" \
  bash -c "! comm -13 '$work/tmp-before' '$work/tmp-after' | grep -q ."

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
