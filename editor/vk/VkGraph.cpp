/*
 * Keeps VkNode objects and the graph widget in step. join gives each node its order, its name
 * entry and a label-gadget widget under the graph widget, and add also records the link in both
 * nodes and asks the widget for the arc. The display and layout calls hand managed sets and layout
 * requests to the widget. Edits the widget makes itself come back through editApplied, which
 * updates the node links, and graphDestroyed nulls the widget pointer so later calls skip widget
 * work. dotText exports arcs read from the widget, not from the node links.
 */
#include "VkGraph.h"

#include <Xm/LabelG.h>
#include <Xm/Xm.h>

#include <cstdio>
#include <cstring>

#include "DotWriter.h"
#include "SgGraphP.h"
#include "VkDialogManager.h"

namespace {

// A label pixmap set on a node shows instead of its text: switch the label
// type whenever XmNlabelPixmap is set on a node widget.
void labelPixmapHook(Widget, XtPointer, XtPointer call) {
  // The change hook sees every change on the display, so anything other than a set-values returns
  // at once.
  auto *hook = static_cast<XtChangeHookDataRec *>(call);
  if (hook->type != XtHsetValues) return;
  Widget w = hook->widget;
  // Only children of a graph widget, the node gadgets, are handled; other labels keep their own
  // label type.
  if (!w || !XtParent(w) || !XtIsSubclass(XtParent(w), sgGraphWidgetClass)) return;
  auto *data = static_cast<XtChangeHookSetValuesData>(hook->event_data);
  for (Cardinal i = 0; i < data->num_args; ++i)
    if (std::strcmp(data->args[i].name, XmNlabelPixmap) == 0) {
      const Pixmap p = static_cast<Pixmap>(data->args[i].value);
      // Both XmUNSPECIFIED_PIXMAP and None mean no picture, so clearing the pixmap switches the
      // node back to its text label.
      const bool picture = p != XmUNSPECIFIED_PIXMAP && p != None;
      unsigned char type = XmSTRING;
      XtVaGetValues(w, XmNlabelType, &type, nullptr);
      // The type is set only when it would change; that set-values carries no XmNlabelPixmap, so
      // the hook returns early when it sees it.
      if (picture && type != XmPIXMAP) XtVaSetValues(w, XmNlabelType, XmPIXMAP, nullptr);
      if (!picture && type == XmPIXMAP) XtVaSetValues(w, XmNlabelType, XmSTRING, nullptr);
      // Only the first XmNlabelPixmap in the argument list is acted on.
      return;
    }
}

// The function-static list makes the hook go in once per display, so several graphs on one display
// do not stack duplicate callbacks.
void installLabelPixmapHook(Display *display) {
  static std::vector<Display *> done;
  for (Display *d : done)
    if (d == display) return;
  done.push_back(display);
  XtAddCallback(XtHooksOfDisplay(display), XtNchangeHook, labelPixmapHook, nullptr);
}

// Only the first match is removed, one per push_back of a link, so a link added twice needs two
// removals.
void eraseOne(std::vector<VkNode *> &v, VkNode *n) {
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i] == n) {
      v.erase(v.begin() + static_cast<long>(i));
      return;
    }
}

}  // namespace

// The label falls back to the name, then to "", so the std::string is never built from a null
// pointer.
VkNode::VkNode(const char *name, const char *label) : VkComponent(name), _label(label ? label : (name ? name : "")) {}

// Unlinking from both sides leaves no neighbour holding a pointer to this node; the graph's node
// list and name index are not touched here.
VkNode::~VkNode() {
  for (VkNode *c : _children) eraseOne(c->_parents, this);
  for (VkNode *p : _parents) eraseOne(p->_children, this);
}

void VkNode::setLabel(const char *label) {
  _label = label ? label : "";
  // Before build there is no widget; the stored label is used when the widget is made.
  if (_baseWidget) {
    XmString s = XmStringCreateLocalized(const_cast<char *>(_label.c_str()));
    XtVaSetValues(_baseWidget, XmNlabelString, s, nullptr);
    XmStringFree(s);
  }
}

void VkNode::removeChild(VkNode *child) { eraseOne(_children, child); }

void VkNode::removeParent(VkNode *parent) { eraseOne(_parents, parent); }

