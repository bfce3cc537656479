// The rule matrix of link editing: what each parent/child pair accepts for
// add, move (same parent, other child; same child, other parent) and delete,
// by hand-picked cases and for every kind against every kind, with the
// limits, the sizes kept exact, indices outside their lists and failed
// allocations.
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "edit_support.h"

namespace {

// A scene with every kind of link:
//   scene: obj 0 and 4, light 0 (also cam 0, env 0)
//   obj 0: children 1 and 5, shape 0, mat 0, anim 0;  obj 2: shape 1
//   shape 0: mat 1, part 0;  part 0: mat 0
//   mat 0: tex 0;  mat 1: tex 1, 2, 3 (full);  mat 2: tex 1
//   free: obj 2, 3; shapes 1, 2; part 1; anim 1; lights 1, 2
fx::file matrix_scene() {
  fx::file f;
  f.scene.obj = {0, 4};
  f.scene.light = {0};
  f.scene.cam = {0};
  f.scene.env = {0};
  // The scene refers to name record 0, the single "root" name.
  f.scene.name = 0;
  std::vector<fx::obj> o(6);
  o[0].child_link = {1, 5};
  o[0].shape_link = 0, o[0].mat_link = 0, o[0].anim_link = 0;
  // Child lists and parent_link must agree: obj 1 and obj 5 both point back to obj 0.
  o[1].parent_link = 0;
  o[5].parent_link = 0;
  o[2].shape_link = 1;
  f.obj = fx::list_of(o);
  std::vector<fx::shape> s(3);
  s[0].mat_link = 1;
  // Shape 0's part list exists only to be refused: no entry point edits it.
  s[0].part_link = {0};
  f.shape = fx::list_of(s);
  std::vector<fx::part> p(2);
  p[0].mat = 0;
  f.part = fx::list_of(p);
  std::vector<fx::mat> m(3);
  m[0].tex_index = {0};
  // Three textures make mat 1 full, so it refuses a fourth.
  m[1].tex_index = {1, 2, 3};
  // tex 1 is held by mat 1 and mat 2 at once, which tests moving a texture to a material that
  // already holds it.
  m[2].tex_index = {1};
  f.mat = fx::list_of(m);
  f.tex = fx::list_of(std::vector<fx::tex>(4));
  f.anim = fx::list_of(std::vector<fx::anim>(2));
  f.light = fx::list_of(std::vector<fx::light>(3));
  f.cam = fx::list_of(std::vector<fx::cam>(2));
  f.env = fx::list_of(std::vector<fx::env>(2));
  f.name = fx::list_of(std::vector<fx::name>{fx::name("root")});
  return f;
}

struct edit_case {
  // The case title, which is also turned into the parameterised test's name.
  std::string what;
  char op;  // 'a' add (parent, child), 'm' move (old parent, old child, new parent, new child), 'd' delete
  // Node names in call order: two for add and delete, four for a move.
  std::vector<std::string> nodes;
  // The expected return: 1 when accepted, 0 when refused.
  int ret;
  std::vector<std::string> removed = {}, added = {};  // links, as table_links() writes them
  const char *trace = nullptr;              // a line the operation must print
  std::string out = {};                     // all it must print, when given
};
// How a failing case is named in the test's output.
void PrintTo(const edit_case &c, std::ostream *os) {
  *os << c.op << ' ' << c.what << ':';
  for (const std::string &n : c.nodes) *os << ' ' << n;
}

// Runs the case's entry point; any op other than 'a' or 'm' is treated as delete.
int run(const edit_case &c) {
  const auto &n = c.nodes;
  switch (c.op) {
    case 'a': return veld_add_link(n[0].c_str(), n[1].c_str());
    case 'm': return veld_modify_link(n[0].c_str(), n[1].c_str(), n[2].c_str(), n[3].c_str());
    default: return veld_delete_link(n[0].c_str(), n[1].c_str());
  }
}

// Runs one edit on a scene: it returns what it must and prints its trace; a
// refusal leaves the serialised tables identical, and an accepted edit
// changes exactly its links and leaves a file that reads back clean.
class EditCaseTest : public EditTest {
 protected:
  // Loads a fresh scene for each case, so cases do not depend on one another.
  void check(const fx::file &scene, const edit_case &c) {
    SCOPED_TRACE(c.what);
    load(scene);
    const fx::bytes before = serialise();
    // The expected links after the edit: the links before, minus removed, plus added, sorted.
    std::vector<std::string> expected = table_links();
    for (const std::string &l : c.removed) {
      auto at = std::find(expected.begin(), expected.end(), l);
      // A removed link the scene lacks is an error in the case, caught here instead of passing
      // unnoticed.
      ASSERT_NE(at, expected.end()) << "fixture lacks " << l;
      expected.erase(at);
    }
    expected.insert(expected.end(), c.added.begin(), c.added.end());
    std::sort(expected.begin(), expected.end());

    // Drops the output from loading, so only the edit's own lines are checked.
    take_out();
    EXPECT_EQ(run(c), c.ret);
    const std::string out = take_out();
    if (c.trace) {
      // The trace line need only appear somewhere in the output.
      EXPECT_NE(out.find(c.trace), std::string::npos) << out;
    }
    if (!c.out.empty()) {
      // When out is given, the output must match it exactly.
      EXPECT_EQ(out, c.out);
    }
    if (c.ret == 0) {
      // A refusal must leave every table byte unchanged, so there are no links to compare.
      EXPECT_EQ(serialise(), before) << "a refusal changed the tables";
      return;
    }
    // An accepted edit must change exactly the listed links and nothing else.
    EXPECT_EQ(table_links(), expected);
    const reread r = write_and_read();
    EXPECT_FALSE(r.fatal);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.find("Warning"), std::string::npos) << r.out;
  }
};

