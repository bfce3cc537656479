#!/usr/bin/env bash
# veldcopy's time beside veldchk's and cp's on the same input, from one run.
#   bench/veldcopy/run.sh [BUILD_DIR]     (default: build; built if needed)
# The programs take turns for fifteen rounds; each figure is the fastest of
# its fifteen (wall clock; timings on these machines vary from run to run).
# Standard output goes to /dev/null. veldcopy is timed writing a new file
# (removed before each run, untimed) and writing over its previous output (the
# editor's Save); cp writes over its previous copy.
# Goal: veldcopy within 1.15 x veldchk on the texture-heavy file (the records
# file is shown for information).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
cmake --build "$build" --target veldchk veldcopy veld_bench_gen >/dev/null
chk=$build/tools/veldchk
copy=$build/tools/veldcopy
gen=$build/bench/veldchk/veld_bench_gen
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Keeps in the named variable the fewest nanoseconds of one run of "$@".
time_into() {
  local var=$1 t0 t1
  shift
  t0=$(date +%s%N)
  "$@" >/dev/null
  t1=$(date +%s%N)
  if [ -z "${!var}" ] || [ $(( t1 - t0 )) -lt "${!var}" ]; then printf -v "$var" %d $(( t1 - t0 )); fi
}

printf '%-8s %6s %8s %8s %8s %8s %9s %9s %6s\n' \
  file MB chk_ms new_ms over_ms cp_ms new/chk over/chk goal
for kind in texture records; do
  file=$tmp/$kind.veld
  "$gen" "$kind" "$file"
  cat "$file" >/dev/null  # into the page cache
  t_chk= t_new= t_over= t_cp=
  "$copy" "$file" "$tmp/over.veld" >/dev/null
  for _ in $(seq 15); do
    time_into t_chk "$chk" "$file"
    rm -f "$tmp/new.veld"
    time_into t_new "$copy" "$file" "$tmp/new.veld"
    time_into t_over "$copy" "$file" "$tmp/over.veld"
    time_into t_cp cp "$file" "$tmp/cp.veld"
  done
  for out in new over; do
    cmp -s "$file" "$tmp/$out.veld" || { echo "veldcopy's output differs from its input" >&2; exit 1; }
  done
  awk -v b="$(stat -c %s "$file")" -v c="$t_chk" -v n="$t_new" -v o="$t_over" -v p="$t_cp" \
      -v k="$kind" 'BEGIN {
    goal = k != "texture" ? "-" : (n / c <= 1.15 && o / c <= 1.15) ? "met" : "MISSED"
    printf "%-8s %6.1f %8.1f %8.1f %8.1f %8.1f %9.2f %9.2f %6s\n", k, b / 1e6, c / 1e6, n / 1e6,
           o / 1e6, p / 1e6, n / c, o / c, goal
  }'
done
echo "goal: veldcopy within 1.15 x veldchk on the texture-heavy file (new and over)"