void VkNode::build(Widget parent) {
  if (_baseWidget) return;
  XmString s = XmStringCreateLocalized(const_cast<char *>(_label.c_str()));
  // XmNuserData carries the VkNode* back for nodeOf; the gadget is created unmanaged, so the node
  // stays hidden until displayAll or displayWithChildren manages it.
  _baseWidget = XtVaCreateWidget(name(), xmLabelGadgetClass, parent, XmNlabelString, s, XmNuserData, this,
                                 XmNtraversalOn, False, XmNmarginWidth, 6, XmNmarginHeight, 3, nullptr);
  XmStringFree(s);
  installDestroyHandler();
}

VkGraph::VkGraph(const char *name, Widget parent) : VkComponent(name) {
  _graph = SgCreateScrolledGraph(parent, name, nullptr, 0);
  // The base widget is the scrolled window holding the graph widget; _graph is the inner graph
  // widget.
  _baseWidget = XtParent(_graph);
  installDestroyHandler();
  XtAddCallback(_graph, XtNdestroyCallback, graphDestroyed, this);
  SgGraphSetEditHook(_graph, editApplied, this);
  installLabelPixmapHook(XtDisplay(_graph));
}

VkGraph::~VkGraph() {
  // Removing the callback keeps graphDestroyed from writing into this deleted object if the widget
  // is destroyed later.
  if (_graph) XtRemoveCallback(_graph, XtNdestroyCallback, graphDestroyed, this);
  removeAll();
}

VkNode *VkGraph::find(const char *name) const {
  if (!name) return nullptr;
  auto range = _byName.equal_range(name);
  VkNode *first = nullptr;
  // several nodes may share a name: the earliest added wins
  for (auto it = range.first; it != range.second; ++it)
    if (!first || it->second->_order < first->_order) first = it->second;
  return first;
}

void VkGraph::join(VkNode *node) {
  // Null nodes and nodes already in this graph are ignored, so add(parent, child) can join both
  // ends without duplicates.
  if (!node || node->_graph == this) return;
  node->_graph = this;
  // _joined only grows and removeAll does not reset it, so each join gets a fresh order for find's
  // tie-break.
  node->_order = _joined++;
  _nodes.push_back(node);
  _byName.emplace(node->name(), node);
  if (_graph) node->build(_graph);
}

void VkGraph::add(VkNode *node) { join(node); }

void VkGraph::add(VkNode *parent, VkNode *child) {
  if (!parent || !child) return;
  join(parent);
  join(child);
  // Repeating add with the same pair records the link again.
  parent->_children.push_back(child);
  child->_parents.push_back(parent);
  if (_graph) SgGraphAddArc(_graph, parent->baseWidget(), child->baseWidget());
}

void VkGraph::displayAll() {
  if (!_graph) return;
  std::vector<Widget> hidden;
  // The hidden widgets are collected and managed in one XtManageChildren call, so the graph widget
  // handles the change once rather than per node.
  for (VkNode *n : _nodes)
    if (n->baseWidget() && !XtIsManaged(n->baseWidget())) hidden.push_back(n->baseWidget());
  if (!hidden.empty()) XtManageChildren(hidden.data(), static_cast<Cardinal>(hidden.size()));
}

void VkGraph::displayWithChildren(VkNode *node) {
  if (!_graph || !node) return;
  std::vector<Widget> hidden;
  if (node->baseWidget() && !XtIsManaged(node->baseWidget())) hidden.push_back(node->baseWidget());
  for (VkNode *c : node->_children)
    if (c->baseWidget() && !XtIsManaged(c->baseWidget())) hidden.push_back(c->baseWidget());
  if (!hidden.empty()) XtManageChildren(hidden.data(), static_cast<Cardinal>(hidden.size()));
}

void VkGraph::doLayout() {
  if (_graph) SgGraphDoLayout(_graph);
}

void VkGraph::doSubtreeLayout(VkNode *root) {
  // A root from another graph is ignored, since its widget is not a child of this graph widget.
  if (_graph && root && root->_graph == this) SgGraphDoSubtreeLayout(_graph, root->baseWidget());
}