// Links are written as "parent child"; an object under an object also gives "child ^ parent" for
// its parent link. In "child replaced by a sibling", obj_5 ends up listed twice under obj_0.
// "obj_0 obj_5" is therefore added a second time, while "obj_5 ^ obj_0" stays single.
const edit_case kCases[] = {
    // ---- add
    {"scene takes a free object", 'a', {"scene_0", "obj_3"}, 1, {}, {"scene_0 obj_3"}},
    {"scene refuses an object it holds", 'a', {"scene_0", "obj_4"}, 0},
    {"scene refuses an object with a parent", 'a', {"scene_0", "obj_1"}, 0},
    {"scene refuses a light", 'a', {"scene_0", "light_1"}, 0},
    {"scene refuses a camera", 'a', {"scene_0", "cam_1"}, 0},
    {"scene refuses an environment", 'a', {"scene_0", "env_1"}, 0},
    {"object takes a free object", 'a', {"obj_2", "obj_3"}, 1, {}, {"obj_2 obj_3", "obj_3 ^ obj_2"}},
    {"object takes a scene object", 'a', {"obj_3", "obj_4"}, 1, {}, {"obj_3 obj_4", "obj_4 ^ obj_3"}},
    {"object refuses an object with a parent", 'a', {"obj_2", "obj_1"}, 0},
    {"object refuses its own parent (A under B under A)", 'a', {"obj_1", "obj_0"}, 0},
    {"object refuses itself", 'a', {"obj_3", "obj_3"}, 0},
    {"object takes a shape", 'a', {"obj_1", "shape_2"}, 1, {}, {"obj_1 shape_2"}},
    {"object with a shape refuses another", 'a', {"obj_0", "shape_2"}, 0},
    {"object takes a material", 'a', {"obj_1", "mat_2"}, 1, {}, {"obj_1 mat_2"}},
    {"object with a material refuses another", 'a', {"obj_0", "mat_2"}, 0},
    {"object takes an animation", 'a', {"obj_1", "anim_1"}, 1, {}, {"obj_1 anim_1"}},
    {"object with an animation refuses another", 'a', {"obj_0", "anim_1"}, 0},
    {"object refuses a texture", 'a', {"obj_1", "tex_3"}, 0},
    {"object refuses a part", 'a', {"obj_1", "part_1"}, 0},
    {"object refuses a light", 'a', {"obj_1", "light_1"}, 0},
    {"object refuses a level-of-detail node", 'a', {"obj_1", "lod_0"}, 0},
    {"shape takes a material", 'a', {"shape_1", "mat_2"}, 1, {}, {"shape_1 mat_2"}},
    {"shape with a material refuses another", 'a', {"shape_0", "mat_2"}, 0},
    {"shape refuses a part", 'a', {"shape_1", "part_1"}, 0},
    {"shape refuses a texture", 'a', {"shape_1", "tex_3"}, 0},
    {"part takes a material", 'a', {"part_1", "mat_2"}, 1, {}, {"part_1 mat_2"}},
    {"part with a material refuses another", 'a', {"part_0", "mat_2"}, 0},
    {"material takes a texture", 'a', {"mat_0", "tex_3"}, 1, {}, {"mat_0 tex_3"}},
    {"material takes a second texture", 'a', {"mat_2", "tex_0"}, 1, {}, {"mat_2 tex_0"}},
    {"material refuses a texture it holds", 'a', {"mat_0", "tex_0"}, 0},
    {"material refuses a 4th texture", 'a', {"mat_1", "tex_0"}, 0},
    {"material refuses an object", 'a', {"mat_2", "obj_3"}, 0},
    {"texture parent refused", 'a', {"tex_3", "mat_2"}, 0},
    {"animation parent refused", 'a', {"anim_1", "obj_3"}, 0},
    {"light parent refused", 'a', {"light_1", "obj_3"}, 0},
    {"placeholder parent refused", 'a', {"newNode", "obj_3"}, 0},
    {"placeholder child refused", 'a', {"obj_3", "newNode"}, 0},
    {"level-of-detail parent refused", 'a', {"lod_0", "obj_3"}, 0},
    // indices outside their lists
    {"object index past the list", 'a', {"scene_0", "obj_6"}, 0},
    {"parent index past the list", 'a', {"obj_6", "obj_3"}, 0},
    {"negative index", 'a', {"obj_-1", "obj_3"}, 0},
    {"index that would wrap to 0", 'a', {"obj_4294967296", "obj_3"}, 0},
    {"scene other than 0", 'a', {"scene_1", "obj_3"}, 0},
    {"shape past the list", 'a', {"obj_1", "shape_3"}, 0},
    {"material past the list", 'a', {"part_1", "mat_3"}, 0},
    {"texture past the list", 'a', {"mat_2", "tex_4"}, 0},
    {"parent shape past the list", 'a', {"shape_3", "mat_2"}, 0},
    {"parent material past the list", 'a', {"mat_3", "tex_3"}, 0},

    // ---- same parent, other child of the same kind
    {"scene object replaced", 'm', {"scene_0", "obj_0", "scene_0", "obj_3"}, 1,
     {"scene_0 obj_0"}, {"scene_0 obj_3"}},
    {"scene object already listed", 'm', {"scene_0", "obj_0", "scene_0", "obj_4"}, 0, {}, {},
     "already linked ??\n"},
    {"scene object not in the list", 'm', {"scene_0", "obj_2", "scene_0", "obj_3"}, 0, {}, {},
     "already changed ??\n"},
    {"scene light replaced", 'm', {"scene_0", "light_0", "scene_0", "light_2"}, 1,
     {"scene_0 light_0"}, {"scene_0 light_2"}},
    {"scene light not in the list", 'm', {"scene_0", "light_1", "scene_0", "light_2"}, 0, {}, {},
     "already changed ??\n"},
    {"scene camera not movable", 'm', {"scene_0", "cam_0", "scene_0", "cam_1"}, 0},
    {"child object replaced, parent links follow", 'm', {"obj_0", "obj_1", "obj_0", "obj_3"}, 1,
     {"obj_0 obj_1", "obj_1 ^ obj_0"}, {"obj_0 obj_3", "obj_3 ^ obj_0"}},
    {"child replaced by a sibling: listed twice", 'm', {"obj_0", "obj_1", "obj_0", "obj_5"}, 1,
     {"obj_0 obj_1", "obj_1 ^ obj_0"}, {"obj_0 obj_5"}},
    {"child not in the list", 'm', {"obj_0", "obj_2", "obj_0", "obj_3"}, 0, {}, {},
     "already changed ??\n"},
    {"child replaced by the parent itself", 'm', {"obj_0", "obj_1", "obj_0", "obj_0"}, 0},
    {"object shape replaced", 'm', {"obj_0", "shape_0", "obj_0", "shape_2"}, 1,
     {"obj_0 shape_0"}, {"obj_0 shape_2"}},
    {"object shape already that one", 'm', {"obj_0", "shape_1", "obj_0", "shape_0"}, 0, {}, {},
     "already linked ??\n"},
    {"object material replaced", 'm', {"obj_0", "mat_0", "obj_0", "mat_2"}, 1, {"obj_0 mat_0"},
     {"obj_0 mat_2"}},
    {"object animation replaced", 'm', {"obj_0", "anim_0", "obj_0", "anim_1"}, 1,
     {"obj_0 anim_0"}, {"obj_0 anim_1"}},
    {"child of another kind", 'm', {"obj_0", "obj_1", "obj_0", "shape_2"}, 0},
    {"same child", 'm', {"obj_0", "obj_1", "obj_0", "obj_1"}, 0},
    {"shape material replaced", 'm', {"shape_0", "mat_1", "shape_0", "mat_2"}, 1,
     {"shape_0 mat_1"}, {"shape_0 mat_2"}},
    {"shape material already that one", 'm', {"shape_0", "mat_2", "shape_0", "mat_1"}, 0, {}, {},
     "already linked ??\n"},
    {"shape part not movable", 'm', {"shape_0", "part_0", "shape_0", "part_1"}, 0},
    {"part material replaced", 'm', {"part_0", "mat_0", "part_0", "mat_1"}, 1, {"part_0 mat_0"},
     {"part_0 mat_1"}},
    {"texture replaced", 'm', {"mat_0", "tex_0", "mat_0", "tex_3"}, 1, {"mat_0 tex_0"},
     {"mat_0 tex_3"}},
    {"texture not in the list", 'm', {"mat_0", "tex_1", "mat_0", "tex_3"}, 0, {}, {},
     "already changed ??\n"},
    {"new child past its list", 'm', {"obj_0", "shape_0", "obj_0", "shape_3"}, 0},
    {"placeholder parent", 'm', {"newNode", "obj_0", "newNode", "obj_1"}, 0},

    // ---- same child, other parent
    {"child object to the scene", 'm', {"obj_0", "obj_1", "scene_0", "obj_1"}, 1,
     {"obj_0 obj_1", "obj_1 ^ obj_0"}, {"scene_0 obj_1"}},
    {"scene object to the scene again", 'm', {"obj_3", "obj_0", "scene_0", "obj_0"}, 0},
    {"child object to another object", 'm', {"obj_0", "obj_1", "obj_2", "obj_1"}, 1,
     {"obj_0 obj_1", "obj_1 ^ obj_0"}, {"obj_2 obj_1", "obj_1 ^ obj_2"}},
    {"scene object to an object", 'm', {"scene_0", "obj_0", "obj_3", "obj_0"}, 1,
     {"scene_0 obj_0"}, {"obj_3 obj_0", "obj_0 ^ obj_3"}},
    {"object under its own child (A under B under A)", 'm', {"scene_0", "obj_0", "obj_1", "obj_0"},
     0},
    {"object under itself", 'm', {"obj_0", "obj_1", "obj_1", "obj_1"}, 0},
    {"object from a shape parent", 'm', {"shape_0", "obj_1", "obj_2", "obj_1"}, 0},
    {"scene light to another parent", 'm', {"scene_0", "light_0", "obj_2", "light_0"}, 0},
    {"shape moved onto an object with a shape: overwritten", 'm',
     {"obj_0", "shape_0", "obj_2", "shape_0"}, 1, {"obj_0 shape_0", "obj_2 shape_1"},
     {"obj_2 shape_0"}},
    {"stale shape arc moved: the old parent keeps its own shape", 'm',
     {"obj_0", "shape_2", "obj_1", "shape_2"}, 1, {}, {"obj_1 shape_2"}},
    {"shape to a shape parent", 'm', {"obj_0", "shape_0", "shape_1", "shape_0"}, 0},
    {"material from an object to a shape", 'm', {"obj_0", "mat_0", "shape_1", "mat_0"}, 1,
     {"obj_0 mat_0"}, {"shape_1 mat_0"}},
    {"material from a shape to an object", 'm', {"shape_0", "mat_1", "obj_1", "mat_1"}, 1,
     {"shape_0 mat_1"}, {"obj_1 mat_1"}},
    {"material from a shape onto an object with one", 'm', {"shape_0", "mat_1", "obj_0", "mat_1"},
     1, {"shape_0 mat_1", "obj_0 mat_0"}, {"obj_0 mat_1"}},
    {"material from a part to a part", 'm', {"part_0", "mat_0", "part_1", "mat_0"}, 1,
     {"part_0 mat_0"}, {"part_1 mat_0"}},
    {"material from a shape to a part", 'm', {"shape_0", "mat_1", "part_1", "mat_1"}, 1,
     {"shape_0 mat_1"}, {"part_1 mat_1"}},
    {"material from a part to a shape", 'm', {"part_0", "mat_0", "shape_2", "mat_0"}, 1,
     {"part_0 mat_0"}, {"shape_2 mat_0"}},
    {"material from a material parent", 'm', {"mat_0", "mat_1", "obj_1", "mat_1"}, 0},
    {"animation to another object", 'm', {"obj_0", "anim_0", "obj_1", "anim_0"}, 1,
     {"obj_0 anim_0"}, {"obj_1 anim_0"}},
    {"texture to another material", 'm', {"mat_0", "tex_0", "mat_2", "tex_0"}, 1,
     {"mat_0 tex_0"}, {"mat_2 tex_0"}},
    {"texture to a full material", 'm', {"mat_0", "tex_0", "mat_1", "tex_0"}, 0},
    {"texture to a material holding it", 'm', {"mat_1", "tex_1", "mat_2", "tex_1"}, 0},
    {"texture out of a full material", 'm', {"mat_1", "tex_2", "mat_0", "tex_2"}, 1,
     {"mat_1 tex_2"}, {"mat_0 tex_2"}},
    {"texture to an object", 'm', {"mat_0", "tex_0", "obj_1", "tex_0"}, 0},
    {"new parent past its list", 'm', {"obj_0", "obj_1", "obj_6", "obj_1"}, 0},
    {"old parent past its list", 'm', {"obj_7", "obj_1", "obj_2", "obj_1"}, 0},
    {"both ends moved", 'm', {"obj_0", "shape_0", "obj_1", "shape_2"}, 0},

    // ---- delete
    {"scene object", 'd', {"scene_0", "obj_0"}, 1, {"scene_0 obj_0"}},
    {"scene light not deletable", 'd', {"scene_0", "light_0"}, 0},
    {"scene camera not deletable", 'd', {"scene_0", "cam_0"}, 0},
    {"scene environment not deletable", 'd', {"scene_0", "env_0"}, 0},
    {"child object", 'd', {"obj_0", "obj_5"}, 1, {"obj_0 obj_5", "obj_5 ^ obj_0"}},
    {"object shape", 'd', {"obj_0", "shape_0"}, 1, {"obj_0 shape_0"}},
    {"object material", 'd', {"obj_0", "mat_0"}, 1, {"obj_0 mat_0"}},
    {"object animation", 'd', {"obj_0", "anim_0"}, 1, {"obj_0 anim_0"}},
    {"stale object shape: the held one stays", 'd', {"obj_0", "shape_2"}, 0},
    {"object without a shape", 'd', {"obj_3", "shape_2"}, 1},
    {"shape material", 'd', {"shape_0", "mat_1"}, 1, {"shape_0 mat_1"}},
    {"shape part not deletable", 'd', {"shape_0", "part_0"}, 0},
    {"part material", 'd', {"part_0", "mat_0"}, 1, {"part_0 mat_0"}},
    {"texture", 'd', {"mat_1", "tex_1"}, 1, {"mat_1 tex_1"}},
    {"level-of-detail node", 'd', {"obj_0", "lod_0"}, 0},
    {"placeholder", 'd', {"newNode", "obj_1"}, 0},
    {"object past the list", 'd', {"obj_0", "obj_6"}, 0},
    {"parent past the list", 'd', {"mat_3", "tex_0"}, 0},
};

