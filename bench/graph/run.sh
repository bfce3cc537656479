#!/usr/bin/env bash
# Graph benchmarks, each against a peer measured in the same run.
#   bench/graph/run.sh [BUILD-DIR]     (default: build; needs graph_layout_bench and vkdemo built)
# 1. Layout of a 5,000-node DAG, median of 15 layouts (goal: under 100 ms).
#    Peer: Graphviz dot -Tplain on the same graph, when dot is installed.
# 2. Making, laying out and showing 5,000 nodes under Xvfb (goal: under 2 s).
#    Peer: the same number of plain Motif labels made and shown in a scrolled
#    bulletin board.
set -eu
cd "$(dirname "$0")/../.."
build=${1:-build}
layout=$build/bench/graph/graph_layout_bench
demo=$build/editor/vk/vkdemo
n=5000

ms_of() { sed -n "s/.*$1 \([0-9.]*\) ms.*/\1/p"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.3g", a / b; else print "n/a" }'; }

out=$("$layout" $n 15)
echo "$out"
ours=$(echo "$out" | ms_of "runs")
echo "goal: under 100 ms -> ratio to goal $(ratio "$ours" 100)"
if command -v dot >/dev/null; then
  tmp=$(mktemp -d)
  "$layout" --dot $n "$tmp/g.dot"
  start=$(date +%s.%N)
  if timeout 300 dot -Tplain "$tmp/g.dot" >/dev/null; then
    peer=$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.1f", (e - s) * 1000 }')
    echo "peer: dot -Tplain, same graph: $peer ms -> ours/dot = $(ratio "$ours" "$peer")"
  else
    echo "peer: dot -Tplain did not finish within 300 s"
  fi
  rm -rf "$tmp"
else
  echo "peer: dot (graphviz) is not installed; layout compared with its goal only"
fi

run_x() { scripts/with-xvfb -- "$demo" "$@" 2>&1 | grep -E "^(vk|peer)[ :]"; }
vk=$(run_x --bench $n)
echo "$vk"
peer=$(run_x --peer $n)
echo "$peer"
ours=$(echo "$vk" | sed -n 's/.*shown in \([0-9.]*\) ms.*/\1/p')
theirs=$(echo "$peer" | sed -n 's/.*shown in \([0-9.]*\) ms.*/\1/p')
echo "goal: under 2000 ms -> ratio to goal $(ratio "$ours" 2000); ours/plain Motif labels = $(ratio "$ours" "$theirs")"
