// Link editing and record naming on the scene tables.
#include "linkedit.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "veld.h"
#include "veld_out.h"

namespace {

constexpr int32_t kNone = -1;
constexpr uint32_t kBadIndex = UINT32_MAX;  // never a position in a list
constexpr uint32_t kMaxChildren = 32, kMaxTextures = 3;
constexpr uint32_t kNameHeader = 16;
constexpr size_t kMaxNameChars = 400;  // the packing buffer holds 100 words

veld_alloc_fn alloc_fn = std::malloc;

template <class... A>
void trace(const char *f, A... a) {
  if (vout::mode == veld_output::quiet) return;
  const vout::arg v[] = {vout::arg(a)..., vout::arg(0)};
  vout::format(f, v, sizeof...(A));
  vout::flush();
}

void no_memory() { vout::err("Memory allocation error. (link table)\n"); }

// A block of n elements from the table allocator, or null after reporting.
template <class T>
T *alloc_elems(size_t n) {
  T *p = static_cast<T *>(alloc_fn(n * sizeof(T)));
  if (!p) no_memory();
  return p;
}

// Appends v, moving the array into a block of exactly the new length.
template <class T>
bool append(veld_array<T> &a, T v) {
  T *q = alloc_elems<T>(size_t(a.size()) + 1);
  if (!q) return false;
  if (a.size()) std::memcpy(q, a.data(), a.size() * sizeof(T));
  q[a.size()] = v;
  a.adopt(q, a.size() + 1);
  return true;
}

// Position of v in a, or -1.
long find(const veld_array<int32_t> &a, uint32_t v) {
  for (uint32_t i = 0; i < a.size(); ++i)
    if (uint32_t(a[i]) == v) return i;
  return -1;
}
bool contains(const veld_array<int32_t> &a, uint32_t v) { return find(a, v) >= 0; }

// ---------------------------------------------------------------- index checks

bool scene_ok() { return sh.scene_tag == VELD_SCENE_TAG; }
bool obj_ok(uint32_t i) { return i < obj.size(); }
// An object whose size fields can be kept (its size-table entry exists).
bool obj_sized(uint32_t i) { return obj_ok(i) && i < objlh.size_table.size(); }
bool mat_sized(uint32_t i) { return i < mat.size() && i < matlh.size_table.size(); }

// Whether i is a position in the list of records of tag.
bool valid(uint32_t tag, uint32_t i) {
  switch (tag) {
    case VELD_SCENE_TAG: return i == 0 && scene_ok();
    case VELD_OBJ_TAG: return i < obj.size();
    case VELD_SHAPE_TAG: return i < shape.size();
    case VELD_PART_TAG: return i < part.size();
    case VELD_MAT_TAG: return i < mat.size();
    case VELD_TEX_TAG: return i < tex.size();
    case VELD_ANIM_TAG: return i < animg.size();
    case VELD_CAM_TAG: return i < cam.size();
    case VELD_LIGHT_TAG: return i < light.size();
    case VELD_ENV_TAG: return i < env.size();
    default: return false;
  }
}

// ---------------------------------------------------------------- size bookkeeping
// d is +4 or -4 (bytes of one array entry); unsigned sums wrap as intended.

void resize_scene(int32_t d) {
  fh.file_size += uint32_t(d);
  fh.scene_list_size += uint32_t(d);
  sh.scene_size += uint32_t(d);
}
// A record of a framed list: its own size, its size-table entry, the list's
// size and the list's size in the file header.
void resize_record(uint32_t &header_list_size, list_header &lh, uint32_t i, uint32_t &rec_size,
                   int32_t d) {
  fh.file_size += uint32_t(d);
  header_list_size += uint32_t(d);
  lh.list_size += uint32_t(d);
  lh.size_table[i] += uint32_t(d);
  rec_size += uint32_t(d);
}
void resize_obj(uint32_t p, int32_t d) {
  resize_record(fh.obj_list_size, objlh, p, obj[p].h.obj_size, d);
}
void resize_mat(uint32_t m, int32_t d) {
  resize_record(fh.mat_list_size, matlh, m, mat[m].h.mat_size, d);
}

// ---------------------------------------------------------------- single fields

// The parent and child kinds between which a parent holds one child only,
// because the link is a single field: the field of parent record p, and the
// value that means no link.
struct single_link_pair {
  uint32_t parent_tag, child_tag;
  int32_t &(*field)(uint32_t p);
  int32_t none;
};
const single_link_pair singleLinkPairs[] = {
    {VELD_OBJ_TAG, VELD_SHAPE_TAG, [](uint32_t p) -> int32_t & { return obj[p].h.shape_link; },
     kNone},
    {VELD_OBJ_TAG, VELD_MAT_TAG, [](uint32_t p) -> int32_t & { return obj[p].h.mat_link; }, kNone},
    {VELD_OBJ_TAG, VELD_ANIM_TAG, [](uint32_t p) -> int32_t & { return obj[p].h.anim_link; },
     kNone},
    {VELD_SHAPE_TAG, VELD_MAT_TAG, [](uint32_t p) -> int32_t & { return shape[p].h.mat_link; },
     kNone},
    {VELD_PART_TAG, VELD_MAT_TAG, [](uint32_t p) -> int32_t & { return part[p].h.mat; },
     VELD_PART_NO_MAT},
};

const single_link_pair *single_pair(uint32_t parent_tag, uint32_t child_tag) {
  for (const single_link_pair &s : singleLinkPairs)
    if (s.parent_tag == parent_tag && s.child_tag == child_tag) return &s;
  return nullptr;
}

// The single link field of a parent record for a child kind, with its none
// value; null when the pair is not a single-link pair or p is outside its list.
struct field_ref {
  int32_t *field = nullptr;
  int32_t none = kNone;
};
field_ref single_field(uint32_t parent_tag, uint32_t p, uint32_t child_tag) {
  const single_link_pair *s = single_pair(parent_tag, child_tag);
  if (!s || !valid(parent_tag, p)) return {};
  return {&s->field(p), s->none};
}

// Adds c in an empty single field.
int add_single(uint32_t parent_tag, uint32_t p, uint32_t child_tag, uint32_t c) {
  const field_ref f = single_field(parent_tag, p, child_tag);
  if (!f.field || !valid(child_tag, c) || *f.field != f.none) return 0;
  *f.field = int32_t(c);
  return 1;
}

// Points a single field at new_c instead.
int modify_single(uint32_t parent_tag, uint32_t p, uint32_t child_tag, uint32_t new_c) {
  const field_ref f = single_field(parent_tag, p, child_tag);
  if (!f.field || !valid(child_tag, new_c)) return 0;
  if (*f.field == int32_t(new_c)) {
    trace("already linked ??\n");
    return 0;
  }
  *f.field = int32_t(new_c);
  return 1;
}

// Moves c from old parent's single field to new parent's. The old parent's
// field is cleared only when it still holds c: when it holds another record
// (the arc was stale), that link is left alone.
int move_single(uint32_t new_tag, uint32_t new_p, uint32_t child_tag, uint32_t c,
                uint32_t old_tag, uint32_t old_p) {
  const field_ref to = single_field(new_tag, new_p, child_tag);
  const field_ref from = single_field(old_tag, old_p, child_tag);
  if (!to.field || !from.field || to.field == from.field || !valid(child_tag, c)) return 0;
  *to.field = int32_t(c);
  if (*from.field == int32_t(c)) *from.field = from.none;
  return 1;
}

// Deletes the link to c in a single field: refused when the field holds
// another record.
int delete_single(uint32_t parent_tag, uint32_t p, uint32_t child_tag, uint32_t c) {
  const field_ref f = single_field(parent_tag, p, child_tag);
  if (!f.field || !valid(child_tag, c)) return 0;
  if (*f.field != f.none && *f.field != int32_t(c)) return 0;
  *f.field = f.none;
  return 1;
}

// ---------------------------------------------------------------- node names

struct node {
  const char *name;
  uint32_t tag;
  long raw;        // the index as written in the name
  uint32_t index;  // the same, or kBadIndex when it cannot be a position
};

node parse_node(const char *name) {
  if (!name) name = "";
  node n{name, tagofnd(name), indexofnd(name), kBadIndex};
  if (n.raw >= 0 && n.raw < long(kBadIndex)) n.index = uint32_t(n.raw);
  return n;
}

// Two nodes that stand for the same record are the same node; nodes without
// a record are compared by name.
bool same_node(const node &a, const node &b) {
  if (a.tag == 0 || b.tag == 0) return std::strcmp(a.name, b.name) == 0;
  return a.tag == b.tag && a.raw == b.raw;
}

}  // namespace

