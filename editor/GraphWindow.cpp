/*
 * Drives the editor's main window: it builds the menu bar and the graph view, and routes the graph
 * widget's edit callbacks and the menu actions through static callbacks to member methods. Opening
 * a file reads the VELD tables, runs the external lister into a private temporary file, and turns
 * each link group it lists into nodes and an arc; objects with levels of detail then get a LOD
 * node. Each interactive link change goes to the tables first (veldAddLink, veldModifyLink,
 * veldDeleteLink) and reaches the graph only when they return 1. Open and save share _fileName,
 * and _linkFile names a link list the destructor must still remove.
 */
#include "GraphWindow.h"

#include <Xm/ToggleB.h>
#include <Xm/Xm.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "SgGraph.h"
#include "VkApp.h"
#include "VkDialogManager.h"
#include "cnvopts.h"
#include "colortable.h"
#include "linkedit.h"
#include "linklist.h"
#include "links.h"
#include "testhook.h"
#include "veld.h"

// Filled once by make256table in the constructor; getColor256 reads it through color256.
unsigned char GraphWindow::c256[256];
// Read by VeldVkNode::build to choose whether texture nodes show their pixmap.
unsigned char GraphWindow::_displayTexImg = 0;

unsigned char GraphWindow::getColor256(int code) { return color256(c256, code); }

