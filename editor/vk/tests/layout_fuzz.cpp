// Arbitrary graphs (cycles, self-loops, repeats, odd sizes) through both
// layouts; aborts when a laid-out picture breaks one of its promises.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "GraphLayout.h"

using namespace vklayout;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2) return 0;
  const int n = 1 + data[0] % 96;
  size_t i = 1;
  std::vector<Size> s;
  for (int v = 0; v < n; ++v, i += 2) {
    const int w = i < size ? data[i] : 30, h = i + 1 < size ? data[i + 1] % 64 : 10;
    s.push_back({w, h});
  }
  std::vector<Arc> a;
  for (; i + 1 < size; i += 2) a.push_back({data[i] % (n + 2) - 1, data[i + 1] % (n + 2) - 1});

  // reach[p][c]: c can be reached from p.
  std::vector<std::vector<char>> reach(n, std::vector<char>(n, 0));
  for (int p = 0; p < n; ++p) {
    std::vector<int> todo{p};
    while (!todo.empty()) {
      int v = todo.back();
      todo.pop_back();
      for (auto [x, y] : a)
        if (x == v && y >= 0 && y < n && !reach[p][y]) reach[p][y] = 1, todo.push_back(y);
    }
  }
  auto overlaps = [&](const std::vector<Point> &p, const std::vector<char> &which) {
    for (int u = 0; u < n; ++u)
      for (int v = u + 1; v < n; ++v)
        if (which[u] && which[v] && s[u].w > 0 && s[v].w > 0 && s[u].h > 0 && s[v].h > 0 &&
            p[u].x < p[v].x + s[v].w && p[v].x < p[u].x + s[u].w && p[u].y < p[v].y + s[v].h &&
            p[v].y < p[u].y + s[u].h)
          return true;
    return false;
  };

  std::vector<Point> p = layoutAll(s, a);
  if (overlaps(p, std::vector<char>(n, 1))) abort();
  for (auto [x, y] : a)  // an arc outside every cycle points downwards
    if (x >= 0 && y >= 0 && x < n && y < n && !reach[y][x] && p[y].y < p[x].y + s[x].h) abort();

  const int root = data[0] % n;
  const std::vector<Point> before = p;
  layoutSubtree(s, a, root, p);
  std::vector<char> sub(n, 0);
  for (int v = 0; v < n; ++v) sub[v] = v == root || reach[root][v];
  if (p[root].y != before[root].y) abort();  // the subtree may only step sideways
  for (int v = 0; v < n; ++v)
    if (!sub[v] && !(p[v] == before[v])) abort();
  if (overlaps(p, std::vector<char>(n, 1))) abort();
  return 0;
}