veld_alloc_fn linkedit_set_allocator(veld_alloc_fn fn) {
  const veld_alloc_fn old = alloc_fn;
  alloc_fn = fn ? fn : std::malloc;
  return old;
}

uint32_t tagofnd(const char *name) {
  if (!name) name = "";
  const char *us = std::strchr(name, '_');
  const size_t n = us ? size_t(us - name) : std::strlen(name);
  trace("%s \n", std::string_view(name, n));
  if (!us) return 0;
  static const struct {
    const char *prefix;
    uint32_t tag;
  } kKinds[] = {{"scene", VELD_SCENE_TAG}, {"obj", VELD_OBJ_TAG},     {"shape", VELD_SHAPE_TAG},
                {"mat", VELD_MAT_TAG},     {"tex", VELD_TEX_TAG},     {"anim", VELD_ANIM_TAG},
                {"part", VELD_PART_TAG},   {"cam", VELD_CAM_TAG},     {"env", VELD_ENV_TAG},
                {"light", VELD_LIGHT_TAG}};
  for (const auto &k : kKinds)
    if (std::strlen(k.prefix) == n && std::strncmp(name, k.prefix, n) == 0) return k.tag;
  return 0;
}

long indexofnd(const char *name) {
  if (!name) name = "";
  const char *us = std::strchr(name, '_');
  if (!us) {
    trace("\n");
    return -1;
  }
  const char *s = us + 1;
  trace("%s\n", s);
  // As atol, but saturating: an index too large for a long must not wrap
  // round to a small valid position.
  while (*s == ' ' || (*s >= '\t' && *s <= '\r')) ++s;
  const bool neg = *s == '-';
  if (*s == '-' || *s == '+') ++s;
  unsigned long v = 0;
  const unsigned long limit = neg ? 0UL - (unsigned long)LONG_MIN : (unsigned long)LONG_MAX;
  for (; *s >= '0' && *s <= '9'; ++s) {
    const unsigned d = unsigned(*s - '0');
    v = v > (limit - d) / 10 ? limit : v * 10 + d;
  }
  return neg ? (v == 0 ? 0 : -long(v - 1) - 1) : long(v);
}

