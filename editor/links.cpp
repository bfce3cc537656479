// Node-level link commands: the tables decide first, by the nodes' names.
#include "links.h"

#include <cstdio>

#include "GraphWindow.h"
#include "linkedit.h"
#include "veld.h"

int veldsave(const char *path) { return veldwrite(path); }

// The tables judge the nodes by their names alone, so a placeholder ("New
// Node", a plain VkNode) goes through them too: it writes the same trace and
// is refused there. A missing node counts as an empty name.
namespace {
const char *nameOf(const VkNode *n) { return n ? n->name() : nullptr; }
}  // namespace

int GraphWindow::veldAddLink(VkNode *parent, VkNode *child) {
  const int r = veld_add_link(nameOf(parent), nameOf(child));
  std::fflush(stdout);
  return r;
}

int GraphWindow::veldModifyLink(VkNode *oldParent, VkNode *oldChild, VkNode *newParent, VkNode *newChild) {
  const int r = veld_modify_link(nameOf(oldParent), nameOf(oldChild), nameOf(newParent), nameOf(newChild));
  std::fflush(stdout);
  return r;
}

int GraphWindow::veldDeleteLink(VkNode *parent, VkNode *child) {
  const int r = veld_delete_link(nameOf(parent), nameOf(child));
  std::fflush(stdout);
  return r;
}
