// Writes a graph as a Graphviz DOT text: one statement per node (its name as
// the node's identifier, its label as the label attribute) and one per arc.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vklayout {

struct DotNode {
  std::string name, label;
};

// Node identifiers are the names; a name that repeats gets "#2", "#3" ... on
// its later nodes so that each node stays a node of its own. Arcs naming a
// node outside the list are left out.
std::string writeDot(const std::string &graphName, const std::vector<DotNode> &nodes,
                     const std::vector<std::pair<int, int>> &arcs);

// A DOT quoted string: quotes and backslashes escaped, line breaks as \n.
std::string dotQuote(const std::string &text);

}  // namespace vklayout
