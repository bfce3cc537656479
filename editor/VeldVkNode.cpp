#include "VeldVkNode.h"

#include <Xm/Xm.h>

#include <cstdio>
#include <cstring>

#include "GraphWindow.h"
#include "linkedit.h"

VeldVkNode::VeldVkNode(const char *name, const char *label) : VkNode(name, label) {}

VeldVkNode::~VeldVkNode() = default;

uint32_t VeldVkNode::tag() const { return tagofnd(name()); }
long VeldVkNode::nd_index() const { return indexofnd(name()); }

void VeldVkNode::build(Widget parent) {
  VkNode::build(parent);
  if (!std::strstr(name(), "tex_")) return;
  std::printf("Here is in build();\n%s\n", name());
  std::fflush(stdout);
  if (!GraphWindow::_displayTexImg) return;
  // The texture picture itself comes with the texture display; until then a
  // node shows the picture it already has, if any.
  if (pixmap && baseWidget()) XtVaSetValues(baseWidget(), XmNlabelPixmap, pixmap, nullptr);
}

VkNode *nodeOfWidget(Widget w) {
  if (!w) return nullptr;
  XtPointer data = nullptr;
  XtVaGetValues(w, XmNuserData, &data, nullptr);
  return static_cast<VkNode *>(data);
}
