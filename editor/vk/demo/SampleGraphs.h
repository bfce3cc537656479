// Graphs for the demo and the benchmarks: a small scene-like graph, and a
// large DAG shaped like a scene file's links (mostly a tree, a fifth of the
// nodes shared by a second parent).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vkdemo {

struct SampleGraph {
  std::vector<std::string> names;
  std::vector<std::pair<int, int>> arcs;  // parent, child
};

inline SampleGraph smallScene() {
  SampleGraph g;
  g.names = {"scene_0", "obj_0", "obj_1", "shape_0", "mat_0", "shape_1", "tex_0", "shape_2"};
  g.arcs = {{0, 1}, {0, 2}, {1, 3}, {1, 4}, {2, 5}, {2, 4}, {4, 6}};
  return g;
}

inline SampleGraph largeDag(int n) {
  SampleGraph g;
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u, seed >> 8; };
  for (int i = 0; i < n; ++i) {
    g.names.push_back("node_" + std::to_string(i));
    if (i == 0) continue;
    // parents among the recent nodes keep the tree wide and shallow-ish
    const int window = i < 64 ? i : 64 + i / 8;
    const int p = i - 1 - static_cast<int>(next() % static_cast<uint32_t>(window < i ? window : i));
    g.arcs.push_back({p, i});
    if (i > 8 && next() % 5 == 0) {
      const int q = static_cast<int>(next() % static_cast<uint32_t>(i));
      if (q != p) g.arcs.push_back({q, i});
    }
  }
  return g;
}

}  // namespace vkdemo
