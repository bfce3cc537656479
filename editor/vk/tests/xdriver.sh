# Shared steps for the X tests that drive a program with xdotool and read what
# it reports on its log (lines "mapped ...", "geom<TAB>SHELL<TAB>NAME<TAB>X Y W H").
# The sourcing script sets: log (the program's output file), pid (the
# program's process, or empty), main_shell (the name of its main window's
# shell), and may set click_delay (seconds after a click) and log_filter (a
# grep -v pattern for the lines shown when a step fails).

fail() {
  echo "FAIL: $*"
  echo "--- last program output:"
  grep -v "${log_filter:-^$}" "$log" | tail -30
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  exit 1
}
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}
mark() { wc -l <"$log"; }
since() { tail -n +$(($1 + 1)) "$log"; }
wait_for() {  # wait_for REGEX FROM-LINE
  for _ in $(seq 150); do
    since "$2" | grep -qE "$1" && return 0
    sleep 0.1
  done
  fail "no output matching '$1'"
}
# geometry of a widget reported after line FROM: geom FROM SHELL-REGEX NAME
geom() { since "$1" | grep -P "^geom\t$2\t\Q$3\E\t" | tail -1 | cut -f4; }
center_of() {
  local g
  g=$(geom "$@")
  [ -n "$g" ] || fail "no geometry for $*"
  read -r x y w h <<<"$g"
  echo "$((x + w / 2)) $((y + h / 2))"
}
click() { xdotool mousemove "$1" "$2" click 1; sleep "${click_delay:-0.2}"; }
menu() {  # menu PANE ITEM [SUBMENU-ITEM]
  local m c
  m=$(mark)
  c=$(center_of 0 "$main_shell" "$1")
  click $c
  wait_for "^mapped" "$m"
  c=$(center_of "$m" '[^\t]*' "$2")
  if [ $# -eq 3 ]; then
    m=$(mark)
    click $c
    wait_for "^mapped" "$m"
    c=$(center_of "$m" '[^\t]*' "$3")
  fi
  click $c
}