int isOnly1child(uint32_t parent_tag, uint32_t child_tag) {
  return single_pair(parent_tag, child_tag) ? 1 : 0;
}

// ---------------------------------------------------------------- array links

int add_scene_obj(uint32_t c) {
  if (!scene_ok() || !obj_ok(c) || contains(scene_obj_link_index, c)) return 0;
  if (!append(scene_obj_link_index, int32_t(c))) return 0;
  sh.obj_num += 1;
  resize_scene(4);
  return 1;
}

int add_obj_child(uint32_t p, uint32_t c) {
  if (!obj_sized(p) || !obj_ok(c)) return 0;
  if (p == c) return 0;  // an object under itself would be a loop of one
  if (contains(obj[p].child_link, c) || contains(obj[c].child_link, p)) return 0;
  if (obj[p].h.child_num >= kMaxChildren) return 0;
  if (!append(obj[p].child_link, int32_t(c))) return 0;
  obj[p].h.child_num += 1;
  obj[c].h.parent_link = int32_t(p);
  resize_obj(p, 4);
  return 1;
}

int add_mat_tex(uint32_t m, uint32_t t) {
  if (!mat_sized(m) || !valid(VELD_TEX_TAG, t)) return 0;
  if (contains(mat[m].tex_index, t) || mat[m].h.tex_num >= kMaxTextures) return 0;
  if (!append(mat[m].tex_index, int32_t(t))) return 0;
  mat[m].h.tex_num += 1;
  resize_mat(m, 4);
  return 1;
}

int delete_scene_obj(uint32_t c) {
  if (!scene_ok() || !obj_ok(c)) return 0;
  const long at = find(scene_obj_link_index, c);
  if (at >= 0) {
    scene_obj_link_index.erase(uint32_t(at));
    sh.obj_num -= 1;
    resize_scene(-4);
  }
  return 1;
}