class Rules : public EditCaseTest, public ::testing::WithParamInterface<edit_case> {};

// Every case starts from matrix_scene.
TEST_P(Rules, ChangesExactlyItsLinks) { check(matrix_scene(), GetParam()); }

INSTANTIATE_TEST_SUITE_P(Matrix, Rules, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<edit_case> &i) {
                           // Each name begins with the case's position so names stay unique. Any
                           // character googletest does not allow in a name becomes an underscore,
                           // so case 0 is named "0_scene_takes_a_free_object".
                           std::string s = std::to_string(i.index) + "_";
                           for (char ch : i.param.what)
                             s += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return s;
                         });

// ---------------------------------------------------------------- every kind by every kind

enum kind { k_scene, k_obj, k_shape, k_part, k_mat, k_tex, k_anim, k_cam, k_light, k_env, k_lod,
            k_kinds };
// The prefix and tag of each kind, in this file's enum order, where cameras come before lights.
// lod has no record and tag 0.
const struct {
  const char *prefix;
  uint32_t tag;  // 0: a node without a record
} kKind[k_kinds] = {{"scene", 0x00010000}, {"obj", 0x00020100},   {"shape", 0x00030100},
                    {"part", 0x00090100},  {"mat", 0x000a0100},   {"tex", 0x000b0100},
                    {"anim", 0x000c0100},  {"cam", 0x000e0100},   {"light", 0x000f0100},
                    {"env", 0x00100100},   {"lod", 0}};

