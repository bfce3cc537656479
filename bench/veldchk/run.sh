#!/usr/bin/env bash
# veldchk's input throughput beside xxd's on the same files, and its peak
# memory against the file size.
#   bench/veldchk/run.sh [BUILD_DIR]     (default: build; built if needed)
# Each figure is the best of three runs; standard output goes to /dev/null.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
cmake --build "$build" --target veldchk veld_bench_gen >/dev/null
chk=$build/tools/veldchk
gen=$build/bench/veldchk/veld_bench_gen
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Wall seconds of the fastest of three runs of "$@" >/dev/null.
best_seconds() {
  local best= t0 t1 s
  for _ in 1 2 3; do
    t0=$(date +%s%N)
    "$@" >/dev/null
    t1=$(date +%s%N)
    s=$(( t1 - t0 ))
    if [ -z "$best" ] || [ "$s" -lt "$best" ]; then best=$s; fi
  done
  awk -v ns="$best" 'BEGIN { printf "%.4f", ns / 1e9 }'
}

# Peak resident memory in KiB.
peak_kib() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }

printf '%-8s %9s %12s %12s %7s %10s %8s %6s\n' file MB veldchk_MB/s xxd_MB/s ratio peak_MB x_file goal
for kind in texture records; do
  file=$tmp/$kind.veld
  "$gen" "$kind" "$file"
  bytes=$(stat -c %s "$file")
  mb=$(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1e6 }')
  cat "$file" >/dev/null  # into the page cache
  t_chk=$(best_seconds "$chk" "$file")
  t_xxd=$(best_seconds xxd "$file")
  peak=$(peak_kib "$chk" "$file")
  goal=$([ "$kind" = texture ] && echo 2 || echo 1)
  awk -v b="$bytes" -v c="$t_chk" -v x="$t_xxd" -v p="$peak" -v k="$kind" -v m="$mb" -v g="$goal" 'BEGIN {
    rc = b / 1e6 / c; rx = b / 1e6 / x; mem = p * 1024 / b
    printf "%-8s %9s %12.1f %12.1f %7.2f %10.1f %8.2f %6s\n", k, m, rc, rx, rc / rx, p / 1024, mem,
           (rc / rx >= g && mem < 2.5) ? "met" : "MISSED"
  }'
done
echo "goals: ratio >= 2 (texture) and >= 1 (records) against xxd; peak memory below 2.5 x the file"
