// Graph nodes of the editor. A node is named after its record: a kind prefix,
// an underscore and the record's index (obj_3); the name is the only tie
// between a node and the scene tables.
#pragma once
#include <X11/Intrinsic.h>

#include <cstdint>

#include "VkGraph.h"

class VeldVkNode : public VkNode {
 public:
  VeldVkNode(const char *name, const char *label);
  ~VeldVkNode() override;

  // Shows the texture picture instead of the label on texture nodes while
  // the "Display Texture Image" switch is on.
  void build(Widget parent) override;

  uint32_t tag() const;   // record tag of the node's kind, 0 for none
  long nd_index() const;  // record index, -1 without an underscore

  void rmChild(VkNode *child) { removeChild(child); }
  void rmParent(VkNode *parent) { removeParent(parent); }

  Pixmap pixmap = 0;  // texture picture, made once and kept for the node's life
};

// The node behind a node widget (its XmNuserData), or null.
VkNode *nodeOfWidget(Widget w);