int delete_obj_child(uint32_t p, uint32_t c) {
  if (!obj_sized(p) || !obj_ok(c)) return 0;
  const long at = find(obj[p].child_link, c);
  if (at >= 0) {
    obj[p].child_link.erase(uint32_t(at));
    obj[p].h.child_num -= 1;
    resize_obj(p, -4);
    obj[c].h.parent_link = kNone;
  }
  return 1;
}

int delete_mat_tex(uint32_t m, uint32_t t) {
  if (!mat_sized(m) || !valid(VELD_TEX_TAG, t)) return 0;
  const long at = find(mat[m].tex_index, t);
  if (at >= 0) {
    mat[m].tex_index.erase(uint32_t(at));
    mat[m].h.tex_num -= 1;
    resize_mat(m, -4);
  }
  return 1;
}

// Single fields cleared unconditionally (p checked).
static int clear_field(uint32_t parent_tag, uint32_t p, uint32_t child_tag) {
  const field_ref f = single_field(parent_tag, p, child_tag);
  if (!f.field) return 0;
  *f.field = f.none;
  return 1;
}
int delete_obj_shape(uint32_t p) { return clear_field(VELD_OBJ_TAG, p, VELD_SHAPE_TAG); }
int delete_obj_mat(uint32_t p) { return clear_field(VELD_OBJ_TAG, p, VELD_MAT_TAG); }
int delete_obj_anim(uint32_t p) { return clear_field(VELD_OBJ_TAG, p, VELD_ANIM_TAG); }
int delete_shape_mat(uint32_t p) { return clear_field(VELD_SHAPE_TAG, p, VELD_MAT_TAG); }
int delete_part_mat(uint32_t p) { return clear_field(VELD_PART_TAG, p, VELD_MAT_TAG); }

// ---------------------------------------------------------------- add

int veldAddLinkObj(uint32_t child_tag, uint32_t c, uint32_t p) {
  if (!obj_ok(p)) return 0;
  if (child_tag == VELD_OBJ_TAG)
    return obj_ok(c) && obj[c].h.parent_link == kNone ? add_obj_child(p, c) : 0;
  return add_single(VELD_OBJ_TAG, p, child_tag, c);
}

int veldAddLinkShape(uint32_t child_tag, uint32_t c, uint32_t p) {
  return add_single(VELD_SHAPE_TAG, p, child_tag, c);
}

int veldAddLinkPart(uint32_t child_tag, uint32_t c, uint32_t p) {
  return add_single(VELD_PART_TAG, p, child_tag, c);
}

// ---------------------------------------------------------------- same parent

// Puts new_c in old_c's place in a link array.
static int replace_entry(veld_array<int32_t> &a, uint32_t new_c, uint32_t old_c,
                         bool refuse_linked) {
  const long at = find(a, old_c);
  if (at < 0) {
    trace("already changed ??\n");
    return 0;
  }
  if (refuse_linked && contains(a, new_c)) {
    trace("already linked ??\n");
    return 0;
  }
  a[uint32_t(at)] = int32_t(new_c);
  return 1;
}

int veldModifyLinkScene(uint32_t child_tag, uint32_t new_c, uint32_t old_c) {
  if (!scene_ok() || !valid(child_tag, new_c) || !valid(child_tag, old_c)) return 0;
  if (child_tag == VELD_OBJ_TAG) return replace_entry(scene_obj_link_index, new_c, old_c, true);
  if (child_tag == VELD_LIGHT_TAG)
    return replace_entry(scene_light_link_index, new_c, old_c, false);
  return 0;
}

int veldModifyLinkObj(uint32_t child_tag, uint32_t new_c, uint32_t old_c, uint32_t p) {
  if (!obj_ok(p) || !valid(child_tag, new_c) || !valid(child_tag, old_c)) return 0;
  if (child_tag != VELD_OBJ_TAG) return modify_single(VELD_OBJ_TAG, p, child_tag, new_c);
  if (new_c == p) return 0;  // an object under itself would be a loop of one
  if (!replace_entry(obj[p].child_link, new_c, old_c, false)) return 0;
  obj[new_c].h.parent_link = int32_t(p);
  obj[old_c].h.parent_link = kNone;
  return 1;
}