namespace {

// The lister's command line is built in a buffer of this size; longer paths
// are refused.
constexpr size_t kListerCommandSize = 256;
// The link list goes to a private temporary file made from this.
constexpr char kLinkFileTemplate[] = "/tmp/veldread_XXXXXX";

// The lister's command: the path as one quoted shell word, output into
// linkFile.
std::string listerCommand(const char *path, const char *linkFile) {
  // shell_word makes the path a single shell word, so spaces or shell characters in it cannot
  // split it or run other commands.
  return "v2g " + shell_word(path) + " > " + linkFile;
}

// The client data registered with each callback is the window itself.
GraphWindow *self(XtPointer p) { return static_cast<GraphWindow *>(p); }

// Flushed at once so the messages keep their order next to the output of programs started with
// system().
void trace(const char *text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

// Keeps a null node from reaching printf's %s.
const char *nameOf(VkNode *n) { return n ? n->name() : "(none)"; }

}  // namespace

// Blocks until the user dismisses the dialog.
void veldWarning(const char *message) { getTheWarningDialog()->postAndWait(message); }

// ---------------------------------------------------------------- menus

const VkMenuDesc GraphWindow::fileMenuPane[] = {
    {VkMenuItemType::Action, "New", &GraphWindow::newCallback},
    {VkMenuItemType::Action, "Open", &GraphWindow::openCallback},
    {VkMenuItemType::Action, "Save", &GraphWindow::saveCallback},
    {VkMenuItemType::Action, "Save As...", &GraphWindow::saveAsCallback},
    {VkMenuItemType::Separator, "separator"},
    {VkMenuItemType::Action, "Quit", &GraphWindow::quitCallback},
    {VkMenuItemType::End, nullptr},
};
const VkMenuDesc GraphWindow::editMenuPane[] = {
    {VkMenuItemType::Toggle, "Edit Mode", &GraphWindow::editCallback},
    {VkMenuItemType::Action, "Delete Link", &GraphWindow::deleteLinkCallback},
    {VkMenuItemType::End, nullptr},
};
const VkMenuDesc GraphWindow::viewMenuPane[] = {
    {VkMenuItemType::Action, "Default", &GraphWindow::setDefaultCallback},
    {VkMenuItemType::Toggle, "Display Texture Image", &GraphWindow::dpyimgCallback},
    {VkMenuItemType::End, nullptr},
};
const VkMenuDesc GraphWindow::DLmenu[] = {
    {VkMenuItemType::Action, "Set Options and Go", &GraphWindow::toDLCallback},
    {VkMenuItemType::Action, "Set Output Directory", &GraphWindow::setDirCallback},
    {VkMenuItemType::End, nullptr},
};
const VkMenuDesc GraphWindow::convertMenuPane[] = {
    {VkMenuItemType::Action, "QRV Quick preview(IS-VIEWER)", &GraphWindow::quickpviCallback},
    {VkMenuItemType::Action, "QRV Quick preview(Emu-Board)", &GraphWindow::quickpvCallback},
    {VkMenuItemType::Action, "Qorvex preview(IS-VIEWER)", &GraphWindow::qrviCallback},
    {VkMenuItemType::Action, "Qorvex preview(Emu-Board)", &GraphWindow::qrvCallback},
    {VkMenuItemType::Submenu, "Convert to QRV DL", nullptr, GraphWindow::DLmenu},
    {VkMenuItemType::Action, "Convert for OMDB", &GraphWindow::printCallback},
    {VkMenuItemType::Action, "kill [gn]load", &GraphWindow::killgnCallback},
    {VkMenuItemType::End, nullptr},
};

// ---------------------------------------------------------------- life

GraphWindow::GraphWindow(const char *name) : VkWindow(name) {
  addMenuPane("File", fileMenuPane);
  addMenuPane("Edit", editMenuPane);
  addMenuPane("View", viewMenuPane);
  addMenuPane("QRV tool", convertMenuPane);

  // The graph starts read-only for arcs and refuses additions; edit() turns both on while Edit
  // Mode is set.
  _graph = new VkGraph("graph", mainWindowWidget());
  Widget g = _graph->graphWidget();
  XtVaSetValues(g, XmNeditable, True, SgNeditableArcs, False, SgNokToAdd, False, SgNarcWidth, 20, SgNarcDirection, 1,
                nullptr);
  // Each callback gets this window as client data, which self() recovers.
  XtAddCallback(g, SgNnewNodeCallback, &GraphWindow::newNodeCallback, this);
  XtAddCallback(g, SgNnewArcCallback, &GraphWindow::newArcCallback, this);
  XtAddCallback(g, SgNarcMovedCallback, &GraphWindow::arcMovedCallback, this);
  XtAddCallback(g, XmNdefaultActionCallback, &GraphWindow::defaultActionCallback, this);
  _graph->displayAll();
  _graph->doLayout();
  addView(_graph);

  read_convert_options();

  // The toggle starts off, which matches _displayTexImg starting at zero.
  if (auto *view = dynamic_cast<VkMenu *>(menu()->findNamedItem("View")))
    if (auto *t = dynamic_cast<VkMenuToggle *>(view->findNamedItem("Display Texture Image")))
      t->setVisualState(false);

  make256table(theApplication->display(), c256);
  testhook::attach(this);
}

GraphWindow::~GraphWindow() {
  // A link list is removed here only if buildGraph did not get to remove it itself.
  if (!_linkFile.empty()) unlink(_linkFile.c_str());
  killgnload();
  delete _graph;
}

void GraphWindow::killgnload() {
  // Flushing first keeps buffered output ahead of the commands' output; system() returns -1 only
  // when no shell could be run, so the commands' own failures go unreported.
  std::fflush(stdout);
  if (std::system("killgload") == -1) std::perror("killgload");
  if (std::system("killnload") == -1) std::perror("killnload");
}

// ---------------------------------------------------------------- file commands

void GraphWindow::newCallback(Widget, XtPointer client, XtPointer) {
  // Only the graph's nodes are removed here; the window's tables and _fileName are not touched.
  if (getTheQuestionDialog()->postAndWait("All data is deleted. OK?") != VkDialogManager::OK) return;
  self(client)->_graph->removeAll();
}

void GraphWindow::open(Widget, XtPointer) {
  VkFileSelectionDialog *fsb = getTheFileSelectionDialog();
  // On cancel nothing changes.
  if (fsb->postAndWait() != VkDialogManager::OK) {
    trace("User canceled.\n");
    return;
  }
  const std::string path = fsb->fileName();
  openPath(path.c_str());
}

void GraphWindow::openPath(const char *path) {
  // The path goes to the shell as one quoted word; one that cannot fit the
  // lister's command line is refused before anything changes.
  if (listerCommand(path, kLinkFileTemplate).size() >= kListerCommandSize) {
    veldWarning("File name is too long!");
    return;
  }
  // A failed read only warns: the name is still kept and the graph is still built from the
  // lister's output.
  _fileName = path;
  if (veldread(path) == -1) veldWarning("Can't Read VELD File!");
  std::printf("File name: %s\n", path);
  std::fflush(stdout);
  buildGraph(path);
  testhook::opened(path);
}

std::string GraphWindow::listLinks(const char *path) {
  // sizeof includes the terminating NUL, so the copy is a complete writable string; mkstemp
  // replaces the six X's in place and creates the file.
  char name[sizeof kLinkFileTemplate];
  std::memcpy(name, kLinkFileTemplate, sizeof name);
  const int fd = mkstemp(name);
  if (fd < 0) {
    std::fprintf(stderr, "veldeditor: cannot make a temporary file: %s\n", std::strerror(errno));
    return "";
  }
  // Only the descriptor is closed; the empty file stays for the shell's redirect to fill.
  // Recording it in _linkFile lets the destructor remove it if the graph is never built.
  close(fd);
  _linkFile = name;
  const std::string command = listerCommand(path, name);
  std::fflush(stdout);
  // Only a failure to start the shell is reported; if the lister fails, whatever it left in the
  // file is still read.
  if (std::system(command.c_str()) == -1) std::perror("v2g");
  return name;
}

void GraphWindow::buildGraph(const char *path) {
  const std::string list = listLinks(path);
  // An empty name means no file was made; if the file exists but will not open, it is removed
  // here.
  FILE *f = list.empty() ? nullptr : std::fopen(list.c_str(), "r");
  if (!f) {
    if (!list.empty()) unlink(list.c_str());
    _linkFile.clear();
    return;
  }
  // Nodes are looked up by name before being made, so a record named in several groups becomes one
  // node with several arcs.
  const LinkListEnd end = readLinkList(f, [this](const LinkGroup &g) {
    std::printf("%s%s%s%s\n", g.parent.c_str(), g.child.c_str(), g.parentLabel.c_str(), g.childLabel.c_str());
    VkNode *parent = _graph->find(g.parent.c_str());
    if (!parent) parent = new VeldVkNode(g.parent.c_str(), g.parentLabel.c_str());
    VkNode *child = _graph->find(g.child.c_str());
    if (!child) child = new VeldVkNode(g.child.c_str(), g.childLabel.c_str());
    _graph->add(parent, child);
  });
  std::fclose(f);
  // Removed once read, and _linkFile cleared so the destructor does not remove it a second time.
  unlink(list.c_str());
  _linkFile.clear();
  std::fflush(stdout);
  // Groups read before the over-long name stay in the graph.
  if (end == LinkListEnd::tooLong) veldWarning("Link list holds a name that is too long!");
  // LOD nodes are added after the links because they attach to obj_ nodes that the links created.
  struct_graph(_graph);
  _graph->displayAll();
  _graph->doLayout();
}

void GraphWindow::struct_graph(VkGraph *graph) {
  // Bounded by both the header count and the table size: with objlh.num 12 and 10 entries in obj,
  // only 10 are visited.
  const size_t count = std::min<size_t>(objlh.num, obj.size());
  for (size_t i = 0; i < count; ++i) {
    if (obj[i].h.lod_num == 0) continue;
    // Objects with no node in the graph get no LOD node; the LOD node is named lod_<index> and
    // only linked from its object.
    VkNode *object = graph->find(("obj_" + std::to_string(i)).c_str());
    if (!object) continue;
    graph->add(object, new VeldVkNode(("lod_" + std::to_string(i)).c_str(), "LOD"));
  }
}

void GraphWindow::writeFile(const std::string &path) {
  // The name is taken before saving, so it stays the current name even when the save fails.
  _fileName = path;
  if (veldsave(path.c_str()) == -1) veldWarning("Can't write VELD data!");
}

void GraphWindow::save(Widget w, XtPointer callData) {
  // Each save asks before overwriting; _fileName is left as it is.
  if (_fileName.empty()) {  // nothing named yet: choose a file as Save As does
    saveAs(w, callData);
    return;
  }
  if (getTheQuestionDialog()->postAndWait("Overwrite OK?") != VkDialogManager::OK) return;
  if (veldsave(_fileName.c_str()) == -1) veldWarning("Can't write VELD data!");
}

void GraphWindow::saveAs(Widget, XtPointer) {
  VkFileSelectionDialog *fsb = getTheFileSelectionDialog();
  if (fsb->postAndWait() != VkDialogManager::OK) return;
  const std::string path = fsb->fileName();
  // The file counts as existing only if it opens for reading, so an unreadable existing file is
  // overwritten without asking.
  if (FILE *f = std::fopen(path.c_str(), "r")) {
    std::fclose(f);
    if (getTheQuestionDialog()->postAndWait("Overwrite OK?") != VkDialogManager::OK) return;
  }
  writeFile(path);
}

void GraphWindow::edit(Widget, XtPointer callData) {
  // A missing callback struct counts as off; arc editing and adding always follow the same switch.
  const auto *cb = static_cast<XmToggleButtonCallbackStruct *>(callData);
  const Boolean on = cb && cb->set ? True : False;
  XtVaSetValues(_graph->graphWidget(), SgNeditableArcs, on, SgNokToAdd, on, nullptr);
}

void GraphWindow::setDir(Widget, XtPointer) {
  VkFileSelectionDialog *fsb = getTheFileSelectionDialog();
  if (fsb->postAndWait() != VkDialogManager::OK) return;
  const std::string dir = getdir(fsb->fileName());
  // snprintf cuts the path to fit ngops.dir and always ends it with a NUL.
  std::snprintf(ngops.dir, sizeof ngops.dir, "%s", dir.c_str());
  std::printf("Output directory: %s\n", ngops.dir);
  std::fflush(stdout);
}

void GraphWindow::print(Widget, XtPointer) { _graph->saveToFile(); }

// ---------------------------------------------------------------- link commands

void GraphWindow::newNode(Widget, XtPointer callData) {
  // Refusing the widget's own node and adding a plain VkNode instead keeps the node in the graph;
  // as a plain VkNode it is not a record node, so the table link commands can refuse it.
  static_cast<SgGraphCallbackStruct *>(callData)->proceed = False;
  _graph->add(new VkNode("newNode", "New Node"));
  _graph->displayAll();
  _graph->doLayout();
}

void GraphWindow::newArc(Widget, XtPointer callData) {
  auto *cb = static_cast<SgGraphCallbackStruct *>(callData);
  // The widget's own arc is refused; the arc appears only after the tables accept the link.
  cb->proceed = False;
  VkNode *parent = nodeOfWidget(cb->new_parent), *child = nodeOfWidget(cb->new_child);
  if (veldAddLink(parent, child) != 1) {
    veldWarning("Can't add link!");
    return;
  }
  _graph->add(parent, child);
  _graph->displayAll();
  _graph->doLayout();
  _graph->displayWithChildren(parent);
}

void GraphWindow::arcMoved(Widget, XtPointer callData) {
  trace("In arcMovedCallback\n");
  auto *cb = static_cast<SgGraphCallbackStruct *>(callData);
  // On refusal the graph is not changed; the new parent's subtree is only redrawn and laid out
  // again.
  cb->proceed = False;
  VkNode *nc = nodeOfWidget(cb->new_child), *np = nodeOfWidget(cb->new_parent);
  std::printf("new Parent %s\nnew Child %s\n", nameOf(np), nameOf(nc));
  VkNode *oc = nodeOfWidget(cb->old_child), *op = nodeOfWidget(cb->old_parent);
  std::printf("old Parent %s\nold Child %s\n", nameOf(op), nameOf(oc));
  std::fflush(stdout);
  if (veldModifyLink(op, oc, np, nc) != 1) {
    _graph->displayWithChildren(np);
    _graph->doSubtreeLayout(np);
    veldWarning("Can't change link!");
    return;
  }
  // Accepted: all four are nodes of records.
  _graph->add(np, nc);
  op->removeChild(oc);
  oc->removeParent(op);
  SgGraphRemoveArcBetweenNodes(_graph->graphWidget(), cb->old_parent, cb->old_child);
  deleteDupChild(dynamic_cast<VeldVkNode *>(np), dynamic_cast<VeldVkNode *>(nc));
  _graph->displayWithChildren(np);
  _graph->doSubtreeLayout(np);
}

void GraphWindow::deleteDupChild(VeldVkNode *parent, VeldVkNode *child) {
  // Removes at most one child, the first whose kind matches the new child's but whose index
  // differs: if obj_3 holds shape_3 and gets shape_7, and isOnly1child accepts that pair, the arc
  // to shape_3 is removed.
  if (!parent || !child) return;
  const uint32_t childTag = child->tag();
  if (!isOnly1child(parent->tag(), childTag) || parent->numChildren() < 1) return;
  const long index = child->nd_index();
  for (int i = 0; i < parent->numChildren(); ++i) {
    auto *x = dynamic_cast<VeldVkNode *>(parent->child(i));
    if (x && x->tag() == childTag && x->nd_index() != index) {
      deleteLink(parent, x);
      return;
    }
  }
}

void GraphWindow::deleteLinkMenu(Widget, XtPointer) {
  Widget g = _graph->graphWidget();
  Boolean editable = False;
  XtVaGetValues(g, SgNeditableArcs, &editable, nullptr);
  // Deleting works only in Edit Mode.
  if (!editable) return;
  trace("Delete Link.\n");
  Cardinal count = 0;
  SgArc *arcs = SgGraphGetSelectedArcs(g, &count);
  if (!arcs || count == 0) {
    veldWarning("No link selected!");
    return;
  }
  // Only the first selected arc is deleted.
  SgArc arc = arcs[0];
  Widget from = nullptr, to = nullptr;
  SgGraphGetArcNodes(g, arc, &from, &to);
  std::printf("%p\n%p\n%p\n", static_cast<void *>(arc), static_cast<void *>(from), static_cast<void *>(to));
  VkNode *p = nodeOfWidget(from), *c = nodeOfWidget(to);
  std::printf("from %s\nto   %s\n", nameOf(p), nameOf(c));
  std::fflush(stdout);
  // The tables are changed first; the graph follows only when they accept.
  if (veldDeleteLink(p, c) != 1) {
    veldWarning("Can't delete link!");
    return;
  }
  deleteLink(dynamic_cast<VeldVkNode *>(p), dynamic_cast<VeldVkNode *>(c));
}

void GraphWindow::deleteLink(VeldVkNode *parent, VeldVkNode *child) {
  // dynamic_cast gives null for nodes that are not VeldVkNode; the graph is then left unchanged.
  if (!parent || !child) return;
  parent->rmChild(child);
  child->rmParent(parent);
  // The widget keeps its own arc list, so the arc is removed there as well as from the two node
  // objects.
  SgGraphRemoveArcBetweenNodes(_graph->graphWidget(), parent->baseWidget(), child->baseWidget());
}

// ---------------------------------------------------------------- callbacks

void GraphWindow::openCallback(Widget w, XtPointer client, XtPointer call) { self(client)->open(w, call); }
void GraphWindow::saveCallback(Widget w, XtPointer client, XtPointer call) { self(client)->save(w, call); }
void GraphWindow::saveAsCallback(Widget w, XtPointer client, XtPointer call) { self(client)->saveAs(w, call); }
void GraphWindow::quitCallback(Widget, XtPointer, XtPointer) { theApplication->quitYourself(); }
void GraphWindow::editCallback(Widget w, XtPointer client, XtPointer call) { self(client)->edit(w, call); }
void GraphWindow::deleteLinkCallback(Widget w, XtPointer client, XtPointer call) {
  self(client)->deleteLinkMenu(w, call);
}
void GraphWindow::setDirCallback(Widget w, XtPointer client, XtPointer call) { self(client)->setDir(w, call); }
void GraphWindow::printCallback(Widget w, XtPointer client, XtPointer call) { self(client)->print(w, call); }
// Stops the loaders at once, without quitting the editor.
void GraphWindow::killgnCallback(Widget, XtPointer client, XtPointer) { self(client)->killgnload(); }

// Texture display, conversion and previews come later; their items say so.
void GraphWindow::setDefaultCallback(Widget, XtPointer, XtPointer) { trace("Default: not available yet.\n"); }
void GraphWindow::dpyimgCallback(Widget, XtPointer, XtPointer) {
  trace("Display Texture Image: not available yet.\n");
}
void GraphWindow::quickpviCallback(Widget, XtPointer, XtPointer) {
  trace("QRV Quick preview(IS-VIEWER): not available yet.\n");
}
void GraphWindow::quickpvCallback(Widget, XtPointer, XtPointer) {
  trace("QRV Quick preview(Emu-Board): not available yet.\n");
}
void GraphWindow::qrviCallback(Widget, XtPointer, XtPointer) {
  trace("Qorvex preview(IS-VIEWER): not available yet.\n");
}
void GraphWindow::qrvCallback(Widget, XtPointer, XtPointer) { trace("Qorvex preview(Emu-Board): not available yet.\n"); }
void GraphWindow::toDLCallback(Widget, XtPointer, XtPointer) { trace("Set Options and Go: not available yet.\n"); }

void GraphWindow::newNodeCallback(Widget w, XtPointer client, XtPointer call) {
  trace("In newNodeCallback\n");
  self(client)->newNode(w, call);
}
void GraphWindow::newArcCallback(Widget w, XtPointer client, XtPointer call) {
  trace("In newArcCallback\n");
  self(client)->newArc(w, call);
}
void GraphWindow::arcMovedCallback(Widget w, XtPointer client, XtPointer call) { self(client)->arcMoved(w, call); }
void GraphWindow::defaultActionCallback(Widget, XtPointer, XtPointer) {
  // Only traces the double-click for now.
  trace("In defaultActionCallback\n");  // the property dialogs come later
}
