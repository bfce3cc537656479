// The graph component: VkNode objects shown as nodes of a graph widget (see
// SgGraph.h) inside a scrolled window, with arcs from parent to child nodes.
#pragma once

#include <X11/Intrinsic.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "SgGraph.h"
#include "VkComponent.h"

class VkGraph;

// A node: a name (how it is found), a label (what it shows) and its links.
// Its widget, made by build() when the node joins a graph, is a label gadget
// child of the graph widget whose XmNuserData is the VkNode*; setting its
// XmNlabelPixmap shows the picture instead of the label.
class VkNode : public VkComponent {
 public:
  VkNode(const char *name, const char *label = nullptr);
  ~VkNode() override;
  const char *className() const override { return "VkNode"; }

  const char *label() const { return _label.c_str(); }
  void setLabel(const char *label);

  int numChildren() const { return static_cast<int>(_children.size()); }
  VkNode *child(int i) const { return i >= 0 && i < numChildren() ? _children[i] : nullptr; }
  int numParents() const { return static_cast<int>(_parents.size()); }
  VkNode *parent(int i) const { return i >= 0 && i < numParents() ? _parents[i] : nullptr; }
  // Forget one link (the first occurrence); the graph widget's arc is not touched.
  void removeChild(VkNode *child);
  void removeParent(VkNode *parent);

  // Makes the node's widget under parent (the graph widget). Subclasses that
  // decorate the widget call this first.
  virtual void build(Widget parent);
  VkGraph *graph() const { return _graph; }

 private:
  friend class VkGraph;
  std::string _label;
  std::vector<VkNode *> _children, _parents;
  VkGraph *_graph = nullptr;
  unsigned long _order = 0;  // when it joined the graph
};

class VkGraph : public VkComponent {
 public:
  // The base widget is a scrolled window named `name` holding the graph widget.
  VkGraph(const char *name, Widget parent);
  ~VkGraph() override;  // deletes its nodes
  const char *className() const override { return "VkGraph"; }

  Widget graphWidget() const { return _graph; }

  // The first node added with this name, or null.
  VkNode *find(const char *name) const;
  // Adds the arc parent -> child (nodes not yet in the graph join it, hidden
  // until displayed) or a single node. The graph owns its nodes.
  void add(VkNode *parent, VkNode *child);
  void add(VkNode *node);
  int numNodes() const { return static_cast<int>(_nodes.size()); }
  VkNode *node(int i) const { return i >= 0 && i < numNodes() ? _nodes[i] : nullptr; }

  void displayAll();                       // shows every node
  void displayWithChildren(VkNode *node);  // shows node and its children
  void doLayout();
  void doSubtreeLayout(VkNode *root);
  // Removes (and deletes) every node and arc.
  void removeAll();

  // Asks for a file name with the file-selection dialog and writes the graph
  // there as a Graphviz DOT file (asking before overwriting a file); warns if
  // it cannot. The second form writes to path without asking; false on failure.
  void saveToFile();
  bool saveToFile(const char *path);
  std::string dotText() const;

 private:
  void join(VkNode *node);
  static void editApplied(Widget, SgGraphCallbackStruct *, XtPointer);
  static void graphDestroyed(Widget, XtPointer, XtPointer);
  VkNode *nodeOf(Widget w) const;

  Widget _graph = nullptr;
  std::vector<VkNode *> _nodes;
  std::unordered_multimap<std::string, VkNode *> _byName;
  unsigned long _joined = 0;
};
