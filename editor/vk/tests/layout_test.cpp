// Layout and DOT output, without X.
#include <gtest/gtest.h>

#include <random>

#include "DotWriter.h"
#include "GraphLayout.h"

using namespace vklayout;

namespace {

std::vector<Size> boxes(int n, int w = 40, int h = 20) { return std::vector<Size>(n, Size{w, h}); }

bool overlap(const Point &a, const Size &sa, const Point &b, const Size &sb) {
  return a.x < b.x + sb.w && b.x < a.x + sa.w && a.y < b.y + sb.h && b.y < a.y + sa.h;
}

// Indices of two overlapping nodes among `which`, or an empty string.
std::string findOverlap(const std::vector<Size> &s, const std::vector<Point> &p, const std::vector<int> &which) {
  for (size_t i = 0; i < which.size(); ++i)
    for (size_t j = i + 1; j < which.size(); ++j)
      if (overlap(p[which[i]], s[which[i]], p[which[j]], s[which[j]]))
        return std::to_string(which[i]) + " and " + std::to_string(which[j]);
  return "";
}

std::vector<int> all(int n) {
  std::vector<int> v(n);
  for (int i = 0; i < n; ++i) v[i] = i;
  return v;
}

// A random DAG: arcs only from lower to higher index, some shared children,
// some nodes without parents, mixed sizes.
void randomDag(std::mt19937 &rng, int n, std::vector<Size> &sizes, std::vector<Arc> &arcs) {
  sizes.clear();
  arcs.clear();
  for (int i = 0; i < n; ++i) sizes.push_back({int(20 + rng() % 90), int(12 + rng() % 40)});
  for (int c = 1; c < n; ++c) {
    const int parents = rng() % 5 == 0 ? 0 : 1 + (rng() % 4 == 0 ? rng() % 3 : 0);
    for (int k = 0; k < parents; ++k) arcs.push_back({int(rng() % c), c});
  }
}

}  // namespace

TEST(Layout, SmallTreeAndSharedChildMatchHandComputedPositions) {
  // Root over two children: children 16 apart, root centred, layers 48 apart,
  // all inside a 12-pixel margin.
  EXPECT_EQ(layoutAll(boxes(3), {{0, 1}, {0, 2}}), (std::vector<Point>{{40, 12}, {12, 80}, {68, 80}}));
  // A->C, B->C, A->D: C hangs under its first parent A; B sits right of A.
  EXPECT_EQ(layoutAll(boxes(4), {{0, 2}, {1, 2}, {0, 3}}),
            (std::vector<Point>{{40, 12}, {96, 12}, {12, 80}, {68, 80}}));
}

TEST(Layout, NodesWithoutParentsSitSideBySideInNodeOrder) {
  const auto p = layoutAll(boxes(3), {});
  EXPECT_EQ(p, (std::vector<Point>{{12, 12}, {68, 12}, {124, 12}}));
}

TEST(Layout, RandomDagsHaveNoOverlapAndChildrenBelowEveryParent) {
  std::mt19937 rng(7);
  std::vector<Size> s;
  std::vector<Arc> a;
  for (int round = 0; round < 40; ++round) {
    randomDag(rng, 1 + round * 7, s, a);
    const auto p = layoutAll(s, a);
    ASSERT_EQ(findOverlap(s, p, all(int(s.size()))), "") << "round " << round;
    for (auto [par, ch] : a) ASSERT_GE(p[ch].y, p[par].y + s[par].h + 1) << par << "->" << ch;
    for (const Point &q : p) ASSERT_GE(q.x, 12);
  }
}

TEST(Layout, SharedChildrenLayOutDeterministically) {
  std::mt19937 rng(11);
  std::vector<Size> s;
  std::vector<Arc> a;
  randomDag(rng, 400, s, a);
  const auto first = layoutAll(s, a);
  EXPECT_EQ(layoutAll(s, a), first);
  // Repeated arcs and arcs to unknown nodes change nothing.
  auto noisy = a;
  noisy.insert(noisy.end(), a.begin(), a.end());
  noisy.push_back({-1, 3});
  noisy.push_back({2, 400});
  EXPECT_EQ(layoutAll(s, noisy), first);
}

TEST(Layout, CyclesAndSelfLoopsAreLaidOutWithoutOverlap) {
  // 0 -> 1 -> 2 -> 0, 2 -> 2, 3 -> 1, and 4 <-> 5 with no way in.
  const auto s = boxes(6);
  const std::vector<Arc> a{{0, 1}, {1, 2}, {2, 0}, {2, 2}, {3, 1}, {4, 5}, {5, 4}};
  const auto p = layoutAll(s, a);
  EXPECT_EQ(findOverlap(s, p, all(6)), "");
  EXPECT_LT(p[3].y, p[1].y);  // 3 has no parent: top layer
  EXPECT_LT(p[1].y, p[2].y);
  EXPECT_LT(p[4].y, p[5].y);  // the rootless cycle starts at its first node
}

