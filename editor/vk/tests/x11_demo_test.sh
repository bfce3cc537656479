#!/usr/bin/env bash
# Drives the toolkit demo with real X input (xdotool) as a user would, in one
# session of the small graph and one of a large one, and checks what the demo
# reports. Run under scripts/with-xvfb.
#   x11_demo_test.sh VKDEMO XWMCLOSE OUTDIR
set -u
demo=$1 wmclose=$2 out=$3
mkdir -p "$out"
log=
pid=
failures=0

main_shell=vkdemo click_delay=0.15
# shellcheck source=xdriver.sh
. "$(cd "$(dirname "$0")" && pwd)/xdriver.sh"

dump() {  # leaves the newest dump in $out/dump.txt
  local m
  m=$(mark)
  menu Edit Dump
  wait_for "^dump end" "$m"
  since "$m" | sed -n '/^dump begin/,/^dump end/p' >"$out/dump.txt"
}
has() { grep -qxF "$1" "$out/dump.txt"; }
hasnt() { ! grep -qxF "$1" "$out/dump.txt"; }
node_center() {
  read -r x y w h <<<"$(grep "^node $1 " "$out/dump.txt" | cut -d' ' -f3-)"
  [ -n "$h" ] || fail "node $1 not in view"
  echo "$((x + w / 2)) $((y + h / 2))"
}
arc_points() { grep "^arc $1 $2 " "$out/dump.txt" | head -1 | cut -d' ' -f4-; }
drag() {  # drag X1 Y1 X2 Y2: press, move in steps, release
  xdotool mousemove "$1" "$2" mousedown 1
  for i in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $(($1 + ($3 - $1) * i / 8)) $(($2 + ($4 - $2) * i / 8))
    sleep 0.03
  done
  xdotool mouseup 1
  sleep 0.15
}
dialog_button() {  # dialog_button FROM SHELL BUTTON
  wait_for "^mapped	$2" "$1"
  click $(center_of "$1" "$2" "$3")
}
# answer ITEM SHELL BUTTON [SCREENSHOT]: opens a dialog from the File menu and
# presses one of its buttons; $m is the log's length before.
answer() {
  m=$(mark)
  menu File "$1"
  wait_for "^mapped	$2" "$m"
  [ $# -lt 4 ] || import -window root "$out/$4"
  dialog_button "$m" "$2" "$3"
}
# choose_file ITEM PATH [SCREENSHOT]: types PATH over the file-selection
# dialog's selection and presses OK; $m is the log's length before.
choose_file() {
  m=$(mark)
  menu File "$1"
  wait_for "^mapped	fileSelection_popup" "$m"
  xdotool mousemove $(center_of "$m" fileSelection_popup Text) click --repeat 3 --delay 80 1
  sleep 0.2
  xdotool type --delay 20 "$2"
  sleep 0.2
  [ $# -lt 3 ] || import -window root "$out/$3"
  dialog_button "$m" fileSelection_popup OK
}
start() {  # start SESSION-NAME DEMO-ARGS...
  log=$out/demo-$1.log
  shift
  : >"$log"
  "$demo" "$@" >>"$log" 2>&1 &
  pid=$!
  wait_for '^ready' 0
}
finish() {  # waits for the demo to end; its status must be 0
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "demo did not end"
  wait "$pid"
  local rc=$?
  pid=
  return $rc
}

# ---------------------------------------------------------------- small graph
workdir=$(mktemp -d)
trap 'rm -rf "$workdir"' EXIT
export VKDEMO_DIR=$workdir
start small
import -window root "$out/graph.png"
check "default resources scoped by component, user resources win" \
  grep -qx 'resources alpha=Alpha beta=From the user' "$log"

# A dialog posted without waiting answers through its callbacks.
m=$(mark)
menu Edit More "Post Question"
wait_for '^posted$' "$m"
dialog_button "$m" question_popup Cancel
wait_for '^posted answer' "$m"
check "post without waiting: answer through the callback" grep -qx 'posted answer given' <(since "$m")

# Menus, the question dialog, OK and Cancel.
answer Question question_popup OK
wait_for '^question ' "$m"
check "question answered OK" grep -qx 'question OK' <(since "$m")
answer Question question_popup Cancel question.png
wait_for '^question ' "$m"
check "question answered Cancel" grep -qx 'question CANCEL' <(since "$m")
answer Warning warning_popup OK warning.png
wait_for '^warning ' "$m"
check "warning answered OK" grep -qx 'warning OK' <(since "$m")

# The file-selection dialog returns the path typed into it.
choose_file "Open File" "$workdir/picked file.veld" fileselection.png
wait_for '^file ' "$m"
check "file selection returned the typed path" grep -qxF "file OK $workdir/picked file.veld" <(since "$m")

# A submenu item calls its callback; the Busy state comes and goes.
m=$(mark)
menu Edit More Busy
wait_for '^busy 0' "$m"
check "submenu item called (busy on, then off)" grep -qx 'busy 1' <(since "$m")

# A label pixmap set on a node widget shows instead of the label.
dump
read -r _ _ _ tw th <<<"$(grep '^node tex_0 ' "$out/dump.txt")"
m=$(mark)
menu Edit More Picture
wait_for '^picture' "$m"
check "label pixmap shown on the node" grep -qx 'picture shown' <(since "$m")
dump
check "node resized to its picture" grep -qE '^node tex_0 [0-9-]+ [0-9-]+ 44 30$' "$out/dump.txt"

# Selection: click, Shift-click.
dump
read -r x y <<<"$(node_center obj_0)"
click "$x" "$y"
read -r x y <<<"$(node_center obj_1)"
xdotool keydown shift
click "$x" "$y"
xdotool keyup shift
dump
check "click and Shift-click select two nodes" has "selnodes obj_0 obj_1"

# Edit Mode off: dragging draws no arc and clicking empty space adds no node.
m=$(mark)
drag $(node_center obj_1) $(node_center shape_0)
click $(($(cut -d' ' -f2 <<<"$(grep ^graphwin "$out/dump.txt")") + 500)) $(($(cut -d' ' -f3 <<<"$(grep ^graphwin "$out/dump.txt")") + 400))
dump
check "no arc editing while editableArcs is False" bash -c "! tail -n +$((m + 1)) '$log' | grep -qE '^(newArc|newNode|arcMoved)'"

# Edit Mode on: the toggle's state arrives in its callback.
m=$(mark)
menu Edit "Edit Mode"
wait_for '^toggle Edit Mode' "$m"
check "toggle callback got set=1" grep -qx 'toggle Edit Mode set=1' <(since "$m")

# A new arc with proceed cleared is reported but not made.
dump
m=$(mark)
drag $(node_center obj_1) $(node_center shape_0)
wait_for '^newArc' "$m"
check "new arc reported with its ends" grep -qx 'newArc reason=52 parent=obj_1 child=shape_0' <(since "$m")
dump
check "refused new arc not made" hasnt "vknode obj_1 children shape_1 mat_0 shape_0"
check "refused new arc not drawn" bash -c "! grep -q '^arc obj_1 shape_0 ' '$out/dump.txt'"

# With proceed left True the widget makes the arc (and the nodes follow).
m=$(mark)
menu Edit Proceed
wait_for '^toggle Proceed set=1' "$m"
m=$(mark)
drag $(node_center obj_0) $(node_center shape_2)
wait_for '^newArc' "$m"
dump
check "accepted new arc made" has "vknode obj_0 children shape_0 mat_0 shape_2"
check "accepted new arc drawn" grep -q '^arc obj_0 shape_2 ' "$out/dump.txt"

# Arcs: click selects, Shift-click adds.
read -r x1 y1 x2 y2 <<<"$(arc_points obj_0 shape_0)"
click $(((x1 + x2) / 2)) $(((y1 + y2) / 2))
read -r x1 y1 x2 y2 <<<"$(arc_points scene_0 obj_1)"
xdotool keydown shift
click $(((x1 + x2) / 2)) $(((y1 + y2) / 2))
xdotool keyup shift
dump
check "click and Shift-click select two arcs" has "selarcs obj_0->shape_0 scene_0->obj_1"

# Moving the child end of a selected arc, proceed True: the arc moves.
read -r x1 y1 x2 y2 <<<"$(arc_points obj_1 shape_1)"
click $(((x1 + x2) / 2)) $(((y1 + y2) / 2))
m=$(mark)
drag "$x2" "$y2" $(node_center shape_2)
wait_for '^arcMoved' "$m"
check "moved arc reported with old and new ends" grep -qx 'arcMoved reason=53 old=obj_1->shape_1 new=obj_1->shape_2' <(since "$m")
dump
check "accepted move applied" bash -c "grep -q '^arc obj_1 shape_2 ' '$out/dump.txt' && ! grep -q '^arc obj_1 shape_1 ' '$out/dump.txt'"
check "nodes follow the moved arc" has "vknode obj_1 children mat_0 shape_2"

# The parent end, with proceed cleared by setVisualState (no toggle callback).
m=$(mark)
menu Edit "Reset Proceed"
wait_for '^reset' "$m"
dump
check "setVisualState shows the toggle off without calling back" \
  bash -c "grep -q 'proceed=0' '$out/dump.txt' && ! tail -n +$((m + 1)) '$log' | grep -q '^toggle Proceed'"
read -r x1 y1 x2 y2 <<<"$(arc_points mat_0 tex_0)"
click $(((x1 + x2) / 2)) $(((y1 + y2) / 2))
m=$(mark)
drag "$x1" "$y1" $(node_center shape_1)
wait_for '^arcMoved' "$m"
check "parent end move reported" grep -qx 'arcMoved reason=53 old=mat_0->tex_0 new=shape_1->tex_0' <(since "$m")
dump
check "refused move not applied" bash -c "grep -q '^arc mat_0 tex_0 ' '$out/dump.txt' && ! grep -q '^arc shape_1 tex_0 ' '$out/dump.txt'"

# A click on empty space reports a new node (not made: proceed is off).
read -r gx gy gw gh <<<"$(grep ^graphwin "$out/dump.txt" | cut -d' ' -f2-)"
m=$(mark)
click $((gx + 500)) $((gy + 400))
wait_for '^newNode' "$m"
check "new node reported where clicked" grep -qE '^newNode reason=51 x=500 y=400$' <(since "$m")

# Double-click on a node: default action, reason 54.
m=$(mark)
xdotool mousemove $(node_center mat_0) click --repeat 2 --delay 60 1
wait_for '^defaultAction' "$m"
check "double-click gives reason 54 on the node" grep -qx 'defaultAction reason=54 node=mat_0' <(since "$m")

# Edit Mode off again: arc drawing and moving stop.
m=$(mark)
menu Edit "Edit Mode"
wait_for '^toggle Edit Mode set=0' "$m"
dump
read -r x1 y1 x2 y2 <<<"$(arc_points obj_0 shape_0)"
click $(((x1 + x2) / 2)) $(((y1 + y2) / 2))
m=$(mark)
drag "$x2" "$y2" $(node_center tex_0)
drag $(node_center scene_0) $(node_center tex_0)
click $((gx + 500)) $((gy + 400))
dump
check "editableArcs False stops arc editing" bash -c "! tail -n +$((m + 1)) '$log' | grep -qE '^(newArc|arcMoved|newNode)'"

# Subtree layout of obj_1 moves only what hangs below obj_1 (shape_2, mat_0, tex_0).
dump
cp "$out/dump.txt" "$out/dump-before-subtree.txt"
click $(node_center obj_1)
m=$(mark)
menu Edit More "Subtree Layout"
wait_for '^subtree layout obj_1' "$m"
dump
check "subtree layout leaves the other nodes in place" bash -c "diff <(grep -E '^node (scene_0|obj_0|shape_0|shape_1) ' '$out/dump-before-subtree.txt') <(grep -E '^node (scene_0|obj_0|shape_0|shape_1) ' '$out/dump.txt')"
check "subtree layout moves obj_1's children" bash -c "! diff -q <(grep -E '^node shape_2 ' '$out/dump-before-subtree.txt') <(grep -E '^node shape_2 ' '$out/dump.txt') >/dev/null"

# Delete the first selected arc as the editor will: nodes, then the widget.
read -r x1 y1 x2 y2 <<<"$(arc_points obj_0 mat_0)"
click $(((x1 + x2) / 2)) $(((y1 + y2) / 2))
read -r x1 y1 x2 y2 <<<"$(arc_points scene_0 obj_0)"
xdotool keydown shift
click $(((x1 + x2) / 2)) $(((y1 + y2) / 2))
xdotool keyup shift
m=$(mark)
menu Edit More "Delete Arc"
wait_for '^delete arc' "$m"
check "first selected arc removed" grep -qx 'delete arc obj_0->mat_0 removed=1' <(since "$m")
dump
check "removed arc gone, the other stays" bash -c "! grep -q '^arc obj_0 mat_0 ' '$out/dump.txt' && grep -q '^arc scene_0 obj_0 ' '$out/dump.txt'"

# Save Graph writes a DOT file at the chosen path.
choose_file "Save Graph" "$workdir/graph.dot"
wait_for '^save done' "$m"
check "graph saved as DOT" grep -qxF '  "obj_0" -> "shape_2";' "$workdir/graph.dot"
cp "$workdir/graph.dot" "$out/graph.dot" 2>/dev/null

# The graph after the arc edits, kept as a test artefact.
import -window root "$out/edited.png"

# Remove all: nodes and arcs go.
m=$(mark)
menu Edit More Clear
wait_for '^cleared' "$m"
dump
check "remove all empties the graph" bash -c "grep -qx 'cleared 0' '$log' && grep -qx 'inview 0' '$out/dump.txt' && ! grep -q '^arc ' '$out/dump.txt'"

# The main window carries the command line, for programs looking for it.
win=$(xdotool search --onlyvisible --name '^vkdemo$' | head -1)
check "main window has WM_COMMAND" bash -c "xprop -id '$win' WM_COMMAND | grep -q '\"$demo\"'"

# Closing the window from the window manager ends the application.
"$wmclose" "$win"
finish
check "window manager close quits cleanly" test $? -eq 0
check "window deleted after the loop" grep -qx 'window destroyed' "$log"

# ---------------------------------------------------------------- large graph
start large --nodes 3000
dump
cp "$out/dump.txt" "$out/dump-large-before.txt"
inview=$(grep ^inview "$out/dump.txt" | cut -d' ' -f2)
check "large graph: only part of it in view ($inview nodes)" test "$inview" -gt 5 -a "$inview" -lt 3000
read -r gx gy gw gh <<<"$(grep ^graphwin "$out/dump.txt" | cut -d' ' -f2-)"
xdotool mousemove $((gx + gw / 2)) $((gy + gh / 2)) click --repeat 4 --delay 30 5
xdotool keydown shift click --repeat 10 --delay 30 5 keyup shift
sleep 0.2
c=$(center_of 0 vkdemo hbar)
read -r hx hy <<<"$c"
click $((hx + 200)) "$hy"
dump
check "scrolling shows other nodes" bash -c "! diff -q <(grep '^node ' '$out/dump-large-before.txt') <(grep '^node ' '$out/dump.txt') >/dev/null"
import -window root "$out/large.png"
menu File Quit
finish
check "File > Quit ends the application" test $? -eq 0

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