void VkGraph::removeAll() {
  if (_graph) {
    SgGraphRemoveAllArcs(_graph);
    std::vector<Widget> shown;
    for (VkNode *n : _nodes)
      if (n->baseWidget() && XtIsManaged(n->baseWidget())) shown.push_back(n->baseWidget());
    if (!shown.empty()) XtUnmanageChildren(shown.data(), static_cast<Cardinal>(shown.size()));
  }
  // Links are cleared before any delete, so each VkNode destructor's unlinking loops run over
  // empty vectors instead of touching neighbours already deleted.
  std::vector<VkNode *> nodes;
  nodes.swap(_nodes);
  _byName.clear();
  for (VkNode *n : nodes) {
    n->_children.clear();
    n->_parents.clear();
    n->_graph = nullptr;
  }
  for (VkNode *n : nodes) delete n;
}

void VkGraph::graphDestroyed(Widget, XtPointer self, XtPointer) { static_cast<VkGraph *>(self)->_graph = nullptr; }

// The user-data pointer is checked against _nodes, so a widget that is not a live node of this
// graph yields null.
VkNode *VkGraph::nodeOf(Widget w) const {
  if (!w) return nullptr;
  XtPointer data = nullptr;
  XtVaGetValues(w, XmNuserData, &data, nullptr);
  auto *n = static_cast<VkNode *>(data);
  for (VkNode *m : _nodes)
    if (m == n) return n;
  return nullptr;
}

// The widget made an edit itself: keep the nodes' links in step.
void VkGraph::editApplied(Widget, SgGraphCallbackStruct *edit, XtPointer self) {
  auto *g = static_cast<VkGraph *>(self);
  // A moved arc first drops the old link; moved and new arcs then both add the new link.
  if (edit->reason == SgCR_ARC_MOVED) {
    VkNode *op = g->nodeOf(edit->old_parent), *oc = g->nodeOf(edit->old_child);
    if (op && oc) {
      op->removeChild(oc);
      oc->removeParent(op);
    }
  }
  if (edit->reason == SgCR_ARC_MOVED || edit->reason == SgCR_NEW_ARC) {
    VkNode *np = g->nodeOf(edit->new_parent), *nc = g->nodeOf(edit->new_child);
    if (np && nc) {
      np->_children.push_back(nc);
      nc->_parents.push_back(np);
    }
  }
}

// Indexes follow _nodes order: with nodes a, b, c and the arc b -> c, the arc is written as 1 ->
// 2; an arc whose end is not in the map is dropped.
std::string VkGraph::dotText() const {
  std::vector<vklayout::DotNode> nodes;
  std::unordered_map<Widget, int> index;
  for (VkNode *n : _nodes) {
    index[n->baseWidget()] = static_cast<int>(nodes.size());
    nodes.push_back({n->name(), n->label()});
  }
  std::vector<std::pair<int, int>> arcs;
  if (_graph) {
    Cardinal count = 0;
    SgArc *all = SgGraphGetArcs(_graph, &count);
    for (Cardinal i = 0; i < count; ++i) {
      Widget p, c;
      if (!SgGraphGetArcNodes(_graph, all[i], &p, &c)) continue;
      auto ip = index.find(p), ic = index.find(c);
      if (ip != index.end() && ic != index.end()) arcs.push_back({ip->second, ic->second});
    }
  }
  return vklayout::writeDot(name(), nodes, arcs);
}

bool VkGraph::saveToFile(const char *path) {
  if (!path || !*path) return false;
  FILE *f = std::fopen(path, "w");
  if (!f) return false;
  const std::string text = dotText();
  // Both the write and the close must succeed, since data still buffered can fail to reach the
  // file at fclose.
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  const bool closed = std::fclose(f) == 0;
  return written && closed;
}

void VkGraph::saveToFile() {
  VkFileSelectionDialog *fsb = getTheFileSelectionDialog();
  // Cancel, or the dialog going away, ends without saving.
  if (fsb->postAndWait() != VkDialogManager::OK) return;
  const std::string path = fsb->fileName();
  if (path.empty()) return;
  // Opening for reading only tests whether the file exists; a file that exists but cannot be read
  // is overwritten without asking.
  if (FILE *f = std::fopen(path.c_str(), "r")) {
    std::fclose(f);
    if (getTheQuestionDialog()->postAndWait("Overwrite OK?") != VkDialogManager::OK) return;
  }
  if (!saveToFile(path.c_str())) getTheWarningDialog()->postAndWait("Can't write graph file!");
}
