// Node-level link commands over the table operations of the VELD library.
#include "links.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "GraphWindow.h"
#include "veld.h"

#if __has_include("linkedit.h")
#include "linkedit.h"
#define VELD_HAVE_LINKEDIT 1
#endif

#ifdef VELD_HAVE_WRITER
int veldsave(const char *path) { return veldwrite(path); }
#else
int veldsave(const char *path) {
  std::fprintf(stderr, "veldeditor: this build cannot write %s\n", path);
  return -1;
}
#endif

#ifdef VELD_HAVE_LINKEDIT

uint32_t node_tag(const char *name) { return tagofnd(name); }
long node_index(const char *name) { return indexofnd(name); }
int node_isOnly1child(uint32_t parentTag, uint32_t childTag) { return isOnly1child(parentTag, childTag); }

#else

// Without the link-table operations every edit is refused; names still decode.
namespace {
struct Kind {
  const char *prefix;
  uint32_t tag;
};
constexpr Kind kinds[] = {{"scene", 0x00010000}, {"obj", 0x00020100},  {"shape", 0x00030100}, {"mat", 0x000a0100},
                          {"tex", 0x000b0100},   {"anim", 0x000c0100}, {"part", 0x00090100},  {"cam", 0x000e0100},
                          {"env", 0x00100100},   {"light", 0x000f0100}};
}  // namespace

uint32_t node_tag(const char *name) {
  const char *u = std::strchr(name, '_');
  const size_t n = u ? size_t(u - name) : std::strlen(name);
  std::printf("%.*s \n", int(n), name);
  for (const Kind &k : kinds)
    if (std::strlen(k.prefix) == n && std::strncmp(k.prefix, name, n) == 0) return k.tag;
  return 0;
}
long node_index(const char *name) {
  const char *u = std::strchr(name, '_');
  if (!u) return -1;
  std::printf("%s\n", u + 1);
  return std::atol(u + 1);
}
int node_isOnly1child(uint32_t, uint32_t) { return 0; }
static int veldAddLinkByTags(uint32_t, long, uint32_t, long) { return 0; }
static int veldModifyLinkByTags(uint32_t, long, uint32_t, long, uint32_t, long, uint32_t, long, bool, bool) {
  return 0;
}
static int veldDeleteLinkByTags(uint32_t, long, uint32_t, long) { return 0; }

#endif

#ifdef VELD_HAVE_LINKEDIT
namespace {
constexpr uint32_t SCENE = 0x00010000, OBJ = 0x00020100, SHAPE = 0x00030100, PART = 0x00090100,
                   MAT = 0x000a0100, TEX = 0x000b0100;

int veldAddLinkByTags(uint32_t pt, long p, uint32_t ct, long c) {
  switch (pt) {
    case SCENE:
      if (ct != OBJ || c < 0 || size_t(c) >= obj.size() || obj[c].h.parent_link != -1) return 0;
      return add_scene_obj(c);
    case OBJ: return veldAddLinkObj(ct, c, p);
    case SHAPE: return veldAddLinkShape(ct, c, p);
    case MAT: return ct == TEX ? add_mat_tex(p, c) : 0;
    case PART: return veldAddLinkPart(ct, c, p);
    default: return 0;
  }
}

int veldModifyLinkByTags(uint32_t opt, long op, uint32_t oct, long oc, uint32_t npt, long np, uint32_t nct, long nc,
                         bool sameParent, bool sameChild) {
  if (sameParent) {
    if (oct != nct || oc == nc) return 0;
    switch (npt) {
      case SCENE: return veldModifyLinkScene(nct, nc, oc);
      case OBJ: return veldModifyLinkObj(nct, nc, oc, np);
      case SHAPE: return veldModifyLinkShape(nct, nc, np);
      case MAT: return veldModifyLinkMat(nct, nc, oc, np);
      case PART: return veldModifyLinkPart(nct, nc, oc, np);
      default: return 0;
    }
  }
  if (!sameChild) return 0;
  switch (npt) {
    case SCENE: return veldModifyLinkSceneP(nct, nc, opt, op);
    case OBJ: return veldModifyLinkObjP(nct, nc, np, opt, op);
    case SHAPE: return veldModifyLinkShapeP(nct, nc, np, opt, op);
    case PART: return veldModifyLinkPartP(nct, nc, np, opt, op);
    case MAT: return veldModifyLinkMatP(nct, nc, np, opt, op);
    default: return 0;
  }
}

int veldDeleteLinkByTags(uint32_t pt, long p, uint32_t ct, long c) {
  (void)ct;
  (void)c;
  switch (pt) {
    case SCENE: return veldDeleteLinkScene(ct, c);
    case OBJ: return veldDeleteLinkObj(p, ct, c);
    case SHAPE: return veldDeleteLinkShape(p, ct, c);
    case PART: return veldDeleteLinkPart(p, ct, c);
    case MAT: return veldDeleteLinkMat(p, ct, c);
    default: return 0;
  }
}
}  // namespace
#endif

int GraphWindow::veldAddLink(VeldVkNode *parent, VeldVkNode *child) {
  if (!parent || !child) return 0;
  std::printf("parent = %s, child = %s\n", parent->name(), child->name());
  const uint32_t pt = parent->tag(), ct = child->tag();
  const long p = parent->nd_index(), c = child->nd_index();
  std::printf(" parent = %0#10x, %d\n", pt, int(p));
  std::printf(" child  = %0#10x, %d\n", ct, int(c));
  std::fflush(stdout);
  return veldAddLinkByTags(pt, p, ct, c);
}

int GraphWindow::veldModifyLink(VeldVkNode *oldParent, VeldVkNode *oldChild, VeldVkNode *newParent,
                                VeldVkNode *newChild) {
  if (!oldParent || !oldChild || !newParent || !newChild) return 0;
  std::printf("old parent = %s, old child = %s\n", oldParent->name(), oldChild->name());
  std::printf("new parent = %s, new child = %s\n", newParent->name(), newChild->name());
  const uint32_t opt = oldParent->tag(), oct = oldChild->tag(), npt = newParent->tag(), nct = newChild->tag();
  const long op = oldParent->nd_index(), oc = oldChild->nd_index(), np = newParent->nd_index(),
             nc = newChild->nd_index();
  std::printf("old parent = %0#10x, %d\n", opt, int(op));
  std::printf("old child  = %0#10x, %d\n", oct, int(oc));
  std::printf("new parent = %0#10x, %d\n", npt, int(np));
  std::printf("new child  = %0#10x, %d\n", nct, int(nc));
  std::fflush(stdout);
  return veldModifyLinkByTags(opt, op, oct, oc, npt, np, nct, nc, oldParent == newParent, oldChild == newChild);
}

int GraphWindow::veldDeleteLink(VeldVkNode *parent, VeldVkNode *child) {
  if (!parent || !child) return 0;
  const uint32_t pt = parent->tag(), ct = child->tag();
  const long p = parent->nd_index(), c = child->nd_index();
  std::fflush(stdout);
  return veldDeleteLinkByTags(pt, p, ct, c);
}