// Three records of every kind (objects four, the scene one), linked as:
//   scene: obj 0, light 0, cam 0, env 0
//   obj 0: child obj 3, shape 0, mat 0, anim 0
//   shape 0: mat 0, part 0;  part 0: mat 0;  mat 0: tex 0
// Record 0 of a kind holds its links, and is the child its parent holds
// (obj 3 under obj 0); record 1 is linked to nothing; record 2 holds nothing.
fx::file kind_scene() {
  fx::file f;
  f.scene.obj = {0};
  f.scene.light = {0};
  f.scene.cam = {0};
  f.scene.env = {0};
  std::vector<fx::obj> o(4);
  o[0].child_link = {3};
  o[0].shape_link = 0, o[0].mat_link = 0, o[0].anim_link = 0;
  // obj 3 points back to obj 0; objects 1 and 2 have no parent.
  o[3].parent_link = 0;
  f.obj = fx::list_of(o);
  std::vector<fx::shape> s(3);
  s[0].mat_link = 0;
  // Shape 0 holds part 0, so shape/part pairs have a held arc, though every edit of that arc is
  // refused.
  s[0].part_link = {0};
  f.shape = fx::list_of(s);
  std::vector<fx::part> p(3);
  p[0].mat = 0;
  f.part = fx::list_of(p);
  std::vector<fx::mat> m(3);
  m[0].tex_index = {0};
  f.mat = fx::list_of(m);
  f.tex = fx::list_of(std::vector<fx::tex>(3));
  f.anim = fx::list_of(std::vector<fx::anim>(3));
  f.cam = fx::list_of(std::vector<fx::cam>(3));
  f.light = fx::list_of(std::vector<fx::light>(3));
  f.env = fx::list_of(std::vector<fx::env>(3));
  return f;
}

struct nd {
  kind k;
  int i;
  // Every kind, lod included, is named with its index, such as "lod_1".
  std::string name() const { return std::string(kKind[k].prefix) + "_" + std::to_string(i); }
};
// Record 0 of a kind is the one that holds links.
nd holder(kind p) { return {p, 0}; }
// The child a holder holds: obj 3 for an object under an object, record 0 otherwise. So the scene
// holds obj_0 and mat 0 holds tex_0.
nd held(kind p, kind c) { return {c, p == k_obj && c == k_obj ? 3 : 0}; }
// Record 1, linked to nothing; the scene has only record 0.
nd unlinked(kind c) { return {c, c == k_scene ? 0 : 1}; }
// Record 2, which holds nothing. The scene falls back to 0, which does hold links, though never
// the unlinked children paired with it.
nd empty_parent(kind p) { return {p, p == k_scene ? 0 : 2}; }

// The links an arc stands for, as table_links() writes them.
using links = std::vector<std::string>;
// An object under an object shows up twice: as a child entry and as the child's parent link.
links arc(const nd &p, const nd &c) {
  links r = {p.name() + " " + c.name()};
  if (p.k == k_obj && c.k == k_obj) r.push_back(c.name() + " ^ " + p.name());
  return r;
}
links only_if(bool b, links l) { return b ? l : links{}; }

// Whether the pair is stored in a single field of the parent, as single_link_pair decides.
bool single(kind p, kind c) { return single_link_pair(kKind[p].tag, kKind[c].tag); }