int veldModifyLinkShape(uint32_t child_tag, uint32_t new_c, uint32_t p) {
  return modify_single(VELD_SHAPE_TAG, p, child_tag, new_c);
}

int veldModifyLinkPart(uint32_t child_tag, uint32_t new_c, uint32_t old_c, uint32_t p) {
  if (!valid(child_tag, old_c)) return 0;
  return modify_single(VELD_PART_TAG, p, child_tag, new_c);
}

int veldModifyLinkMat(uint32_t child_tag, uint32_t new_c, uint32_t old_c, uint32_t p) {
  if (child_tag != VELD_TEX_TAG || !valid(VELD_MAT_TAG, p) || !valid(child_tag, new_c) ||
      !valid(child_tag, old_c))
    return 0;
  return replace_entry(mat[p].tex_index, new_c, old_c, false);
}

// ---------------------------------------------------------------- new parent

int veldModifyLinkSceneP(uint32_t child_tag, uint32_t c, uint32_t old_parent_tag, uint32_t old_p) {
  if (child_tag != VELD_OBJ_TAG || old_parent_tag != VELD_OBJ_TAG || !obj_sized(old_p))
    return 0;
  if (!add_scene_obj(c)) return 0;
  delete_obj_child(old_p, c);
  return 1;
}

int veldModifyLinkObjP(uint32_t child_tag, uint32_t c, uint32_t new_p, uint32_t old_parent_tag,
                       uint32_t old_p) {
  if (!obj_ok(new_p)) return 0;
  if (child_tag != VELD_OBJ_TAG)
    return move_single(VELD_OBJ_TAG, new_p, child_tag, c, old_parent_tag, old_p);
  const bool from_obj = old_parent_tag == VELD_OBJ_TAG && obj_sized(old_p) && old_p != new_p;
  const bool from_scene = old_parent_tag == VELD_SCENE_TAG && valid(VELD_SCENE_TAG, old_p);
  if (!from_obj && !from_scene) return 0;
  if (!add_obj_child(new_p, c)) return 0;
  if (from_obj) delete_obj_child(old_p, c);
  else delete_scene_obj(c);
  obj[c].h.parent_link = int32_t(new_p);
  return 1;
}

int veldModifyLinkShapeP(uint32_t child_tag, uint32_t c, uint32_t new_p, uint32_t old_parent_tag,
                         uint32_t old_p) {
  return move_single(VELD_SHAPE_TAG, new_p, child_tag, c, old_parent_tag, old_p);
}

int veldModifyLinkPartP(uint32_t child_tag, uint32_t c, uint32_t new_p, uint32_t old_parent_tag,
                        uint32_t old_p) {
  return move_single(VELD_PART_TAG, new_p, child_tag, c, old_parent_tag, old_p);
}

int veldModifyLinkMatP(uint32_t child_tag, uint32_t c, uint32_t new_p, uint32_t old_parent_tag,
                       uint32_t old_p) {
  if (child_tag != VELD_TEX_TAG || !valid(old_parent_tag, old_p)) return 0;
  const bool from_mat = old_parent_tag == VELD_MAT_TAG;
  if (from_mat && (!mat_sized(old_p) || old_p == new_p)) return 0;
  if (!add_mat_tex(new_p, c)) return 0;
  if (from_mat) delete_mat_tex(old_p, c);
  return 1;
}

// ---------------------------------------------------------------- delete

int veldDeleteLinkScene(uint32_t child_tag, uint32_t c) {
  return child_tag == VELD_OBJ_TAG ? delete_scene_obj(c) : 0;
}

int veldDeleteLinkObj(uint32_t p, uint32_t child_tag, uint32_t c) {
  if (child_tag == VELD_OBJ_TAG) return delete_obj_child(p, c);
  return delete_single(VELD_OBJ_TAG, p, child_tag, c);
}

int veldDeleteLinkShape(uint32_t p, uint32_t child_tag, uint32_t c) {
  return delete_single(VELD_SHAPE_TAG, p, child_tag, c);
}

int veldDeleteLinkPart(uint32_t p, uint32_t child_tag, uint32_t c) {
  return delete_single(VELD_PART_TAG, p, child_tag, c);
}

