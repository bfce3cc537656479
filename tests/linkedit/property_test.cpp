// Random edit sequences on generated scenes, checked against the test's own
// model of the links: a refused edit leaves the serialised tables identical;
// after an accepted one the file written from the tables reads back without a
// warning, and its link lines (and the objects' parent links) are exactly the
// model's.
#include <random>

#include "edit_support.h"

namespace {

// This order puts light before camera; kPrefix and generate's upper bounds follow it. k_lod and
// k_placeholder name nodes without a list, so any check that a kind is below k_lod excludes them.
enum kind { k_scene, k_obj, k_shape, k_part, k_mat, k_tex, k_anim, k_light, k_cam, k_env, k_lod,
            k_placeholder, k_kinds };
// Name prefixes by kind; the placeholder's entry is its whole name, with no index.
const char *const kPrefix[k_kinds] = {"scene", "obj",   "shape", "part", "mat", "tex",
                                      "anim",  "light", "cam",   "env",  "lod", "newNode"};

struct nd {
  kind k;
  long i;
  // Builds the name the library parses, such as "obj_3". A placeholder is always "newNode",
  // whatever its index.
  std::string name() const {
    return k == k_placeholder ? "newNode" : std::string(kPrefix[k]) + "_" + std::to_string(i);
  }
  // Equal when kind and index both match; modify uses this to tell a same-parent move from a
  // same-child move.
  bool operator==(const nd &) const = default;
};

// What the scene holds, and the rules of link editing restated on it.
struct model {
  // The number of records of each kind. k_lod and k_placeholder stay 0, and the scene is set to 1.
  long count[k_kinds] = {};
  // The indices the scene lists for each kind, in file order. Camera and environment lists are
  // never edited, only printed.
  std::vector<long> scene_obj, scene_env, scene_cam, scene_light;
  struct object {
    // -1 means no link; parent mirrors another object's kids list.
    long parent = -1, shape = -1, mat = -1, anim = -1;
    // Child objects in order. A child may appear twice after a same-parent move onto a sibling.
    std::vector<long> kids;
  };
  std::vector<object> objs;
  std::vector<long> shape_mat, part_mat;
  // Each shape's part list is fixed; each material holds at most three textures.
  std::vector<std::vector<long>> shape_parts, mat_tex;
  // Each name's text as stored: spaces turned to underscores and cut at 400 characters.
  std::vector<std::string> names;

  bool valid(const nd &n) const {
    // Only scene 0 exists.
    if (n.k == k_scene) return n.i == 0;
    // lod and placeholder are at or past k_lod, so no index of theirs is valid. Any other index
    // must lie in 0 .. count - 1.
    return n.k < k_lod && n.i >= 0 && n.i < count[n.k];
  }
  static bool has(const std::vector<long> &v, long x) {
    return std::find(v.begin(), v.end(), x) != v.end();
  }
  static bool erase_first(std::vector<long> &v, long x) {
    // Removes only the first copy, so a child listed twice stays listed once.
    auto at = std::find(v.begin(), v.end(), x);
    if (at == v.end()) return false;
    v.erase(at);
    return true;
  }
  // The single field of a parent for a child kind, or null.
  long *field(const nd &p, kind c) {
    if (p.k == k_obj) {
      object &o = objs[size_t(p.i)];
      return c == k_shape ? &o.shape : c == k_mat ? &o.mat : c == k_anim ? &o.anim : nullptr;
    }
    if (c != k_mat) return nullptr;
    if (p.k == k_shape) return &shape_mat[size_t(p.i)];
    if (p.k == k_part) return &part_mat[size_t(p.i)];
    return nullptr;
  }
  bool can_adopt(long p, long c) {
    const object &op = objs[size_t(p)], &oc = objs[size_t(c)];
    // Refuses a self-link, a child already listed, a direct two-object loop (the parent already
    // under the child) and a 33rd child.
    return p != c && !has(op.kids, c) && !has(oc.kids, p) && op.kids.size() < 32;
  }
  void adopt(long p, long c) {
    objs[size_t(p)].kids.push_back(c);
    objs[size_t(c)].parent = p;
  }
  void unadopt(long p, long c) {
    // The child's parent is cleared only when p really listed it, so unlinking a stale pair leaves
    // another parent intact.
    if (erase_first(objs[size_t(p)].kids, c)) objs[size_t(c)].parent = -1;
  }