// The pairs each entry point accepts; every other pair is refused.
struct pair_rule {
  kind parent, child;
  // Whether the pair accepts add, a same-parent replacement and delete.
  bool add, same_parent, remove;
};
// The scene/light pair accepts only a same-parent replacement: lights can be swapped in the
// scene's list but neither added nor deleted. Cameras and environments, though listed in the
// scene, accept nothing.
const pair_rule kPairRules[] = {
    {k_scene, k_obj, true, true, true},  {k_scene, k_light, false, true, false},
    {k_obj, k_obj, true, true, true},    {k_obj, k_shape, true, true, true},
    {k_obj, k_mat, true, true, true},    {k_obj, k_anim, true, true, true},
    {k_shape, k_mat, true, true, true},  {k_part, k_mat, true, true, true},
    {k_mat, k_tex, true, true, true},
};
pair_rule rule_of(kind p, kind c) {
  for (const pair_rule &r : kPairRules)
    if (r.parent == p && r.child == c) return r;
  // A pair that is not listed refuses all three operations.
  return {p, c, false, false, false};
}

// Same child, other parent: whether a child of kind c moves from a parent of
// kind op to one of kind np. A node without a record is refused everywhere.
bool moves(kind op, kind np, kind c) {
  // lod has no records, so any edit involving it fails.
  if (op == k_lod || np == k_lod || c == k_lod) return false;
  // Only an object leaves an object parent for the scene.
  if (np == k_scene) return c == k_obj && op == k_obj;
  // An object moves under an object from an object or from the scene.
  if (np == k_obj && c == k_obj) return op == k_obj || op == k_scene;
  // A texture joins any material. The old parent, of any kind with records, need not hold it; in
  // that case the texture is only added.
  if (np == k_mat && c == k_tex) return true;  // it leaves a material parent
  // A single field moves from a parent that holds this kind in one too.
  return single(np, c) && single(op, c);
}

// What tagofnd and indexofnd print for a node: its prefix and a space, then its index, each on its
// own line.
std::string node_trace(const nd &n) {
  return std::string(kKind[n.k].prefix) + " \n" + std::to_string(n.i) + "\n";
}
// With %0#10x the 0x prefix counts toward the ten-character width, so 0x00020100 prints as
// 0x00020100. A 0 tag gets no prefix under # and prints as ten zeros.
std::string tag_line(const char *form, const nd &n) {
  char buf[64];
  std::snprintf(buf, sizeof buf, form, kKind[n.k].tag, n.i);
  return buf;
}
// The full trace of an add: the names as given, how each node parses, then each node's tag and
// index.
std::string add_out(const nd &p, const nd &c) {
  return "parent = " + p.name() + ", child = " + c.name() + "\n" + node_trace(p) + node_trace(c) +
         tag_line(" parent = %0#10x, %d\n", p) + tag_line(" child  = %0#10x, %d\n", c);
}
// The same for a move, with four nodes and old/new labels.
std::string modify_out(const nd &op, const nd &oc, const nd &np, const nd &nc) {
  return "old parent = " + op.name() + ", old child = " + oc.name() + "\n" +
         "new parent = " + np.name() + ", new child = " + nc.name() + "\n" + node_trace(op) +
         node_trace(oc) + node_trace(np) + node_trace(nc) +
         tag_line("old parent = %0#10x, %d\n", op) + tag_line("old child  = %0#10x, %d\n", oc) +
         tag_line("new parent = %0#10x, %d\n", np) + tag_line("new child  = %0#10x, %d\n", nc);
}

// The links of the held arc from a parent of kind p: the kind scene holds one
// of every pair that can be edited.
links held_arc(kind p, kind c) {
  // Only pairs with a same-parent rule count as held; for any other pair the expected removal is
  // empty.
  return only_if(rule_of(p, c).same_parent, arc(holder(p), held(p, c)));
}

// For each ordered pair of the eleven kinds: one add, one same-parent move, a stale-arc move where
// the pair is movable, eleven same-child moves (one per destination kind) and one delete.
std::vector<edit_case> kind_cases() {
  std::vector<edit_case> cases;
  for (int pi = 0; pi < k_kinds; ++pi)
    for (int ci = 0; ci < k_kinds; ++ci) {
      const kind p = kind(pi), c = kind(ci);
      const pair_rule r = rule_of(p, c);
      const std::string pair = std::string(kKind[p].prefix) + " to " + kKind[c].prefix;

      // Add a child linked to nothing under a parent that holds nothing.
      const nd ap = empty_parent(p), ac = unlinked(c);
      cases.push_back({"add " + pair, 'a', {ap.name(), ac.name()}, r.add, {},
                       only_if(r.add, arc(ap, ac)), nullptr, add_out(ap, ac)});

      // Same parent: the held child is replaced by one linked to nothing ...
      const nd hp = holder(p), hc = held(p, c), uc = unlinked(c);
      // The held child is replaced by record 1 of the same kind, which is linked to nothing: obj_0
      // shape_0 becomes obj_0 shape_1.
      cases.push_back({"same parent " + pair, 'm', {hp.name(), hc.name(), hp.name(), uc.name()},
                       r.same_parent, only_if(r.same_parent, held_arc(p, c)),
                       only_if(r.same_parent, arc(hp, uc)), nullptr, modify_out(hp, hc, hp, uc)});
      // ... and a stale arc by the held child: refused with its trace.
      if (r.same_parent) {
        // The call asks to replace unlinked child 1 by held child 0. A single field already holds
        // 0, so it prints already linked. A list lacks 1, so it prints already changed.
        const char *line = single(p, c) ? "already linked ??\n" : "already changed ??\n";
        cases.push_back({"same parent, stale arc " + pair, 'm',
                         {hp.name(), uc.name(), hp.name(), hc.name()}, 0, {}, {}, nullptr,
                         modify_out(hp, uc, hp, hc) + line});
      }

      // Same child: the held child moves to a parent of each kind that holds nothing.
      for (int ni = 0; ni < k_kinds; ++ni) {
        // The destination is record 2 of kind ni, which holds nothing; for the scene it is
        // scene_0.
        const nd to = empty_parent(kind(ni));
        // moves() alone decides acceptance. When accepted, the held arc is removed and the arc to
        // the new parent is added.
        const bool ok = moves(p, to.k, c);
        cases.push_back({"same child " + pair + ", to " + kKind[to.k].prefix, 'm',
                         {hp.name(), hc.name(), to.name(), hc.name()}, ok,
                         only_if(ok, held_arc(p, c)), only_if(ok, arc(to, hc)), nullptr,
                         modify_out(hp, hc, to, hc)});
      }

      // Delete the held child.
      cases.push_back({"delete " + pair, 'd', {hp.name(), hc.name()}, r.remove,
                       only_if(r.remove, held_arc(p, c))});
    }
  return cases;
}

using KindByKind = EditCaseTest;

