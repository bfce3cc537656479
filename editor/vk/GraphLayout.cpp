#include "GraphLayout.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace vklayout {
namespace {

// Lays out the nodes marked in `member` as a layered tidy forest. startOrder
// gives the nodes the cycle-breaking walk starts from, in order; members it
// does not reach are started from afterwards, in node order. Returns top-left
// positions relative to an arbitrary origin (only members are set).
std::vector<Point> layoutMembers(const std::vector<Size> &sizes, const std::vector<Arc> &arcs,
                                 const std::vector<char> &member, const std::vector<int> &startOrder,
                                 const Params &params) {
  const int n = static_cast<int>(sizes.size());
  const double hgap = std::max(1, params.hgap);
  const int vgap = std::max(1, params.vgap);

  // Arcs between members, without self-loops and repeated pairs, in arc order.
  std::vector<Arc> kept;
  std::vector<std::vector<int>> out(n);  // indices into kept
  {
    std::unordered_set<uint64_t> seen;
    for (const Arc &a : arcs) {
      const int p = a.first, c = a.second;
      if (p < 0 || c < 0 || p >= n || c >= n || p == c || !member[p] || !member[c]) continue;
      const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(p)) << 32) | static_cast<uint32_t>(c);
      if (!seen.insert(key).second) continue;
      out[p].push_back(static_cast<int>(kept.size()));
      kept.push_back(a);
    }
  }

  // Depth-first walk (iterative: chains may be thousands long). An arc to a
  // node still on the walk's stack closes a cycle and is left out. The reverse
  // of the finishing order is a topological order of the remaining arcs.
  std::vector<char> back(kept.size(), 0);
  std::vector<int> finished;
  finished.reserve(n);
  {
    std::vector<char> state(n, 0);  // 0 new, 1 on stack, 2 done
    std::vector<std::pair<int, size_t>> stack;
    auto walkFrom = [&](int s) {
      if (state[s] != 0) return;
      state[s] = 1;
      stack.push_back({s, 0});
      while (!stack.empty()) {
        auto &[v, next] = stack.back();
        if (next < out[v].size()) {
          const int k = out[v][next++];
          const int c = kept[k].second;
          if (state[c] == 1) {
            back[k] = 1;
          } else if (state[c] == 0) {
            state[c] = 1;
            stack.push_back({c, 0});
          }
        } else {
          state[v] = 2;
          finished.push_back(v);
          stack.pop_back();
        }
      }
    };
    for (int s : startOrder) walkFrom(s);
    for (int v = 0; v < n; ++v)
      if (member[v]) walkFrom(v);
  }

  // Longest-path layers.
  std::vector<int> layer(n, 0);
  for (auto it = finished.rbegin(); it != finished.rend(); ++it) {
    const int v = *it;
    for (int k : out[v])
      if (!back[k]) layer[kept[k].second] = std::max(layer[kept[k].second], layer[v] + 1);
  }

  // Spanning forest: each node under its first parent on the layer above;
  // a virtual root (index n) holds the nodes of layer 0 in node order.
  const int root = n;
  std::vector<std::vector<int>> kids(n + 1);
  std::vector<int> parent(n + 1, -1);
  for (size_t k = 0; k < kept.size(); ++k) {
    if (back[k]) continue;
    const int p = kept[k].first, c = kept[k].second;
    if (parent[c] < 0 && layer[p] == layer[c] - 1) {
      parent[c] = p;
      kids[p].push_back(c);
    }
  }
  for (int v = 0; v < n; ++v)
    if (member[v] && layer[v] == 0) {
      parent[v] = root;
      kids[root].push_back(v);
    }

  // Tidy tree (Buchheim, Juenger and Leipert), with walks made iterative.
  std::vector<double> prelim(n + 1, 0), mod(n + 1, 0), shift(n + 1, 0), change(n + 1, 0), x(n + 1, 0);
  std::vector<int> thread(n + 1, -1), ancestor(n + 1), number(n + 1, 0), leftSib(n + 1, -1),
      leftmost(n + 1, -1);
  for (int v = 0; v <= n; ++v) {
    ancestor[v] = v;
    const auto &ch = kids[v];
    for (size_t i = 0; i < ch.size(); ++i) {
      number[ch[i]] = static_cast<int>(i) + 1;
      leftSib[ch[i]] = i ? ch[i - 1] : -1;
      leftmost[ch[i]] = ch[0];
    }
  }
  auto width = [&](int v) { return v < n ? static_cast<double>(sizes[v].w) : 0.0; };
  auto dist = [&](int a, int b) { return (width(a) + width(b)) / 2 + hgap; };
  auto nextLeft = [&](int v) { return kids[v].empty() ? thread[v] : kids[v].front(); };
  auto nextRight = [&](int v) { return kids[v].empty() ? thread[v] : kids[v].back(); };
  auto moveSubtree = [&](int wm, int wp, double s) {
    const double subtrees = number[wp] - number[wm];
    change[wp] -= s / subtrees;
    shift[wp] += s;
    change[wm] += s / subtrees;
    prelim[wp] += s;
    mod[wp] += s;
  };
  auto apportion = [&](int v, int defaultAncestor) {
    const int w = leftSib[v];
    if (w < 0) return defaultAncestor;
    int vip = v, vop = v, vim = w, vom = leftmost[v];
    double sip = mod[vip], sop = mod[vop], sim = mod[vim], som = mod[vom];
    while (nextRight(vim) >= 0 && nextLeft(vip) >= 0) {
      vim = nextRight(vim);
      vip = nextLeft(vip);
      vom = nextLeft(vom);
      vop = nextRight(vop);
      ancestor[vop] = v;
      const double s = (prelim[vim] + sim) - (prelim[vip] + sip) + dist(vim, vip);
      if (s > 0) {
        const int a = parent[ancestor[vim]] == parent[v] ? ancestor[vim] : defaultAncestor;
        moveSubtree(a, v, s);
        sip += s;
        sop += s;
      }
      sim += mod[vim];
      sip += mod[vip];
      som += mod[vom];
      sop += mod[vop];
    }
    if (nextRight(vim) >= 0 && nextRight(vop) < 0) {
      thread[vop] = nextRight(vim);
      mod[vop] += sim - sop;
    }
    if (nextLeft(vip) >= 0 && nextLeft(vom) < 0) {
      thread[vom] = nextLeft(vip);
      mod[vom] += sip - som;
      defaultAncestor = v;
    }
    return defaultAncestor;
  };
  auto finish = [&](int v) {
    const auto &ch = kids[v];
    const int ls = leftSib[v];
    if (ch.empty()) {
      prelim[v] = ls >= 0 ? prelim[ls] + dist(ls, v) : 0;
      return;
    }
    double s = 0, c = 0;
    for (auto it = ch.rbegin(); it != ch.rend(); ++it) {
      prelim[*it] += s;
      mod[*it] += s;
      c += change[*it];
      s += shift[*it] + c;
    }
    const double mid = (prelim[ch.front()] + prelim[ch.back()]) / 2;
    if (ls >= 0) {
      prelim[v] = prelim[ls] + dist(ls, v);
      mod[v] = prelim[v] - mid;
    } else {
      prelim[v] = mid;
    }
  };
  {
    struct Frame {
      int v;
      size_t next;
      int da;
    };
    std::vector<Frame> stack{{root, 0, -1}};
    while (!stack.empty()) {
      Frame &f = stack.back();
      if (f.next < kids[f.v].size()) {
        const int w = kids[f.v][f.next];
        if (f.next == 0) f.da = w;
        stack.push_back({w, 0, -1});
        continue;
      }
      const int v = f.v;
      finish(v);
      stack.pop_back();
      if (!stack.empty()) {
        Frame &pf = stack.back();
        pf.da = apportion(v, pf.da);
        ++pf.next;
      }
    }
    std::vector<std::pair<int, double>> walk{{root, -prelim[root]}};
    while (!walk.empty()) {
      const auto [v, m] = walk.back();
      walk.pop_back();
      x[v] = prelim[v] + m;
      for (int c : kids[v]) walk.push_back({c, m + mod[v]});
    }
  }

  // Layers stacked from the top, each as tall as its tallest node; nodes are
  // centred on their layer.
  int layers = 0;
  for (int v = 0; v < n; ++v)
    if (member[v]) layers = std::max(layers, layer[v] + 1);
  std::vector<int> layerH(layers, 0), layerTop(layers, 0);
  for (int v = 0; v < n; ++v)
    if (member[v]) layerH[layer[v]] = std::max(layerH[layer[v]], std::max(0, sizes[v].h));
  for (int l = 1; l < layers; ++l) layerTop[l] = layerTop[l - 1] + layerH[l - 1] + vgap;

  std::vector<Point> pos(n);
  for (int v = 0; v < n; ++v) {
    if (!member[v]) continue;
    pos[v].x = static_cast<int>(std::llround(x[v] - width(v) / 2));
    pos[v].y = layerTop[layer[v]] + (layerH[layer[v]] - std::max(0, sizes[v].h)) / 2;
  }
  return pos;
}