TEST(Layout, LongChainNeedsNoDeepRecursion) {
  const int n = 20000;
  std::vector<Arc> a;
  for (int i = 1; i < n; ++i) a.push_back({i - 1, i});
  const auto p = layoutAll(boxes(n), a);
  for (int i = 1; i < n; ++i) ASSERT_EQ(p[i].y, p[i - 1].y + 68);
}

TEST(Layout, SubtreeLayoutMovesOnlyThatSubtree) {
  std::mt19937 rng(3);
  std::vector<Size> s;
  std::vector<Arc> a;
  randomDag(rng, 300, s, a);
  auto p = layoutAll(s, a);
  // Give node 40 a few new children taken from elsewhere, then lay out its subtree.
  const int root = 40;
  for (int c : {250, 260, 270}) a.push_back({root, c});
  std::vector<char> inSub(s.size(), 0);
  std::vector<int> todo{root}, sub;
  inSub[root] = 1;
  while (!todo.empty()) {
    int v = todo.back();
    todo.pop_back();
    sub.push_back(v);
    for (auto [par, ch] : a)
      if (par == v && !inSub[ch]) inSub[ch] = 1, todo.push_back(ch);
  }
  ASSERT_GT(sub.size(), 4u);
  const auto before = p;
  layoutSubtree(s, a, root, p);
  EXPECT_EQ(p[root].y, before[root].y);  // it may only step sideways
  for (size_t v = 0; v < s.size(); ++v)
    if (!inSub[v]) {
      EXPECT_EQ(p[v], before[v]) << v;
    }
  EXPECT_EQ(findOverlap(s, p, all(int(s.size()))), "");
  for (auto [par, ch] : a)
    if (inSub[par] && inSub[ch]) {
      EXPECT_GT(p[ch].y, p[par].y) << par << "->" << ch;
    }
  // Same call again: the same picture.
  auto again = before;
  layoutSubtree(s, a, root, again);
  EXPECT_EQ(again, p);
}

TEST(Layout, SubtreeStepsAsideOnlyWhenItHasNoRoom) {
  // Root 0 at (100, 12) gets its child 1 (40x20 boxes) placed at (100, 80);
  // the other nodes sit on that row and never move. The subtree keeps its
  // place when 16 pixels are free beside the child, and otherwise moves by the
  // least amount that frees them (rightwards on a tie).
  const struct {
    const char *what;
    std::vector<Point> others;
    int rootX;
  } cases[] = {
      {"room", {{300, 80}}, 100},
      {"exactly the gap", {{156, 80}}, 100},
      {"overlap on the right: left is nearer", {{130, 80}}, 74},
      {"right on top: tie goes right", {{100, 80}}, 156},
      {"left blocked too", {{130, 80}, {30, 80}}, 186},
  };
  for (const auto &c : cases) {
    const int n = 2 + int(c.others.size());
    std::vector<Point> p{{100, 12}, {500, 300}};
    p.insert(p.end(), c.others.begin(), c.others.end());
    layoutSubtree(boxes(n), {{0, 1}}, 0, p);
    EXPECT_EQ(p[0], (Point{c.rootX, 12})) << c.what;
    EXPECT_EQ(p[1], (Point{c.rootX, 80})) << c.what;
    for (int v = 2; v < n; ++v) EXPECT_EQ(p[v], c.others[v - 2]) << c.what;
  }
}

TEST(Layout, SubtreeLayoutIgnoresBadRoot) {
  auto p = layoutAll(boxes(2), {{0, 1}});
  const auto before = p;
  layoutSubtree(boxes(2), {{0, 1}}, 5, p);
  layoutSubtree(boxes(2), {{0, 1}}, -1, p);
  EXPECT_EQ(p, before);
}

TEST(Dot, NamesLabelsArcsAndEscapes) {
  const std::vector<DotNode> nodes{{"obj_0", "Obj \"zero\""}, {"lod_0", "LOD"}, {"lod_0", "LOD"}, {"a\\b", "two\nlines"}};
  EXPECT_EQ(writeDot("graph", nodes, {{0, 1}, {0, 2}, {3, 0}, {0, 9}, {-1, 0}}),
            "digraph \"graph\" {\n"
            "  \"obj_0\" [label=\"Obj \\\"zero\\\"\"];\n"
            "  \"lod_0\" [label=\"LOD\"];\n"
            "  \"lod_0#2\" [label=\"LOD\"];\n"
            "  \"a\\\\b\" [label=\"two\\nlines\"];\n"
            "  \"obj_0\" -> \"lod_0\";\n"
            "  \"obj_0\" -> \"lod_0#2\";\n"
            "  \"a\\\\b\" -> \"obj_0\";\n"
            "}\n");
}

TEST(Dot, GeneratedIdentifiersNeverCollide) {
  const std::vector<DotNode> nodes{{"x", ""}, {"x", ""}, {"x#2", ""}};
  EXPECT_EQ(writeDot("g", nodes, {}),
            "digraph \"g\" {\n  \"x\" [label=\"\"];\n  \"x#2\" [label=\"\"];\n  \"x#2#2\" [label=\"\"];\n}\n");
}