TEST_F(KindByKind, EveryPairFollowsTheRuleMatrix) {
  int accepted = 0;
  for (const edit_case &c : kind_cases()) {
    // Each case gets a freshly loaded kind scene.
    check(kind_scene(), c);
    accepted += c.ret;
    // The tables are freed between cases, since check loads a new scene every time.
    veld_release();
    // A fatal failure stops the loop instead of repeating across some seventeen hundred cases.
    if (HasFatalFailure()) return;
  }
  // 8 pairs accept add, 9 a same-parent move and 8 delete. The 24 same-child moves are 3 for
  // objects, 10 for textures (from every kind but lod), 9 for materials among object, shape and
  // part, and one each for shapes and animations.
  EXPECT_EQ(accepted, 8 + 9 + 24 + 8);  // add, same parent, same child, delete
}

// ---------------------------------------------------------------- indices outside their lists

// A tag-level call with arguments it accepts on the kind scene, and the list
// each index argument lies in.
struct tag_call {
  const char *what;
  int (*call)(const uint32_t *a);
  // The kind whose list each argument indexes, in argument order; veldAddLinkObj, for example, is
  // given the child's index before the parent's.
  std::vector<kind> lists;
  // Arguments the call accepts on a freshly loaded kind scene.
  std::vector<uint32_t> good;
};
// Each good argument set points at free or unlinked records, so the call succeeds;
// add_obj_child(2, 1), for example, puts obj 1 under obj 2.
const tag_call kTagCalls[] = {
    {"add_scene_obj", [](const uint32_t *a) { return add_scene_obj(a[0]); }, {k_obj}, {1}},
    {"add_obj_child", [](const uint32_t *a) { return add_obj_child(a[0], a[1]); },
     {k_obj, k_obj}, {2, 1}},
    {"add_mat_tex", [](const uint32_t *a) { return add_mat_tex(a[0], a[1]); }, {k_mat, k_tex},
     {2, 1}},
    {"veldAddLinkObj obj",
     [](const uint32_t *a) { return veldAddLinkObj(VELD_OBJ_TAG, a[0], a[1]); },
     {k_obj, k_obj}, {1, 2}},
    {"veldAddLinkObj anim",
     [](const uint32_t *a) { return veldAddLinkObj(VELD_ANIM_TAG, a[0], a[1]); }, {k_anim, k_obj},
     {1, 2}},
    {"veldAddLinkShape",
     [](const uint32_t *a) { return veldAddLinkShape(VELD_MAT_TAG, a[0], a[1]); },
     {k_mat, k_shape}, {1, 2}},
    {"veldAddLinkPart", [](const uint32_t *a) { return veldAddLinkPart(VELD_MAT_TAG, a[0], a[1]); },
     {k_mat, k_part}, {1, 2}},
    {"veldModifyLinkScene obj",
     [](const uint32_t *a) { return veldModifyLinkScene(VELD_OBJ_TAG, a[0], a[1]); },
     {k_obj, k_obj}, {1, 0}},
    {"veldModifyLinkScene light",
     [](const uint32_t *a) { return veldModifyLinkScene(VELD_LIGHT_TAG, a[0], a[1]); },
     {k_light, k_light}, {1, 0}},
    {"veldModifyLinkObj obj",
     [](const uint32_t *a) { return veldModifyLinkObj(VELD_OBJ_TAG, a[0], a[1], a[2]); },
     {k_obj, k_obj, k_obj}, {1, 3, 0}},
    {"veldModifyLinkObj shape",
     [](const uint32_t *a) { return veldModifyLinkObj(VELD_SHAPE_TAG, a[0], a[1], a[2]); },
     {k_shape, k_shape, k_obj}, {1, 0, 0}},
    {"veldModifyLinkShape",
     [](const uint32_t *a) { return veldModifyLinkShape(VELD_MAT_TAG, a[0], a[1]); },
     {k_mat, k_shape}, {1, 0}},
    {"veldModifyLinkPart",
     [](const uint32_t *a) { return veldModifyLinkPart(VELD_MAT_TAG, a[0], a[1], a[2]); },
     {k_mat, k_mat, k_part}, {1, 0, 0}},
    {"veldModifyLinkMat",
     [](const uint32_t *a) { return veldModifyLinkMat(VELD_TEX_TAG, a[0], a[1], a[2]); },
     {k_tex, k_tex, k_mat}, {1, 0, 0}},
    {"veldModifyLinkSceneP",
     [](const uint32_t *a) { return veldModifyLinkSceneP(VELD_OBJ_TAG, a[0], VELD_OBJ_TAG, a[1]); },
     {k_obj, k_obj}, {3, 0}},
    {"veldModifyLinkObjP from an object",
     [](const uint32_t *a) {
       return veldModifyLinkObjP(VELD_OBJ_TAG, a[0], a[1], VELD_OBJ_TAG, a[2]);
     },
     {k_obj, k_obj, k_obj}, {3, 2, 0}},
    {"veldModifyLinkObjP from the scene",
     [](const uint32_t *a) {
       // The scene's only index is 0, so that argument is already out of range at 1.
       return veldModifyLinkObjP(VELD_OBJ_TAG, a[0], a[1], VELD_SCENE_TAG, a[2]);
     },
     {k_obj, k_obj, k_scene}, {0, 2, 0}},
    {"veldModifyLinkObjP material",
     [](const uint32_t *a) {
       return veldModifyLinkObjP(VELD_MAT_TAG, a[0], a[1], VELD_PART_TAG, a[2]);
     },
     {k_mat, k_obj, k_part}, {0, 2, 0}},
    {"veldModifyLinkShapeP",
     [](const uint32_t *a) {
       return veldModifyLinkShapeP(VELD_MAT_TAG, a[0], a[1], VELD_OBJ_TAG, a[2]);
     },
     {k_mat, k_shape, k_obj}, {0, 2, 0}},
    {"veldModifyLinkPartP",
     [](const uint32_t *a) {
       return veldModifyLinkPartP(VELD_MAT_TAG, a[0], a[1], VELD_SHAPE_TAG, a[2]);
     },
     {k_mat, k_part, k_shape}, {0, 2, 0}},
    {"veldModifyLinkMatP from a material",
     [](const uint32_t *a) {
       return veldModifyLinkMatP(VELD_TEX_TAG, a[0], a[1], VELD_MAT_TAG, a[2]);
     },
     {k_tex, k_mat, k_mat}, {0, 2, 0}},
    {"veldModifyLinkMatP from an object",
     [](const uint32_t *a) {
       return veldModifyLinkMatP(VELD_TEX_TAG, a[0], a[1], VELD_OBJ_TAG, a[2]);
     },
     {k_tex, k_mat, k_obj}, {1, 2, 0}},
    {"delete_scene_obj", [](const uint32_t *a) { return delete_scene_obj(a[0]); }, {k_obj}, {0}},
    {"delete_obj_child", [](const uint32_t *a) { return delete_obj_child(a[0], a[1]); },
     {k_obj, k_obj}, {0, 3}},
    {"delete_obj_shape", [](const uint32_t *a) { return delete_obj_shape(a[0]); }, {k_obj}, {0}},
    {"delete_obj_mat", [](const uint32_t *a) { return delete_obj_mat(a[0]); }, {k_obj}, {0}},
    {"delete_obj_anim", [](const uint32_t *a) { return delete_obj_anim(a[0]); }, {k_obj}, {0}},
    {"delete_shape_mat", [](const uint32_t *a) { return delete_shape_mat(a[0]); }, {k_shape}, {0}},
    {"delete_part_mat", [](const uint32_t *a) { return delete_part_mat(a[0]); }, {k_part}, {0}},
    {"delete_mat_tex", [](const uint32_t *a) { return delete_mat_tex(a[0], a[1]); },
     {k_mat, k_tex}, {0, 0}},
    {"veldDeleteLinkScene",
     [](const uint32_t *a) { return veldDeleteLinkScene(VELD_OBJ_TAG, a[0]); }, {k_obj}, {0}},
    {"veldDeleteLinkObj obj",
     [](const uint32_t *a) { return veldDeleteLinkObj(a[0], VELD_OBJ_TAG, a[1]); },
     {k_obj, k_obj}, {0, 3}},
    {"veldDeleteLinkObj mat",
     [](const uint32_t *a) { return veldDeleteLinkObj(a[0], VELD_MAT_TAG, a[1]); },
     {k_obj, k_mat}, {0, 0}},
    {"veldDeleteLinkShape",
     [](const uint32_t *a) { return veldDeleteLinkShape(a[0], VELD_MAT_TAG, a[1]); },
     {k_shape, k_mat}, {0, 0}},
    {"veldDeleteLinkPart",
     [](const uint32_t *a) { return veldDeleteLinkPart(a[0], VELD_MAT_TAG, a[1]); },
     {k_part, k_mat}, {0, 0}},
    {"veldDeleteLinkMat",
     [](const uint32_t *a) { return veldDeleteLinkMat(a[0], VELD_TEX_TAG, a[1]); },
     {k_mat, k_tex}, {0, 0}},
};