  // Restates add: it returns true when the library must accept the edit, and then changes the
  // model to match.
  bool add(const nd &p, const nd &c) {
    if (!valid(p) || !valid(c)) return false;
    if (p.k == k_scene) {
      // The scene takes only objects that have no parent and are not yet listed; lights, cameras
      // and environments are refused.
      if (c.k != k_obj || objs[size_t(c.i)].parent != -1 || has(scene_obj, c.i)) return false;
      scene_obj.push_back(c.i);
      return true;
    }
    if (p.k == k_obj && c.k == k_obj) {
      // A scene object counts as parentless and may be taken; an object that already has a parent
      // object may not.
      if (objs[size_t(c.i)].parent != -1 || !can_adopt(p.i, c.i)) return false;
      adopt(p.i, c.i);
      return true;
    }
    if (p.k == k_mat) {
      std::vector<long> &t = mat_tex[size_t(p.i)];
      // No duplicate texture and no fourth one.
      if (c.k != k_tex || has(t, c.i) || t.size() >= 3) return false;
      t.push_back(c.i);
      return true;
    }
    long *f = field(p, c.k);
    // A single field is filled only when empty; changing a filled one takes a move.
    if (!f || *f != -1) return false;
    *f = c.i;
    return true;
  }

  // Restates modify. Either the parent stays and the child changes to another of its kind, or the
  // child stays and the parent changes. Any other combination is refused.
  bool modify(const nd &op, const nd &oc, const nd &np, const nd &nc) {
    if (!valid(op) || !valid(oc) || !valid(np) || !valid(nc)) return false;
    if (op == np) {
      // Replacing a child with itself, or with a child of another kind, is refused.
      if (oc.k != nc.k || oc.i == nc.i) return false;
      if (op.k == k_scene) {
        // Of the scene's lists, only objects and lights can have an entry replaced.
        std::vector<long> *list = nc.k == k_obj ? &scene_obj : nc.k == k_light ? &scene_light : nullptr;
        if (!list) return false;
        auto at = std::find(list->begin(), list->end(), oc.i);
        // The old child must be listed. A new object must not be listed already, while a light may
        // be.
        if (at == list->end() || (nc.k == k_obj && has(*list, nc.i))) return false;
        *at = nc.i;
        return true;
      }
      if (op.k == k_obj && nc.k == k_obj) {
        std::vector<long> &kids = objs[size_t(op.i)].kids;
        auto at = std::find(kids.begin(), kids.end(), oc.i);
        if (at == kids.end() || nc.i == op.i) return false;
        *at = nc.i;
        objs[size_t(nc.i)].parent = op.i;
        objs[size_t(oc.i)].parent = -1;
        return true;
      }
      if (op.k == k_mat) {
        std::vector<long> &t = mat_tex[size_t(op.i)];
        auto at = std::find(t.begin(), t.end(), oc.i);
        // The list keeps its length, so a full material can still swap a texture, and the result
        // may hold the same texture twice.
        if (nc.k != k_tex || at == t.end()) return false;
        *at = nc.i;
        return true;
      }
      long *f = field(op, nc.k);
      // Only an equal value is refused. The old child need not be the one held, so a stale arc
      // overwrites the field.
      if (!f || *f == nc.i) return false;
      *f = nc.i;
      return true;
    }
    // Both ends changing is refused.
    if (!(oc == nc)) return false;
    const long c = nc.i;
    if (nc.k == k_obj) {
      if (np.k == k_scene) {
        // A child moves to the scene only from an object parent, and only when the scene does not
        // list it yet.
        if (op.k != k_obj || has(scene_obj, c)) return false;
        scene_obj.push_back(c);
        unadopt(op.i, c);
        return true;
      }
      // A child moves under an object only from an object or from the scene, and with the same
      // checks as adoption.
      if (np.k != k_obj || (op.k != k_obj && op.k != k_scene) || !can_adopt(np.i, c)) return false;
      adopt(np.i, c);
      if (op.k == k_obj) unadopt(op.i, c);
      else erase_first(scene_obj, c);
      // unadopt clears the child's parent when the old object listed it, which undoes adopt's
      // assignment, so the new parent is set again here.
      objs[size_t(c)].parent = np.i;
      return true;
    }
    if (nc.k == k_tex) {
      if (np.k != k_mat) return false;
      std::vector<long> &t = mat_tex[size_t(np.i)];
      if (has(t, c) || t.size() >= 3) return false;
      t.push_back(c);
      // Leaving a material removes the texture from that list; from any other parent the texture
      // is only added.
      if (op.k == k_mat) erase_first(mat_tex[size_t(op.i)], c);
      return true;
    }
    long *to = field(np, nc.k), *from = field(op, nc.k);
    if (!to || !from) return false;
    *to = c;
    // The old parent loses its field only if it held this child, so a stale arc leaves the old
    // parent's own link. Moving onto a filled field overwrites it.
    if (*from == c) *from = -1;
    return true;
  }

