#!/usr/bin/env bash
# Time from start to a laid-out graph of a 5,000-record scene (goal: under
# 2 s), from one run of veldeditor under Xvfb, beside two peers measured in
# the same run: veldchk reading and dumping the same file, and the toolkit
# demo making, laying out and showing 5,000 plain graph nodes.
#   bench/editor/run.sh [BUILD-DIR]   (default: build; needs veldeditor,
#                                      veldchk, v2g, vkdemo, editor_bench_gen)
set -eu
cd "$(dirname "$0")/../.."
root=$PWD
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d /tmp/veldeditor-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
"$build/bench/editor/editor_bench_gen" "$work/scene.veld"
records=$("$build/tools/veldchk" "$work/scene.veld" | grep -c '^@@@@ ' || true)

mkdir -p "$work/bin" "$work/home"
for c in gload nload killgload killnload veld2gfx make; do ln -s "$root/editor/tests/standin" "$work/bin/$c"; done
ln -s "$build/tools/v2g" "$work/bin/v2g"
: >"$work/home/.veldcnvops"

ms_since() { awk -v s="$1" -v e="$(date +%s.%N)" 'BEGIN { printf "%.0f", (e - s) * 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.3g", a / b; else print "n/a" }'; }

cat >"$work/measure.sh" <<EOS
set -eu
export PATH=$work/bin:\$PATH
start=\$(date +%s.%N)
"$root/editor/tests/private-home" "$work/home" -- "$build/editor/veldeditor" -xrm '*testHooks: on' "$work/scene.veld" >"$work/log" 2>&1 &
pid=\$!
for _ in \$(seq 3000); do grep -q '^opened ' "$work/log" && break; sleep 0.005; done
awk -v s="\$start" -v e="\$(date +%s.%N)" 'BEGIN { printf "wall %.0f\n", (e - s) * 1000 }'
grep '^opened ' "$work/log" | awk '{ print "inside", \$3 }'
kill \$pid
wait \$pid 2>/dev/null || true
start=\$(date +%s.%N)
"$build/tools/veldchk" "$work/scene.veld" >/dev/null
awk -v s="\$start" -v e="\$(date +%s.%N)" 'BEGIN { printf "veldchk %.0f\n", (e - s) * 1000 }'
"$build/editor/vk/vkdemo" --bench 5000 2>&1 | sed -n 's/.*shown in \([0-9.]*\) ms.*/vkdemo \1/p'
EOS
res=$(scripts/with-xvfb -- bash "$work/measure.sh")
wall=$(sed -n 's/^wall //p' <<<"$res")
inside=$(sed -n 's/^inside //p' <<<"$res")
chk=$(sed -n 's/^veldchk //p' <<<"$res")
demo=$(sed -n 's/^vkdemo //p' <<<"$res")
echo "scene: 5,000 records, $records links"
echo "veldeditor: start to laid-out graph $wall ms (wall, from launch), $inside ms (inside the process)"
echo "peer: veldchk on the same file $chk ms -> editor/veldchk = $(ratio "$wall" "$chk")"
echo "peer: vkdemo making and showing 5,000 nodes $demo ms -> editor/vkdemo = $(ratio "$wall" "$demo")"
echo "goal: under 2000 ms -> ratio to goal $(ratio "$wall" 2000)"