int veldDeleteLinkMat(uint32_t p, uint32_t child_tag, uint32_t c) {
  return child_tag == VELD_TEX_TAG ? delete_mat_tex(p, c) : 0;
}

// ---------------------------------------------------------------- by node name

int veld_add_link(const char *parent, const char *child) {
  trace("parent = %s, child = %s\n", parent ? parent : "", child ? child : "");
  const node pn = parse_node(parent), cn = parse_node(child);
  trace(" parent = %0#10x, %d\n", pn.tag, pn.raw);
  trace(" child  = %0#10x, %d\n", cn.tag, cn.raw);
  if (!valid(pn.tag, pn.index) || !valid(cn.tag, cn.index)) return 0;
  const uint32_t p = pn.index, c = cn.index;
  switch (pn.tag) {
    case VELD_SCENE_TAG:
      if (cn.tag != VELD_OBJ_TAG) return 0;
      return obj[c].h.parent_link == kNone ? add_scene_obj(c) : 0;
    case VELD_OBJ_TAG: return veldAddLinkObj(cn.tag, c, p);
    case VELD_SHAPE_TAG: return veldAddLinkShape(cn.tag, c, p);
    case VELD_MAT_TAG: return cn.tag == VELD_TEX_TAG ? add_mat_tex(p, c) : 0;
    case VELD_PART_TAG: return veldAddLinkPart(cn.tag, c, p);
    default: return 0;
  }
}

int veld_modify_link(const char *old_parent, const char *old_child, const char *new_parent,
                     const char *new_child) {
  trace("old parent = %s, old child = %s\n", old_parent ? old_parent : "",
        old_child ? old_child : "");
  trace("new parent = %s, new child = %s\n", new_parent ? new_parent : "",
        new_child ? new_child : "");
  const node op = parse_node(old_parent), oc = parse_node(old_child);
  const node np = parse_node(new_parent), nc = parse_node(new_child);
  trace("old parent = %0#10x, %d\n", op.tag, op.raw);
  trace("old child  = %0#10x, %d\n", oc.tag, oc.raw);
  trace("new parent = %0#10x, %d\n", np.tag, np.raw);
  trace("new child  = %0#10x, %d\n", nc.tag, nc.raw);
  for (const node *n : {&op, &oc, &np, &nc})
    if (!valid(n->tag, n->index)) return 0;

  if (same_node(op, np)) {
    if (oc.tag != nc.tag || oc.raw == nc.raw) return 0;
    const uint32_t p = op.index, t = nc.tag;
    switch (op.tag) {
      case VELD_SCENE_TAG: return veldModifyLinkScene(t, nc.index, oc.index);
      case VELD_OBJ_TAG: return veldModifyLinkObj(t, nc.index, oc.index, p);
      case VELD_SHAPE_TAG: return veldModifyLinkShape(t, nc.index, p);
      case VELD_MAT_TAG: return veldModifyLinkMat(t, nc.index, oc.index, p);
      case VELD_PART_TAG: return veldModifyLinkPart(t, nc.index, oc.index, p);
      default: return 0;
    }
  }
  if (!same_node(oc, nc)) return 0;  // both ends moved
  const uint32_t c = nc.index, t = nc.tag;
  switch (np.tag) {
    case VELD_SCENE_TAG: return veldModifyLinkSceneP(t, c, op.tag, op.index);
    case VELD_OBJ_TAG: return veldModifyLinkObjP(t, c, np.index, op.tag, op.index);
    case VELD_SHAPE_TAG: return veldModifyLinkShapeP(t, c, np.index, op.tag, op.index);
    case VELD_PART_TAG: return veldModifyLinkPartP(t, c, np.index, op.tag, op.index);
    case VELD_MAT_TAG: return veldModifyLinkMatP(t, c, np.index, op.tag, op.index);
    default: return 0;
  }
}

int veld_delete_link(const char *parent, const char *child) {
  const node pn = parse_node(parent), cn = parse_node(child);
  if (!valid(pn.tag, pn.index) || !valid(cn.tag, cn.index)) return 0;
  const uint32_t p = pn.index;
  switch (pn.tag) {
    case VELD_SCENE_TAG: return veldDeleteLinkScene(cn.tag, cn.index);
    case VELD_OBJ_TAG: return veldDeleteLinkObj(p, cn.tag, cn.index);
    case VELD_SHAPE_TAG: return veldDeleteLinkShape(p, cn.tag, cn.index);
    case VELD_PART_TAG: return veldDeleteLinkPart(p, cn.tag, cn.index);
    case VELD_MAT_TAG: return veldDeleteLinkMat(p, cn.tag, cn.index);
    default: return 0;
  }
}