  bool remove(const nd &p, const nd &c) {
    if (!valid(p) || !valid(c)) return false;
    if (p.k == k_scene) {
      if (c.k != k_obj) return false;
      // Accepted even when the scene does not list the object.
      erase_first(scene_obj, c.i);
      return true;
    }
    if (p.k == k_obj && c.k == k_obj) {
      // Always accepted; unadopt does nothing when the pair is not linked.
      unadopt(p.i, c.i);
      return true;
    }
    if (p.k == k_mat) {
      if (c.k != k_tex) return false;
      erase_first(mat_tex[size_t(p.i)], c.i);
      return true;
    }
    long *f = field(p, c.k);
    // An empty field counts as already removed. A field holding another child is refused and kept.
    if (!f || (*f != -1 && *f != c.i)) return false;
    *f = -1;
    return true;
  }

  // Every link as (parent, child).
  std::vector<std::pair<nd, nd>> links() const {
    std::vector<std::pair<nd, nd>> r;
    const nd scene{k_scene, 0};
    for (long v : scene_obj) r.push_back({scene, {k_obj, v}});
    for (long v : scene_light) r.push_back({scene, {k_light, v}});
    for (size_t i = 0; i < objs.size(); ++i) {
      const nd o{k_obj, long(i)};
      for (long v : objs[i].kids) r.push_back({o, {k_obj, v}});
      if (objs[i].shape != -1) r.push_back({o, {k_shape, objs[i].shape}});
      if (objs[i].mat != -1) r.push_back({o, {k_mat, objs[i].mat}});
      if (objs[i].anim != -1) r.push_back({o, {k_anim, objs[i].anim}});
    }
    for (size_t i = 0; i < shape_mat.size(); ++i)
      if (shape_mat[i] != -1) r.push_back({{k_shape, long(i)}, {k_mat, shape_mat[i]}});
    for (size_t i = 0; i < part_mat.size(); ++i)
      if (part_mat[i] != -1) r.push_back({{k_part, long(i)}, {k_mat, part_mat[i]}});
    for (size_t i = 0; i < mat_tex.size(); ++i)
      for (long v : mat_tex[i]) r.push_back({{k_mat, long(i)}, {k_tex, v}});
    return r;
  }

