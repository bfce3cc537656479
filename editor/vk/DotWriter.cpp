/*
 * Builds the DOT text in one pass: node identifiers are first made unique, then node statements
 * follow in list order, then arc statements refer to nodes by index.
 */
#include "DotWriter.h"

#include <unordered_set>

namespace vklayout {

std::string dotQuote(const std::string &text) {
  std::string q = "\"";
  for (char c : text) {
    switch (c) {
      case '"': q += "\\\""; break;
      case '\\': q += "\\\\"; break;
      case '\n': q += "\\n"; break;
      // Carriage returns are dropped, so "\r\n" becomes a single \n escape.
      case '\r': break;
      default: q += c;
    }
  }
  q += '"';
  return q;
}

std::string writeDot(const std::string &graphName, const std::vector<DotNode> &nodes,
                     const std::vector<std::pair<int, int>> &arcs) {
  std::vector<std::string> ids;
  ids.reserve(nodes.size());
  std::unordered_set<std::string> taken;
  for (const DotNode &n : nodes) {
    std::string id = n.name;
    // Tries the name, then name#2, name#3 and so on against every identifier taken so far; for
    // example, the names a, a, a#2 get a, a#2, a#2#2.
    for (int k = 2; !taken.insert(id).second; ++k) id = n.name + "#" + std::to_string(k);
    ids.push_back(dotQuote(id));
  }
  std::string s = "digraph " + dotQuote(graphName) + " {\n";
  for (size_t i = 0; i < nodes.size(); ++i) s += "  " + ids[i] + " [label=" + dotQuote(nodes[i].label) + "];\n";
  const long n = static_cast<long>(nodes.size());
  // Arcs with either index outside 0..n-1 are skipped rather than indexing ids.
  for (const auto &[p, c] : arcs)
    if (p >= 0 && p < n && c >= 0 && c < n) s += "  " + ids[p] + " -> " + ids[c] + ";\n";
  s += "}\n";
  return s;
}

}  // namespace vklayout