// The horizontal shift of the members, smallest first and rightwards on a
// tie, after which no member lies within gap of a non-member beside it (on
// rows they share); 0 when they are clear already. Only the members move, so
// a subtree laid out where there is no room for it steps aside as a whole.
int clearingShift(const std::vector<Size> &sizes, const std::vector<char> &member,
                  const std::vector<Point> &pos, int gap) {
  const int n = static_cast<int>(sizes.size());
  auto h = [&](int v) { return std::max(0, sizes[v].h); };
  auto w = [&](int v) { return std::max(0, sizes[v].w); };
  // Non-members by top edge, so that each member looks only at its rows.
  std::vector<int> others;
  int tallest = 0;
  for (int v = 0; v < n; ++v)
    if (!member[v]) others.push_back(v), tallest = std::max(tallest, h(v));
  std::sort(others.begin(), others.end(), [&](int a, int b) { return pos[a].y < pos[b].y; });

  // Each member and non-member sharing rows forbid the open range of shifts
  // that brings them within gap of each other.
  std::vector<std::pair<long long, long long>> banned;
  for (int m = 0; m < n; ++m) {
    if (!member[m] || h(m) == 0) continue;
    const long long top = pos[m].y, bottom = top + h(m);
    auto it = std::lower_bound(others.begin(), others.end(), top - tallest,
                               [&](int o, long long y) { return pos[o].y < y; });
    for (; it != others.end() && pos[*it].y < bottom; ++it) {
      const int o = *it;
      if (pos[o].y + h(o) <= top || h(o) == 0) continue;
      banned.push_back({static_cast<long long>(pos[o].x) - pos[m].x - w(m) - gap,
                        static_cast<long long>(pos[o].x) + w(o) + gap - pos[m].x});
    }
  }
  // Merge the open ranges; touching ends stay allowed. 0 inside one range
  // means moving to the nearer of its two ends.
  std::sort(banned.begin(), banned.end());
  for (size_t i = 0; i < banned.size();) {
    long long lo = banned[i].first, hi = banned[i].second;
    for (++i; i < banned.size() && banned[i].first < hi; ++i) hi = std::max(hi, banned[i].second);
    if (lo < 0 && 0 < hi) return static_cast<int>(-lo < hi ? lo : hi);
  }
  return 0;
}

}  // namespace