  // The reader's link lines for this scene, sorted.
  std::vector<std::string> link_lines() const {
    std::vector<std::string> r;
    // One reader line: the marker, the parent, the child, a third field and the child again.
    auto line = [&](const nd &p, const nd &c, const char *p3) {
      r.push_back("@@@@ " + p.name() + " " + c.name() + " " + p3 + " " + c.name());
    };
    // The third field is the parent's own name, except where it is fixed up below for
    // environments, cameras and lights.
    for (const auto &[p, c] : links()) line(p, c, p.name().c_str());
    for (long v : scene_env) line({k_scene, 0}, {k_env, v}, "scene_0");
    for (long v : scene_cam) line({k_scene, 0}, {k_cam, v}, "scene");
    for (std::string &s : r)  // the reader writes "scene" as the third field of light lines
      if (s.rfind("@@@@ scene_0 light_", 0) == 0) s.replace(s.find(" scene_0 light_", 20), 8, " scene");
    for (size_t i = 0; i < shape_parts.size(); ++i)
      for (long v : shape_parts[i]) line({k_shape, long(i)}, {k_part, v}, ("shape_" + std::to_string(i)).c_str());
    // Sorted, as lines_of sorts the reader's lines, so only the set of lines and their repeats
    // count.
    std::sort(r.begin(), r.end());
    return r;
  }
};

// Keeps the reader output's lines that start with the marker, sorted. A last line without a
// newline is taken up to the end.
std::vector<std::string> lines_of(const std::string &out) {
  std::vector<std::string> r;
  size_t at = 0;
  while (at < out.size()) {
    size_t end = out.find('\n', at);
    if (end == std::string::npos) end = out.size();
    if (out.compare(at, 5, "@@@@ ") == 0) r.push_back(out.substr(at, end - at));
    at = end + 1;
  }
  std::sort(r.begin(), r.end());
  return r;
}

// ---------------------------------------------------------------- generation

using rng = std::mt19937;
long pick(rng &g, long lo, long hi) { return std::uniform_int_distribution<long>(lo, hi)(g); }
bool chance(rng &g, int percent) { return pick(g, 0, 99) < percent; }
// A link to one of n records 60% of the time, else -1; with n = 0 the result is always -1.
long link_or_none(rng &g, long n) { return n && chance(g, 60) ? pick(g, 0, n - 1) : -1; }

template <class R>
std::optional<fx::list<R>> list_of_n(rng &g, long n) {
  // With no records, the list is absent half the time and empty otherwise, covering both forms.
  // The coin is drawn only when n is 0.
  if (n == 0 && chance(g, 50)) return std::nullopt;  // absent rather than empty
  return fx::list_of(std::vector<R>(size_t(n)));
}

// A consistent scene of random size and links, and its model.
fx::file generate(rng &g, model &m) {
  // The upper record count per kind, in enum order (for example at most 7 objects and 3 lights);
  // lod and placeholder get none.
  const long hi[k_kinds] = {1, 7, 3, 3, 4, 4, 2, 3, 2, 2, 0, 0};
  // Counts are drawn only for k_obj through k_env.
  for (int k = k_obj; k < k_lod; ++k) m.count[k] = pick(g, 0, hi[k]);
  m.count[k_scene] = 1;
  fx::file f;
  f.obj = list_of_n<fx::obj>(g, m.count[k_obj]);
  f.shape = list_of_n<fx::shape>(g, m.count[k_shape]);
  f.part = list_of_n<fx::part>(g, m.count[k_part]);
  f.mat = list_of_n<fx::mat>(g, m.count[k_mat]);
  f.tex = list_of_n<fx::tex>(g, m.count[k_tex]);
  f.anim = list_of_n<fx::anim>(g, m.count[k_anim]);
  f.light = list_of_n<fx::light>(g, m.count[k_light]);
  f.cam = list_of_n<fx::cam>(g, m.count[k_cam]);
  f.env = list_of_n<fx::env>(g, m.count[k_env]);

  m.objs.resize(size_t(m.count[k_obj]));
  for (long i = 0; i < m.count[k_obj]; ++i) {
    model::object &o = m.objs[size_t(i)];
    // An object can be adopted only by an earlier one, so generated hierarchies have no loops.
    // Seven objects stay far below the 32-child limit.
    if (i > 0 && chance(g, 40)) m.adopt(pick(g, 0, i - 1), i);
    o.shape = link_or_none(g, m.count[k_shape]);
    o.mat = link_or_none(g, m.count[k_mat]);
    o.anim = link_or_none(g, m.count[k_anim]);
  }
  for (long i = 0; i < m.count[k_obj]; ++i) {
    const model::object &o = m.objs[size_t(i)];
    fx::obj &r = f.obj->recs[size_t(i)];
    // The records take the model's links, with -1 carried over as "no link".
    r.parent_link = int32_t(o.parent), r.shape_link = int32_t(o.shape);
    r.mat_link = int32_t(o.mat), r.anim_link = int32_t(o.anim);
    r.child_link.assign(o.kids.begin(), o.kids.end());
    // Only parentless objects can join the scene list, as add requires.
    if (o.parent == -1 && chance(g, 50)) m.scene_obj.push_back(i);
  }
  for (long i = 0; i < m.count[k_light]; ++i)
    if (chance(g, 50)) m.scene_light.push_back(i);
  for (long i = 0; i < m.count[k_cam]; ++i)
    if (chance(g, 50)) m.scene_cam.push_back(i);
  for (long i = 0; i < m.count[k_env]; ++i)
    if (chance(g, 50)) m.scene_env.push_back(i);
  auto ints = [](const std::vector<long> &v) { return std::vector<int32_t>(v.begin(), v.end()); };
  f.scene.obj = ints(m.scene_obj);
  f.scene.light = ints(m.scene_light);
  f.scene.cam = ints(m.scene_cam);
  f.scene.env = ints(m.scene_env);

  m.shape_mat.resize(size_t(m.count[k_shape]));
  m.shape_parts.resize(size_t(m.count[k_shape]));
  for (long i = 0; i < m.count[k_shape]; ++i) {
    m.shape_mat[size_t(i)] = link_or_none(g, m.count[k_mat]);
    f.shape->recs[size_t(i)].mat_link = int32_t(m.shape_mat[size_t(i)]);
    for (long j = 0; j < m.count[k_part]; ++j)
      if (chance(g, 30)) m.shape_parts[size_t(i)].push_back(j);
    f.shape->recs[size_t(i)].part_link = ints(m.shape_parts[size_t(i)]);
  }
  m.part_mat.resize(size_t(m.count[k_part]));
  for (long i = 0; i < m.count[k_part]; ++i) {
    m.part_mat[size_t(i)] = link_or_none(g, m.count[k_mat]);
    // A part's missing material is written as VELD_PART_NO_MAT rather than -1.
    f.part->recs[size_t(i)].mat = m.part_mat[size_t(i)] == -1 ? VELD_PART_NO_MAT
                                                              : int32_t(m.part_mat[size_t(i)]);
  }
  m.mat_tex.resize(size_t(m.count[k_mat]));
  for (long i = 0; i < m.count[k_mat]; ++i) {
    // Stops at three textures, the material limit.
    for (long t = 0; t < m.count[k_tex] && m.mat_tex[size_t(i)].size() < 3; ++t)
      if (chance(g, 40)) m.mat_tex[size_t(i)].push_back(t);
    f.mat->recs[size_t(i)].tex_index = ints(m.mat_tex[size_t(i)]);
  }
  const long names = pick(g, 0, 3);
  // With no names, the file gets an empty name list half the time and no list otherwise.
  if (names || chance(g, 50)) {
    std::vector<fx::name> n;
    for (long i = 0; i < names; ++i) {
      // Name i is 1 to 9 copies of the letter 'a' + i, so no two names are equal.
      m.names.push_back(std::string(size_t(pick(g, 1, 9)), char('a' + i)));
      n.emplace_back(m.names.back());
    }
    f.name = fx::list_of(n);
  }
  return f;
}

// A node: mostly of a linkable kind and inside its list, sometimes not.
nd random_node(rng &g, const model &m) {
  // Repeated entries weight the draw toward objects, materials and textures; lod and placeholder
  // always make an edit that must be refused.
  static const kind kWeighted[] = {k_scene, k_obj, k_obj, k_obj, k_shape, k_part, k_mat, k_mat,
                                   k_tex,   k_tex, k_anim, k_light, k_cam, k_env, k_lod,
                                   k_placeholder};
  const kind k = kWeighted[pick(g, 0, std::size(kWeighted) - 1)];
  // Scene 1 or 2, drawn 5% of the time, is an index that does not exist.
  if (k == k_scene) return {k, chance(g, 95) ? 0 : pick(g, 1, 2)};
  // The index runs from -1 to the count itself, both just outside the list; with no records the
  // range is -1 .. 1.
  return {k, pick(g, -1, std::max(m.count[k], 1L))};
}
nd node_like(rng &g, const model &m, kind k) {
  if (k == k_scene) return {k, 0};
  // The node keeps the kind, and its index usually lies in 0 .. count, where count is one past the
  // end. Five percent of the time the range starts at -1.
  return {k, pick(g, chance(g, 95) ? 0 : -1, std::max(m.count[k], 1L))};
}

std::string random_text(rng &g) {
  // Five percent of texts are long enough to straddle the 400-character cut, and spaces, at 15%,
  // test their replacement by underscores.
  const long n = chance(g, 5) ? pick(g, 395, 420) : pick(g, 0, 14);
  std::string s;
  for (long i = 0; i < n; ++i) s += chance(g, 15) ? ' ' : char('a' + pick(g, 0, 25));
  return s;
}

// Each step writes the tables (and each accepted one reads them back), whose
// large buffers are slow under AddressSanitizer: that build runs a third of
// the sequences, which is enough to find memory errors.
#if defined(__SANITIZE_ADDRESS__)
constexpr unsigned kSeeds = 20;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr unsigned kSeeds = 20;
#else
constexpr unsigned kSeeds = 60;
#endif
#else
constexpr unsigned kSeeds = 60;
#endif

class Property : public EditTest {};

TEST_F(Property, RandomEditsKeepTheTablesConsistent) {
  int accepted = 0, refused = 0;
  for (unsigned seed = 1; seed <= kSeeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // Each seed gives one reproducible scene and edit sequence.
    rng g(seed);
    model m;
    load(generate(g, m));
    // The freshly generated file must already read back with exactly the model's links.
    ASSERT_EQ(lines_of(write_and_read().out), m.link_lines());
    for (int step = 0; step < 40; ++step) {
      const fx::bytes before = serialise();
      const auto existing = m.links();
      // The arc worked on: one the scene holds, one near it (an end moved
      // to another record of its kind: often a stale arc), or any pair.
      const long source = existing.empty() ? 99 : pick(g, 0, 99);
      // 0-59 takes an existing arc, 60-69 the same with its parent redrawn within its kind, 70-79
      // with its child redrawn, and 80-99 two random nodes.
      const bool from_link = source < 80;
      auto [lp, lc] = from_link ? existing[size_t(pick(g, 0, long(existing.size()) - 1))]
                                : std::pair<nd, nd>{random_node(g, m), random_node(g, m)};
      if (source >= 60 && source < 70) lp = node_like(g, m, lp.k);
      if (source >= 70 && source < 80) lc = node_like(g, m, lc.k);
      std::string what;
      int ret = 0;
      bool expect = false;
      const long op = pick(g, 0, 99);
      // 0-29 adds, 30-69 moves, 70-89 deletes and 90-99 renames.
      if (op < 30) {
        // From an arc the parent is usually redrawn and the child always is, so additions aim at
        // kinds that can be linked.
        nd p = from_link && chance(g, 70) ? node_like(g, m, lp.k) : lp;
        nd c = from_link ? node_like(g, m, lc.k) : lc;
        what = "add " + p.name() + " " + c.name();
        expect = m.add(p, c);
        ret = veld_add_link(p.name().c_str(), c.name().c_str());
      } else if (op < 70) {
        nd np = lp, nc = lc;
        const long end = pick(g, 0, 9);  // which end moves
        // 0-4 moves the child, mostly within its kind; 5-8 moves the parent; 9 redraws both ends.
        if (end < 5) nc = node_like(g, m, chance(g, 90) ? lc.k : random_node(g, m).k);
        else if (end < 9) np = chance(g, 70) ? node_like(g, m, lp.k) : random_node(g, m);
        else np = random_node(g, m), nc = random_node(g, m);
        what = "move " + lp.name() + " " + lc.name() + " to " + np.name() + " " + nc.name();
        expect = m.modify(lp, lc, np, nc);
        ret = veld_modify_link(lp.name().c_str(), lc.name().c_str(), np.name().c_str(),
                               nc.name().c_str());
      } else if (op < 90) {
        what = "delete " + lp.name() + " " + lc.name();
        expect = m.remove(lp, lc);
        ret = veld_delete_link(lp.name().c_str(), lc.name().c_str());
      } else {
        const std::string text = random_text(g);
        // Index names.size() is one past the last record and must be refused; -1 adds a record.
        const long index = pick(g, -1, long(m.names.size()));
        what = "name " + std::to_string(index) + " '" + text + "'";
        const int got = set_node_name(text.c_str(), int(index));
        // The expected stored form: the first 400 characters, with spaces as underscores.
        std::string stored = text.substr(0, 400);
        std::replace(stored.begin(), stored.end(), ' ', '_');
        if (index == long(m.names.size())) {
          expect = false;
          ASSERT_EQ(got, -1) << what;
        } else {
          expect = true;
          const size_t at = index == -1 ? m.names.size() : size_t(index);
          ASSERT_EQ(got, long(at)) << what;
          if (index == -1) m.names.push_back(stored);
          else m.names[at] = stored;
        }
        // Maps the rename's index, or -1, to the 1 or 0 that the link calls return.
        ret = got >= 0 ? 1 : 0;
      }
      SCOPED_TRACE(what);
      ASSERT_EQ(ret, expect ? 1 : 0);
      // Discards the edit's trace output.
      take_out();
      if (!ret) {
        ++refused;
        // A refused edit, rename included, leaves every table byte as it was.
        ASSERT_EQ(serialise(), before) << "a refused edit changed the tables";
        continue;
      }
      ++accepted;
      const reread r = write_and_read();
      ASSERT_FALSE(r.fatal) << r.err;
      ASSERT_EQ(r.err, "");
      ASSERT_EQ(r.out.find("Warning"), std::string::npos) << r.out;
      ASSERT_EQ(lines_of(r.out), m.link_lines());
      // Beyond the link lines, each object's stored parent link must equal the model's.
      ASSERT_EQ(obj.size(), m.objs.size());
      for (size_t i = 0; i < obj.size(); ++i)
        ASSERT_EQ(obj[i].h.parent_link, m.objs[i].parent) << "obj " << i;
      ASSERT_EQ(veldname.size(), m.names.size());
      for (size_t i = 0; i < m.names.size(); ++i) {
        char buf[512];
        ASSERT_EQ(std::string(get_name_string(buf, int(i))), m.names[i]) << "name " << i;
      }
    }
    // Frees the tables before the next seed loads its scene.
    veld_release();
  }
  // The sequences must exercise both outcomes.
  EXPECT_GT(accepted, int(kSeeds) * 5);
  EXPECT_GT(refused, int(kSeeds) * 5);
}

}  // namespace
