// Layered tidy-tree layout of a directed graph, free of X so that it can be
// tested and measured on its own.
//
// Nodes are numbered 0..n-1 in the order they were added; arcs go from parent
// to child in the order they were added. The result depends on nothing else,
// so the same graph always gets the same picture and siblings keep their order
// across edits.
//
// Method: arcs that close a cycle (found by a depth-first walk from the nodes
// without parents, in node order) are left out; every other node goes on the
// layer one below its lowest parent (longest path), so every child lies below
// every one of its parents. Each node hangs under its first parent on the layer
// just above it, and that spanning forest is placed as a tidy tree (Walker's
// algorithm in its linear-time form), all trees side by side. Arcs outside the
// forest are simply drawn on top by the caller.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace vklayout {

struct Size {
  int w = 0, h = 0;
};

struct Point {
  int x = 0, y = 0;  // top-left corner
  bool operator==(const Point &) const = default;
};

struct Params {
  int hgap = 16;    // between neighbours on one layer
  int vgap = 48;    // between layers (room for arrowheads)
  int margin = 12;  // around the whole picture
};

using Arc = std::pair<int, int>;  // parent, child

// Lays out every node. Arcs naming a node outside 0..n-1 are ignored.
std::vector<Point> layoutAll(const std::vector<Size> &sizes, const std::vector<Arc> &arcs,
                             const Params &params = Params());

// Lays out the nodes reachable from root (root included) below root, keeping
// root where positions[root] has it; every other entry of positions is left as
// it is. Where that would bring the subtree within hgap of another node beside
// it, the whole subtree (root included) moves sideways by the smallest amount
// that clears it, rightwards on a tie. positions must have one entry per node.
void layoutSubtree(const std::vector<Size> &sizes, const std::vector<Arc> &arcs, int root,
                   std::vector<Point> &positions, const Params &params = Params());

}  // namespace vklayout