// Each index argument in turn set past its list (or to a value no list
// reaches): the call returns 0 and the tables stay byte-identical; with the
// arguments in range it is accepted.
TEST_F(KindByKind, TagLevelCallsRefuseIndicesOutsideTheirLists) {
  // The list lengths of the kind scene, in this file's enum order; lod has none.
  const uint32_t kCount[k_kinds] = {1, 4, 3, 3, 3, 3, 3, 3, 3, 3, 0};
  for (const tag_call &t : kTagCalls) {
    SCOPED_TRACE(t.what);
    load(kind_scene());
    const fx::bytes before = serialise();
    for (size_t i = 0; i < t.good.size(); ++i)
      for (uint32_t bad : {kCount[t.lists[i]], kCount[t.lists[i]] + 1, 0x80000000u, 0xffffffffu}) {
        std::vector<uint32_t> a = t.good;
        a[i] = bad;
        EXPECT_EQ(t.call(a.data()), 0) << "argument " << i << " = " << bad;
        // A refused call must not half-apply: the tables stay byte-identical after every bad call.
        ASSERT_EQ(serialise(), before) << "argument " << i << " = " << bad;
      }
    // With all arguments good, the same call succeeds and changes the tables, which shows each
    // refusal came from the bad index alone.
    EXPECT_EQ(t.call(t.good.data()), 1);
    EXPECT_NE(serialise(), before);
    veld_release();
  }
}

// ---------------------------------------------------------------- limits

using Limits = EditTest;

TEST_F(Limits, AnObjectTakesAtMost32Children) {
  fx::file f;
  // 35 objects: obj 0 with children 1 to 32, its limit, and free objects 33 and 34.
  std::vector<fx::obj> o(35);
  for (int32_t i = 1; i <= 32; ++i) {
    o[0].child_link.push_back(i);
    o[size_t(i)].parent_link = 0;
  }
  f.obj = fx::list_of(o);
  load(f);
  // A 33rd child is refused.
  EXPECT_EQ(veld_add_link("obj_0", "obj_33"), 0);
  // Moving obj_33 under obj_0 hits the same limit.
  EXPECT_EQ(veld_modify_link("obj_34", "obj_33", "obj_0", "obj_33"), 0);
  // Deleting child 7 frees a slot.
  EXPECT_EQ(veld_delete_link("obj_0", "obj_7"), 1);
  EXPECT_EQ(veld_add_link("obj_0", "obj_33"), 1);
  EXPECT_EQ(obj[0].h.child_num, 32u);
  EXPECT_EQ(obj[0].child_link[31], 33);
  // Child 7 sat at position 6. After its removal, 8 moved down into that position, and 33 was
  // appended at position 31.
  EXPECT_EQ(obj[0].child_link[6], 8);  // later entries moved down, order kept
}

// The scene's object list has no limit.
TEST_F(Limits, TheSceneTakesAnyNumberOfObjects) {
  fx::file f;
  f.obj = fx::list_of(std::vector<fx::obj>(40));
  load(f);
  for (int i = 0; i < 40; ++i)
    ASSERT_EQ(veld_add_link("scene_0", ("obj_" + std::to_string(i)).c_str()), 1) << i;
  // The scene lists 40 objects, more than the 32 an object may hold.
  EXPECT_EQ(sh.obj_num, 40u);
  EXPECT_EQ(scene_obj_link_index[39], 39);
}

// ---------------------------------------------------------------- sizes

using Sizes = EditTest;

