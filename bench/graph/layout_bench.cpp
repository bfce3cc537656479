// Times the layout of a large generated DAG: prints the median of several
// layouts, and can write the same graph as DOT for an outside layout program.
//   graph_layout_bench [NODES [RUNS]]       timing
//   graph_layout_bench --dot NODES FILE     writes the graph as DOT
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "DotWriter.h"
#include "GraphLayout.h"
#include "SampleGraphs.h"

int main(int argc, char **argv) {
  if (argc == 4 && !std::strcmp(argv[1], "--dot")) {
    const auto g = vkdemo::largeDag(std::atoi(argv[2]));
    std::vector<vklayout::DotNode> nodes;
    for (const auto &n : g.names) nodes.push_back({n, n});
    std::ofstream(argv[3]) << vklayout::writeDot("bench", nodes, g.arcs);
    return 0;
  }
  const int n = argc > 1 ? std::atoi(argv[1]) : 5000, runs = argc > 2 ? std::atoi(argv[2]) : 15;
  const auto g = vkdemo::largeDag(n);
  // label-sized boxes, wider for longer names
  std::vector<vklayout::Size> sizes;
  for (const auto &name : g.names) sizes.push_back({int(12 + 7 * name.size()), 19});
  std::vector<double> ms;
  size_t check = 0;
  for (int r = 0; r < runs; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    const auto pos = vklayout::layoutAll(sizes, g.arcs);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    check += pos.back().x;
  }
  std::sort(ms.begin(), ms.end());
  std::printf("layout: %d nodes, %zu arcs, median of %d runs %.3f ms (min %.3f, max %.3f) [%zu]\n", n, g.arcs.size(),
              runs, ms[ms.size() / 2], ms.front(), ms.back(), check % 10);
  return 0;
}
