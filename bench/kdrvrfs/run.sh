#!/usr/bin/env bash
# kdrvrfs: a full build of 2,000 files (about 40 MB, nested directories, media
# type 6) with rfstool beside genisoimage and cp -r on the same tree, and 100
# updates of files in the middle of the data file, which the data fill but for
# the room the updates need; each update moves the data behind the file.
#   bench/kdrvrfs/run.sh [BUILD_DIR]     (default: build; built if needed)
# Build times are the best of three runs. Goal: build within 2x genisoimage.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
cmake --build "$build" --target rfstool kdrvrfs_bench_gen >/dev/null
tool=$build/kdrvrfs/rfstool
gen=$build/bench/kdrvrfs/kdrvrfs_bench_gen
command -v genisoimage >/dev/null || { echo "genisoimage is not installed" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

bytes=$("$gen" "$tmp")
cat $(find "$tmp/src" -type f) >/dev/null  # into the page cache

# Wall seconds of the fastest of three runs; $prepare runs untimed before each.
best_seconds() {
  local best= t0 t1 s
  for _ in 1 2 3; do
    eval "$prepare"
    t0=$(date +%s%N)
    "$@" >/dev/null
    t1=$(date +%s%N)
    s=$(( t1 - t0 ))
    if [ -z "$best" ] || [ "$s" -lt "$best" ]; then best=$s; fi
  done
  awk -v ns="$best" 'BEGIN { printf "%.3f", ns / 1e9 }'
}

prepare='rm -f "$tmp"/img/*'
t_rfs=$(best_seconds "$tool" build "$tmp/bench.prj")
prepare='rm -f "$tmp/out.iso"'
t_iso=$(best_seconds genisoimage -quiet -R -o "$tmp/out.iso" "$tmp/src")
prepare='rm -rf "$tmp/copy"'
t_cp=$(best_seconds cp -r "$tmp/src" "$tmp/copy")
# The data file's capacity, use and free bytes from the free-space report.
fill() {
  "$tool" free "$tmp/bench.prj" | awk -v when="$1" '$1 == "DatFile_00" {
    printf "data file %s: capacity %d, use %d, free %d bytes (%.2f%% full)\n", when, $5, $6, $7, 100 * $6 / $5 }'
}
fill "after the build"

# 100 updates of files from the middle of the nearly full data file, each to
# a different rounded size than before, so the data behind it moves.
t0=$(date +%s%N)
while read -r f size; do
  head -c "$size" /dev/zero >"$tmp/src$f"
  "$tool" update-fs "$tmp/bench.prj" "$f" >/dev/null
done <"$tmp/updates.txt"
t1=$(date +%s%N)
t_upd=$(awk -v ns=$(( t1 - t0 )) 'BEGIN { printf "%.3f", ns / 1e9 }')
fill "after the updates"

awk -v b="$bytes" -v r="$t_rfs" -v g="$t_iso" -v c="$t_cp" -v u="$t_upd" 'BEGIN {
  printf "files 2000, %.1f MB\n", b / 1e6
  printf "%-22s %8s %8s\n", "", "seconds", "x genisoimage"
  printf "%-22s %8.3f %8.2f\n", "rfstool build", r, r / g
  printf "%-22s %8.3f %8.2f\n", "genisoimage", g, 1
  printf "%-22s %8.3f %8.2f\n", "cp -r", c, c / g
  printf "100 updates in the middle of the nearly full data file: %.3f s (%.1f ms each)\n", u, u * 10
  printf "goal: build within 2x genisoimage: %s\n", (r <= 2 * g) ? "met" : "MISSED"
}'