// Each array entry added or removed moves every size that covers it by 4.
TEST_F(Sizes, ArrayEntriesMoveEveryCoveringSizeBy4) {
  load(matrix_scene());
  const file_header h = fh;
  const scene_header s = sh;
  // The sizes that cover obj 2 and mat 0, taken before any edit.
  const uint32_t obj2 = obj[2].h.obj_size, objlist = objlh.list_size, t2 = objlh.size_table[2];
  const uint32_t mat0 = mat[0].h.mat_size, matlist = matlh.list_size, m0 = matlh.size_table[0];

  // One child entry is 4 bytes; it grows obj 2's record, its size table entry, the object list and
  // the file.
  ASSERT_EQ(add_obj_child(2, 3), 1);
  EXPECT_EQ(fh.file_size, h.file_size + 4);
  EXPECT_EQ(fh.obj_list_size, h.obj_list_size + 4);
  EXPECT_EQ(objlh.list_size, objlist + 4);
  EXPECT_EQ(objlh.size_table[2], t2 + 4);
  EXPECT_EQ(obj[2].h.obj_size, obj2 + 4);
  EXPECT_EQ(obj[2].h.child_num, 1u);
  EXPECT_EQ(obj[3].h.parent_link, 2);
  // Deleting restores every size, and obj 3's parent link returns to -1.
  ASSERT_EQ(delete_obj_child(2, 3), 1);
  EXPECT_EQ(fh.file_size, h.file_size);
  EXPECT_EQ(fh.obj_list_size, h.obj_list_size);
  EXPECT_EQ(objlh.list_size, objlist);
  EXPECT_EQ(objlh.size_table[2], t2);
  EXPECT_EQ(obj[2].h.obj_size, obj2);
  EXPECT_EQ(obj[3].h.parent_link, -1);

  // The same holds for a texture entry in mat 0.
  ASSERT_EQ(add_mat_tex(0, 3), 1);
  EXPECT_EQ(fh.file_size, h.file_size + 4);
  EXPECT_EQ(fh.mat_list_size, h.mat_list_size + 4);
  EXPECT_EQ(matlh.list_size, matlist + 4);
  EXPECT_EQ(matlh.size_table[0], m0 + 4);
  EXPECT_EQ(mat[0].h.mat_size, mat0 + 4);
  EXPECT_EQ(mat[0].h.tex_num, 2u);
  ASSERT_EQ(delete_mat_tex(0, 3), 1);
  EXPECT_EQ(mat[0].h.mat_size, mat0);
  EXPECT_EQ(fh.file_size, h.file_size);

  // A scene object entry grows the scene record and the scene list instead.
  ASSERT_EQ(add_scene_obj(3), 1);
  EXPECT_EQ(fh.file_size, h.file_size + 4);
  EXPECT_EQ(fh.scene_list_size, h.scene_list_size + 4);
  EXPECT_EQ(sh.scene_size, s.scene_size + 4);
  // There were two scene objects before and three after.
  EXPECT_EQ(sh.obj_num, 3u);
  ASSERT_EQ(delete_scene_obj(3), 1);
  EXPECT_EQ(sh.scene_size, s.scene_size);
  EXPECT_EQ(fh.file_size, h.file_size);
  EXPECT_EQ(sh.obj_num, 2u);

  // Single fields and in-place replacements change no size.
  ASSERT_EQ(veld_modify_link("mat_0", "tex_0", "mat_0", "tex_3"), 1);
  ASSERT_EQ(veld_modify_link("obj_0", "shape_0", "obj_2", "shape_0"), 1);
  // Every header field is back to its value from before the edits.
  EXPECT_EQ(0, std::memcmp(&fh, &h, sizeof h));
}

// A failed allocation is reported and changes nothing.
TEST_F(Sizes, FailedAllocationIsRefused) {
  load(matrix_scene());
  const fx::bytes before = serialise();
  // From here every table allocation fails, and each edit below needs a new or larger block.
  const veld_alloc_fn old = linkedit_set_allocator([](size_t) -> void * { return nullptr; });
  EXPECT_EQ(veld_add_link("obj_2", "obj_3"), 0);
  EXPECT_EQ(veld_add_link("scene_0", "obj_3"), 0);
  EXPECT_EQ(veld_add_link("mat_0", "tex_3"), 0);
  EXPECT_EQ(veld_modify_link("obj_0", "obj_1", "obj_2", "obj_1"), 0);
  EXPECT_EQ(veld_modify_link("mat_0", "tex_0", "mat_2", "tex_0"), 0);
  EXPECT_EQ(addVeldNode(VELD_NAME_TAG), -1);
  EXPECT_EQ(set_node_name("a longer name", 0), 0);  // the record keeps its name index
  // No new record can be made, so -1 comes back.
  EXPECT_EQ(set_node_name("x", -1), -1);
  linkedit_set_allocator(old);
  // None of the failed edits left a trace in the tables.
  EXPECT_EQ(serialise(), before);
  const std::string err = take_err();
  EXPECT_NE(err.find("Memory allocation error."), std::string::npos) << err;
  // With memory again the same edit goes through.
  EXPECT_EQ(veld_add_link("obj_2", "obj_3"), 1);
}

// ---------------------------------------------------------------- trace

using Trace = EditTest;

TEST_F(Trace, EntryPointsPrintTheNodesTheyWorkOn) {
  load(matrix_scene());
  // The add trace gives the names as passed, how each node parses, then each node's tag and index.
  veld_add_link("obj_2", "shape_2");
  EXPECT_EQ(take_out(),
            "parent = obj_2, child = shape_2\n"
            "obj \n2\nshape \n2\n"
            " parent = 0x00020100, 2\n"
            " child  = 0x00030100, 2\n");
  // A light swap in the scene is accepted, and its trace lists all four nodes.
  veld_modify_link("scene_0", "light_0", "scene_0", "light_1");
  EXPECT_EQ(take_out(),
            "old parent = scene_0, old child = light_0\n"
            "new parent = scene_0, new child = light_1\n"
            "scene \n0\nlight \n0\nscene \n0\nlight \n1\n"
            "old parent = 0x00010000, 0\n"
            "old child  = 0x000f0100, 0\n"
            "new parent = 0x00010000, 0\n"
            "new child  = 0x000f0100, 1\n");
}

TEST_F(Trace, QuietModePrintsNothing) {
  load(matrix_scene());
  // Quiet mode silences the trace whether an edit is accepted or refused.
  veld_set_output_mode(veld_output::quiet);
  EXPECT_EQ(veld_add_link("obj_1", "shape_2"), 1);
  // Refused, because after the add obj_1 already holds shape_2.
  EXPECT_EQ(veld_modify_link("obj_1", "shape_1", "obj_1", "shape_2"), 0);
  EXPECT_EQ(take_out(), "");
}

}  // namespace