// ---------------------------------------------------------------- names

int addVeldNode(uint32_t tag) {
  if (tag != VELD_NAME_TAG) return -1;
  const bool absent = fh.name_list_size == 0;
  const size_t n = veldname.size();
  if (absent ? (n != 0 || namelh.num != 0 || !namelh.size_table.empty())
             : (namelh.num != n || namelh.size_table.size() != n))
    return -1;  // the list's counts disagree with what was loaded
  if (n >= size_t(INT32_MAX)) return -1;

  // Everything that can fail comes first, so that a failure changes nothing.
  uint32_t *sizes = alloc_elems<uint32_t>(n + 1);
  char *word = sizes ? alloc_elems<char>(4) : nullptr;
  if (!word) {
    std::free(sizes);
    return -1;
  }
  try {
    veldname.reserve(n + 1);
  } catch (const std::bad_alloc &) {
    no_memory();
    std::free(sizes);
    std::free(word);
    return -1;
  }

  if (absent) {
    // A file without names gets a name list: its 24-byte header counts too.
    namelh = {};
    namelh.list_tag = VELD_NAME_LIST_TAG;
    namelh.header_size = 24;
    namelh.list_size = 24;
    fh.file_size += 24;
    fh.name_list_size += 24;
  }
  if (n) std::memcpy(sizes, namelh.size_table.data(), n * 4);
  sizes[n] = kNameHeader + 4;
  namelh.size_table.adopt(sizes, uint32_t(n + 1));
  name_record r;
  r.h = {VELD_NAME_TAG, int32_t(n), kNameHeader, kNameHeader + 4};
  std::memset(word, 0, 4);
  r.str.adopt(word, 4);
  veldname.push_back(std::move(r));  // room reserved above
  namelh.num += 1;
  fh.file_size += 24;  // the record's 20 bytes and its size-table entry
  fh.name_list_size += 24;
  namelh.list_size += 24;
  return int(n);
}

int set_node_name(const char *name, int index) {
  // On a refusal the record keeps its name, and the index given comes back
  // when it names a record: callers store the result in the record's name
  // index.
  const int kept = index >= 0 && size_t(index) < veldname.size() ? index : -1;
  if (index != -1 && (kept == -1 || size_t(index) >= namelh.size_table.size())) return kept;
  char text[kMaxNameChars + 1];
  const size_t len = name ? strnlen(name, kMaxNameChars) : 0;
  if (len) std::memcpy(text, name, len);
  text[len] = 0;
  uint32_t packed[kMaxNameChars / 4];
  const uint32_t w = uint32_t(set_name_string(text, packed));

  // A string too short for the new name is replaced by one of w words; a
  // longer one is kept and holds the w words from its start. A new record
  // starts with one word.
  const size_t have = index == -1 ? 4 : veldname[size_t(index)].str.size();
  char *grown = nullptr;
  if (have < 4 * size_t(w)) {
    grown = alloc_elems<char>(4 * size_t(w));
    if (!grown) return kept;
  }
  if (index == -1) {
    index = addVeldNode(VELD_NAME_TAG);
    if (index < 0) {
      std::free(grown);
      return kept;
    }
  }
  name_record &r = veldname[size_t(index)];
  if (grown) r.str.adopt(grown, 4 * w);
  if (w) std::memcpy(r.str.data(), packed, 4 * size_t(w));
  r.str.resize(4 * w);  // a shorter name keeps its storage but holds w words

  // name_size counts the text, but the record occupies whole words, and the
  // lists' sizes count those words: they move by the change in words.
  const uint32_t old_words = (r.h.name_size - r.h.name_header_size + 3) / 4;
  const uint32_t delta = 4 * (w - old_words);
  fh.file_size += delta;
  fh.name_list_size += delta;
  namelh.list_size += delta;
  namelh.size_table[uint32_t(index)] += delta;
  r.h.name_size = r.h.name_header_size + 4 * w;
  return index;
}