std::vector<Point> layoutAll(const std::vector<Size> &sizes, const std::vector<Arc> &arcs,
                             const Params &params) {
  const int n = static_cast<int>(sizes.size());
  std::vector<char> member(n, 1), hasParent(n, 0);
  for (const Arc &a : arcs)
    if (a.first >= 0 && a.first < n && a.second >= 0 && a.second < n && a.first != a.second)
      hasParent[a.second] = 1;
  std::vector<int> start;
  for (int v = 0; v < n; ++v)
    if (!hasParent[v]) start.push_back(v);
  std::vector<Point> pos = layoutMembers(sizes, arcs, member, start, params);
  if (n == 0) return pos;
  int minX = pos[0].x;
  for (const Point &p : pos) minX = std::min(minX, p.x);
  for (Point &p : pos) {
    p.x += params.margin - minX;
    p.y += params.margin;
  }
  return pos;
}

void layoutSubtree(const std::vector<Size> &sizes, const std::vector<Arc> &arcs, int root,
                   std::vector<Point> &positions, const Params &params) {
  const int n = static_cast<int>(sizes.size());
  if (root < 0 || root >= n || positions.size() != sizes.size()) return;
  // Members: everything reachable from root.
  std::vector<std::vector<int>> out(n);
  for (const Arc &a : arcs)
    if (a.first >= 0 && a.first < n && a.second >= 0 && a.second < n) out[a.first].push_back(a.second);
  std::vector<char> member(n, 0);
  std::vector<int> todo{root};
  member[root] = 1;
  while (!todo.empty()) {
    const int v = todo.back();
    todo.pop_back();
    for (int c : out[v])
      if (!member[c]) {
        member[c] = 1;
        todo.push_back(c);
      }
  }
  const std::vector<Point> rel = layoutMembers(sizes, arcs, member, {root}, params);
  const int dx = positions[root].x - rel[root].x, dy = positions[root].y - rel[root].y;
  for (int v = 0; v < n; ++v)
    if (member[v]) positions[v] = {rel[v].x + dx, rel[v].y + dy};
  const int shift = clearingShift(sizes, member, positions, std::max(1, params.hgap));
  for (int v = 0; v < n; ++v)
    if (member[v]) positions[v].x += shift;
}

}  // namespace vklayout
