// Node-level link commands: the tables decide first, by the nodes' names.
#include "links.h"

#include <cstdio>

#include "GraphWindow.h"
#include "linkedit.h"
#include "veld.h"

int veldsave(const char *path) { return veldwrite(path); }

int GraphWindow::veldAddLink(VeldVkNode *parent, VeldVkNode *child) {
  if (!parent || !child) return 0;  // a placeholder stands for no record
  const int r = veld_add_link(parent->name(), child->name());
  std::fflush(stdout);
  return r;
}

int GraphWindow::veldModifyLink(VeldVkNode *oldParent, VeldVkNode *oldChild, VeldVkNode *newParent,
                                VeldVkNode *newChild) {
  if (!oldParent || !oldChild || !newParent || !newChild) return 0;
  const int r = veld_modify_link(oldParent->name(), oldChild->name(), newParent->name(), newChild->name());
  std::fflush(stdout);
  return r;
}

int GraphWindow::veldDeleteLink(VeldVkNode *parent, VeldVkNode *child) {
  if (!parent || !child) return 0;
  const int r = veld_delete_link(parent->name(), child->name());
  std::fflush(stdout);
  return r;
}
