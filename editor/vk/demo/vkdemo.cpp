// Puts the toolkit layer through its paces for the tests and benchmarks.
//
//   vkdemo                 a window with menus and a small graph; every
//                          callback and the "Dump" command write lines to
//                          standard output, and every shell that maps writes
//                          the screen geometry of its widgets ("geom" lines),
//                          so that a script can drive it with real input
//   vkdemo --nodes N       the same with a large generated graph of N nodes
//   vkdemo --bench N       times making and showing N nodes, then exits
//   vkdemo --peer N        times N plain Motif labels made and shown the same
//                          way (the benchmark's peer), then exits
#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <Xm/BulletinB.h>
#include <Xm/Label.h>
#include <Xm/ScrolledW.h>
#include <Xm/ToggleB.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "SampleGraphs.h"
#include "VkApp.h"
#include "VkDialogManager.h"
#include "VkGraph.h"
#include "VkMenu.h"
#include "VkWindow.h"

namespace {

// Set by the Proceed toggle and cleared by Reset Proceed; copied into the proceed field of every
// new-node, new-arc and arc-moved callback, so those edits go through only while it is true.
bool proceedEdits = false;

// Gives the VkNode name stored in the widget's XmNuserData, or the widget name when there is none;
// a null widget prints as "(none)".
const char *nodeName(Widget w) {
  if (!w) return "(none)";
  XtPointer data = nullptr;
  XtVaGetValues(w, XmNuserData, &data, nullptr);
  return data ? static_cast<VkNode *>(data)->name() : XtName(w);
}

// Root-window position of the widget's top-left corner.
void rootGeometry(Widget w, int &x, int &y) {
  Position rx = 0, ry = 0;
  XtTranslateCoords(w, 0, 0, &rx, &ry);
  x = rx, y = ry;
}

// Every mapped shell reports where its widgets are.
void reportGeometry(Widget shell, Widget w) {
  // Walks the widget tree depth first. Unmanaged children are skipped unless they are shells, and
  // shells are neither printed nor entered, so each popup shell reports its own widgets when it
  // maps.
  WidgetList kids = nullptr;
  Cardinal n = 0;
  if (XtIsComposite(w)) XtVaGetValues(w, XmNchildren, &kids, XmNnumChildren, &n, nullptr);
  for (Cardinal i = 0; i < n; ++i) {
    Widget c = kids[i];
    if (!XtIsManaged(c) && !XtIsShell(c)) continue;
    if (!XtIsShell(c)) {
      int x, y;
      rootGeometry(c, x, y);
      std::printf("geom\t%s\t%s\t%d %d %d %d\n", XtName(shell), XtName(c), x, y, c->core.width, c->core.height);
    }
    if (!XtIsShell(c)) reportGeometry(shell, c);
  }
}

void shellMapped(Widget shell, XtPointer, XEvent *event, Boolean *) {
  // StructureNotifyMask also delivers configure and unmap events; only a map prints.
  if (event->type != MapNotify) return;
  reportGeometry(shell, shell);
  std::printf("mapped\t%s\n", XtName(shell));
}

void widgetCreated(Widget, XtPointer, XtPointer call) {
  auto *hook = static_cast<XtCreateHookDataRec *>(call);
  // The create hook sees every widget made on the display after main installs it; only shells get
  // the map handler, dialogs included.
  if (hook->type == XtHcreate && XtIsShell(hook->widget))
    XtAddEventHandler(hook->widget, StructureNotifyMask, False, shellMapped, nullptr);
}

// A VkWindow with File and Edit menus and a VkGraph as its view. Every static callback recovers
// the window from its client data through self, which the menu items and the graph callbacks get
// as this.
class DemoWindow : public VkWindow {
 public:
  explicit DemoWindow(const char *name);
  ~DemoWindow() override { std::printf("window destroyed\n"); }
  const char *className() const override { return "DemoWindow"; }
  VkGraph *graph() const { return _graph; }
  void loadGraph(const vkdemo::SampleGraph &g);
  void dump();

 private:
  static void questionCB(Widget, XtPointer, XtPointer);
  static void warningCB(Widget, XtPointer, XtPointer);
  static void fileCB(Widget, XtPointer, XtPointer);
  static void saveCB(Widget, XtPointer, XtPointer);
  static void quitCB(Widget, XtPointer, XtPointer);
  static void editModeCB(Widget, XtPointer, XtPointer);
  static void proceedCB(Widget, XtPointer, XtPointer);
  static void resetCB(Widget, XtPointer, XtPointer);
  static void dumpCB(Widget, XtPointer, XtPointer);
  static void layoutCB(Widget, XtPointer, XtPointer);
  static void subtreeCB(Widget, XtPointer, XtPointer);
  static void busyCB(Widget, XtPointer, XtPointer);
  static void pictureCB(Widget, XtPointer, XtPointer);
  static void deleteArcCB(Widget, XtPointer, XtPointer);
  static void postQuestionCB(Widget, XtPointer, XtPointer);
  static void postAnswerCB(Widget, XtPointer, XtPointer);
  static void clearCB(Widget, XtPointer, XtPointer);
  static void newNodeCB(Widget, XtPointer, XtPointer);
  static void newArcCB(Widget, XtPointer, XtPointer);
  static void arcMovedCB(Widget, XtPointer, XtPointer);
  static void defaultActionCB(Widget, XtPointer, XtPointer);

  static const VkMenuDesc fileMenu[], editMenu[], moreMenu[];
  VkGraph *_graph;
};

const VkMenuDesc DemoWindow::fileMenu[] = {
    {VkMenuItemType::Action, "Question", &DemoWindow::questionCB},
    {VkMenuItemType::Action, "Warning", &DemoWindow::warningCB},
    {VkMenuItemType::Action, "Open File", &DemoWindow::fileCB},
    {VkMenuItemType::Action, "Save Graph", &DemoWindow::saveCB},
    {VkMenuItemType::Separator, nullptr},
    {VkMenuItemType::Action, "Quit", &DemoWindow::quitCB},
    {VkMenuItemType::End, nullptr},
};
const VkMenuDesc DemoWindow::moreMenu[] = {
    {VkMenuItemType::Action, "Subtree Layout", &DemoWindow::subtreeCB},
    {VkMenuItemType::Action, "Busy", &DemoWindow::busyCB},
    {VkMenuItemType::Action, "Picture", &DemoWindow::pictureCB},
    {VkMenuItemType::Action, "Delete Arc", &DemoWindow::deleteArcCB},
    {VkMenuItemType::Action, "Post Question", &DemoWindow::postQuestionCB},
    {VkMenuItemType::Action, "Clear", &DemoWindow::clearCB},
    {VkMenuItemType::End, nullptr},
};
// The "More" entry is a cascade filled from moreMenu and has no callback of its own.
const VkMenuDesc DemoWindow::editMenu[] = {
    {VkMenuItemType::Toggle, "Edit Mode", &DemoWindow::editModeCB},
    {VkMenuItemType::Toggle, "Proceed", &DemoWindow::proceedCB},
    {VkMenuItemType::Action, "Reset Proceed", &DemoWindow::resetCB},
    {VkMenuItemType::Separator, nullptr},
    {VkMenuItemType::Action, "Dump", &DemoWindow::dumpCB},
    {VkMenuItemType::Action, "Layout", &DemoWindow::layoutCB},
    {VkMenuItemType::Submenu, "More", nullptr, DemoWindow::moreMenu},
    {VkMenuItemType::End, nullptr},
};

DemoWindow::DemoWindow(const char *name) : VkWindow(name) {
  addMenuPane("File", fileMenu);
  addMenuPane("Edit", editMenu);
  // The graph is made under the main window, and addView then makes its base widget the work area.
  _graph = new VkGraph("graph", mainWindowWidget());
  Widget g = _graph->graphWidget();
  // Edit Mode starts off: SgNeditableArcs and SgNokToAdd are both False here, and editModeCB
  // switches them together.
  XtVaSetValues(g, XmNeditable, True, SgNeditableArcs, False, SgNokToAdd, False, SgNarcWidth, 20, SgNarcDirection, 1,
                nullptr);
  XtAddCallback(g, SgNnewNodeCallback, newNodeCB, this);
  XtAddCallback(g, SgNnewArcCallback, newArcCB, this);
  XtAddCallback(g, SgNarcMovedCallback, arcMovedCB, this);
  XtAddCallback(g, XmNdefaultActionCallback, defaultActionCB, this);
  // The size goes on the VkGraph's base widget, which becomes the view, not on the graph widget
  // inside it.
  XtVaSetValues(_graph->baseWidget(), XmNwidth, 700, XmNheight, 500, nullptr);
  addView(_graph);
}

// Makes one VkNode per name, then adds each arc by index into names. Nodes that appear in no arc
// are added alone so they still show, and only then is everything displayed and laid out. Every
// index in arcs must be below names.size().
void DemoWindow::loadGraph(const vkdemo::SampleGraph &sample) {
  std::vector<VkNode *> nodes;
  for (const std::string &n : sample.names) nodes.push_back(new VkNode(n.c_str()));
  std::vector<bool> linked(nodes.size());
  for (auto [p, c] : sample.arcs) {
    _graph->add(nodes[p], nodes[c]);
    linked[p] = linked[c] = true;
  }
  for (size_t i = 0; i < nodes.size(); ++i)
    if (!linked[i]) _graph->add(nodes[i]);
  _graph->displayAll();
  _graph->doLayout();
}

// Prints a block from "dump begin" to "dump end": the graph window's root geometry, each visible
// node, every arc, the selections, child lists and the toggle states, all in root coordinates so a
// script can click on them.
void DemoWindow::dump() {
  Widget g = _graph->graphWidget();
  std::printf("dump begin\n");
  int gx, gy;
  rootGeometry(g, gx, gy);
  std::printf("graphwin %d %d %d %d\n", gx, gy, g->core.width, g->core.height);
  int inView = 0;
  for (int i = 0; i < _graph->numNodes(); ++i) {
    VkNode *n = _graph->node(i);
    Widget w = n->baseWidget();
    if (!w || !XtIsManaged(w)) continue;
    // Node positions are relative to the graph widget. A node counts as in view when its box
    // overlaps the window: with width 700, a 40-wide node at x = -40 ends at 0 and is left out, as
    // is one at x = 700.
    const int x = w->core.x, y = w->core.y;
    if (x + int(w->core.width) <= 0 || y + int(w->core.height) <= 0 || x >= int(g->core.width) ||
        y >= int(g->core.height))
      continue;
    ++inView;
    std::printf("node %s %d %d %d %d\n", n->name(), gx + x, gy + y, w->core.width, w->core.height);
  }
  std::printf("inview %d\n", inView);
  Cardinal na = 0;
  SgArc *arcs = SgGraphGetArcs(g, &na);
  std::vector<SgArc> all(arcs, arcs + na);
  for (SgArc a : all) {
    Widget p, c;
    int x1, y1, x2, y2;
    SgGraphGetArcNodes(g, a, &p, &c);
    // Arcs for which SgGraphGetArcPoints gives no points print as "hidden" instead of coordinates.
    if (SgGraphGetArcPoints(g, a, &x1, &y1, &x2, &y2))
      std::printf("arc %s %s %d %d %d %d\n", nodeName(p), nodeName(c), gx + x1, gy + y1, gx + x2, gy + y2);
    else
      std::printf("arc %s %s hidden\n", nodeName(p), nodeName(c));
  }
  Cardinal ns = 0;
  WidgetList sn = SgGraphGetSelectedNodes(g, &ns);
  std::printf("selnodes");
  for (Cardinal i = 0; i < ns; ++i) std::printf(" %s", nodeName(sn[i]));
  // na is reused here for the count of selected arcs.
  SgArc *sa = SgGraphGetSelectedArcs(g, &na);
  std::printf("\nselarcs");
  for (Cardinal i = 0; i < na; ++i) {
    Widget p, c;
    SgGraphGetArcNodes(g, sa[i], &p, &c);
    std::printf(" %s->%s", nodeName(p), nodeName(c));
  }
  std::printf("\n");
  // Child lists come from the VkNode links, not the widget, and stop after the first 50 nodes to
  // keep large graphs' dumps short.
  for (int i = 0; i < _graph->numNodes() && i < 50; ++i) {
    VkNode *n = _graph->node(i);
    std::printf("vknode %s children", n->name());
    for (int k = 0; k < n->numChildren(); ++k) std::printf(" %s", n->child(k)->name());
    std::printf("\n");
  }
  VkMenu *edit = dynamic_cast<VkMenu *>(menu()->findNamedItem("Edit"));
  auto *mode = dynamic_cast<VkMenuToggle *>(edit->findNamedItem("Edit Mode"));
  auto *proceed = dynamic_cast<VkMenuToggle *>(menu()->findNamedItem("Proceed"));
  Boolean arcsOn = False, addOn = False;
  // Reading back the resources that editModeCB sets shows whether the toggle and the widget agree.
  XtVaGetValues(g, SgNeditableArcs, &arcsOn, SgNokToAdd, &addOn, nullptr);
  std::printf("toggles editmode=%d proceed=%d editableArcs=%d okToAdd=%d\n", mode->getState(), proceed->getState(),
              arcsOn, addOn);
  std::printf("dump end\n");
}

DemoWindow *self(XtPointer p) { return static_cast<DemoWindow *>(p); }

void DemoWindow::questionCB(Widget, XtPointer, XtPointer) {
  const auto r = getTheQuestionDialog()->postAndWait("Go on with the test?");
  // Any answer other than OK or CANCEL prints OTHER; the warning below folds everything but OK
  // into CANCEL.
  std::printf("question %s\n", r == VkDialogManager::OK ? "OK" : r == VkDialogManager::CANCEL ? "CANCEL" : "OTHER");
}

void DemoWindow::warningCB(Widget, XtPointer, XtPointer) {
  const auto r = getTheWarningDialog()->postAndWait("Something to look at!");
  std::printf("warning %s\n", r == VkDialogManager::OK ? "OK" : "CANCEL");
}

void DemoWindow::fileCB(Widget, XtPointer, XtPointer) {
  VkFileSelectionDialog *f = getTheFileSelectionDialog();
  // postAndWait returns only once the dialog is answered, so fileName is read after the choice.
  if (f->postAndWait() == VkDialogManager::OK)
    std::printf("file OK %s\n", f->fileName());
  else
    std::printf("file CANCEL\n");
}

void DemoWindow::saveCB(Widget, XtPointer c, XtPointer) {
  self(c)->_graph->saveToFile();
  std::printf("save done\n");
}

void DemoWindow::quitCB(Widget, XtPointer, XtPointer) { theApplication->quitYourself(); }

void DemoWindow::editModeCB(Widget, XtPointer c, XtPointer call) {
  const int set = static_cast<XmToggleButtonCallbackStruct *>(call)->set;
  std::printf("toggle Edit Mode set=%d\n", set);
  // One toggle drives both resources, so arcs become editable exactly when adding is allowed.
  XtVaSetValues(self(c)->_graph->graphWidget(), SgNeditableArcs, set ? True : False, SgNokToAdd, set ? True : False,
                nullptr);
}

void DemoWindow::proceedCB(Widget, XtPointer, XtPointer call) {
  proceedEdits = static_cast<XmToggleButtonCallbackStruct *>(call)->set;
  std::printf("toggle Proceed set=%d\n", proceedEdits);
}

void DemoWindow::resetCB(Widget, XtPointer c, XtPointer) {
  VkMenu *edit = dynamic_cast<VkMenu *>(self(c)->menu()->findNamedItem("Edit"));
  // Only the toggle's look is cleared here; proceedEdits is set false directly below, so the flag
  // ends false whether or not setVisualState runs proceedCB.
  if (auto *t = dynamic_cast<VkMenuToggle *>(edit ? edit->findNamedItem("Proceed") : nullptr)) t->setVisualState(false);
  proceedEdits = false;
  std::printf("reset\n");
}

void DemoWindow::dumpCB(Widget, XtPointer c, XtPointer) { self(c)->dump(); }

void DemoWindow::layoutCB(Widget, XtPointer c, XtPointer) {
  self(c)->_graph->doLayout();
  std::printf("layout done\n");
}

void DemoWindow::subtreeCB(Widget, XtPointer c, XtPointer) {
  Cardinal n = 0;
  // Only the first selected node is used. A selection without a VkNode in its XmNuserData skips
  // the layout but still prints.
  WidgetList sel = SgGraphGetSelectedNodes(self(c)->_graph->graphWidget(), &n);
  XtPointer data = nullptr;
  if (n) XtVaGetValues(sel[0], XmNuserData, &data, nullptr);
  if (data) self(c)->_graph->doSubtreeLayout(static_cast<VkNode *>(data));
  std::printf("subtree layout %s\n", n ? nodeName(sel[0]) : "(none)");
}

void DemoWindow::busyCB(Widget, XtPointer, XtPointer) {
  // The application is held busy for 300 ms inside the callback; isBusy is printed while busy and
  // again after notBusy.
  theApplication->busy("Working...");
  std::printf("busy %d\n", theApplication->isBusy());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  theApplication->notBusy();
  std::printf("busy %d\n", theApplication->isBusy());
}

// Shows a 32x24 picture on the node "tex_0" through its XmNlabelPixmap.
void DemoWindow::pictureCB(Widget, XtPointer c, XtPointer) {
  VkNode *n = self(c)->_graph->find("tex_0");
  if (!n || !n->baseWidget()) return;
  Widget g = self(c)->_graph->graphWidget();
  Display *d = XtDisplay(g);
  const int screen = DefaultScreen(d);
  // The pixmap uses the default screen's depth: black, with the top-left and bottom-right 16x12
  // quarters white.
  Pixmap p = XCreatePixmap(d, RootWindow(d, screen), 32, 24, DefaultDepth(d, screen));
  GC gc = XCreateGC(d, p, 0, nullptr);
  XSetForeground(d, gc, BlackPixel(d, screen));
  XFillRectangle(d, p, gc, 0, 0, 32, 24);
  XSetForeground(d, gc, WhitePixel(d, screen));
  XFillRectangle(d, p, gc, 0, 0, 16, 12);
  XFillRectangle(d, p, gc, 16, 12, 16, 12);
  XFreeGC(d, gc);
  XtVaSetValues(n->baseWidget(), XmNlabelPixmap, p, nullptr);
  unsigned char type = 0;
  // The label type shows whether setting XmNlabelPixmap alone switched the label to a picture.
  XtVaGetValues(n->baseWidget(), XmNlabelType, &type, nullptr);
  std::printf("picture %s\n", type == XmPIXMAP ? "shown" : "not shown");
}

// Removes the first selected arc from the nodes and the widget.
void DemoWindow::deleteArcCB(Widget, XtPointer c, XtPointer) {
  Widget g = self(c)->_graph->graphWidget();
  Cardinal n = 0;
  SgArc *arcs = SgGraphGetSelectedArcs(g, &n);
  Widget from, to;
  // An arc whose end nodes cannot be read counts as none selected.
  if (!n || !SgGraphGetArcNodes(g, arcs[0], &from, &to)) {
    std::printf("delete arc: none selected\n");
    return;
  }
  XtPointer pd = nullptr, cd = nullptr;
  XtVaGetValues(from, XmNuserData, &pd, nullptr);
  XtVaGetValues(to, XmNuserData, &cd, nullptr);
  auto *parent = static_cast<VkNode *>(pd), *child = static_cast<VkNode *>(cd);
  // The VkNode links are cut in both directions before the widget's arc is removed; removed
  // reports the widget's own result.
  parent->removeChild(child);
  child->removeParent(parent);
  const Boolean removed = SgGraphRemoveArcBetweenNodes(g, from, to);
  std::printf("delete arc %s->%s removed=%d\n", parent->name(), child->name(), removed);
}

void DemoWindow::postAnswerCB(Widget, XtPointer client, XtPointer) {
  std::printf("posted answer %s\n", static_cast<const char *>(client));
}

void DemoWindow::postQuestionCB(Widget, XtPointer, XtPointer) {
  // post returns before the dialog is answered, so "posted" prints first and postAnswerCB prints
  // later.
  getTheQuestionDialog()->post("Answer me later?", postAnswerCB, postAnswerCB, nullptr, const_cast<char *>("given"));
  std::printf("posted\n");
}

void DemoWindow::clearCB(Widget, XtPointer c, XtPointer) {
  // After removeAll the printed count should be 0; doLayout then runs on the empty graph.
  self(c)->_graph->removeAll();
  self(c)->_graph->doLayout();
  std::printf("cleared %d\n", self(c)->_graph->numNodes());
}

void DemoWindow::newNodeCB(Widget, XtPointer, XtPointer call) {
  auto *cbs = static_cast<SgGraphCallbackStruct *>(call);
  std::printf("newNode reason=%d x=%d y=%d\n", cbs->reason, cbs->x, cbs->y);
  // The graph widget reads proceed after the callback returns; with the Proceed toggle off the new
  // node is refused.
  cbs->proceed = proceedEdits;
}

void DemoWindow::newArcCB(Widget, XtPointer, XtPointer call) {
  auto *cbs = static_cast<SgGraphCallbackStruct *>(call);
  std::printf("newArc reason=%d parent=%s child=%s\n", cbs->reason, nodeName(cbs->new_parent), nodeName(cbs->new_child));
  cbs->proceed = proceedEdits;
}

void DemoWindow::arcMovedCB(Widget, XtPointer, XtPointer call) {
  auto *cbs = static_cast<SgGraphCallbackStruct *>(call);
  std::printf("arcMoved reason=%d old=%s->%s new=%s->%s\n", cbs->reason, nodeName(cbs->old_parent),
              nodeName(cbs->old_child), nodeName(cbs->new_parent), nodeName(cbs->new_child));
  cbs->proceed = proceedEdits;
}

void DemoWindow::defaultActionCB(Widget, XtPointer, XtPointer call) {
  auto *cbs = static_cast<SgGraphCallbackStruct *>(call);
  std::printf("defaultAction reason=%d node=%s\n", cbs->reason, nodeName(cbs->node));
}

// Waits until everything sent so far has been drawn.
void settle() {
  XSync(theApplication->display(), False);
  theApplication->handlePendingEvents();
  XSync(theApplication->display(), False);
  theApplication->handlePendingEvents();
}

double msSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The graph is generated before the clock starts, so the first time covers only making the nodes
// and arcs, laying them out and drawing them; the second times a fresh layout and redraw of the
// same graph.
int bench(DemoWindow *w, int n) {
  const vkdemo::SampleGraph g = vkdemo::largeDag(n);
  settle();
  const auto t0 = std::chrono::steady_clock::now();
  w->loadGraph(g);
  settle();
  const double total = msSince(t0);
  const auto t1 = std::chrono::steady_clock::now();
  w->graph()->doLayout();
  settle();
  std::printf("vk: %d nodes, %zu arcs made, laid out and shown in %.1f ms (a second layout and redraw: %.1f ms)\n",
              n, g.arcs.size(), total, msSince(t1));
  return 0;
}

// The peer: the same number of plain Motif labels (each a window) in a
// scrolled bulletin board, placed on a grid, made and shown the same way.
int peer(VkSimpleWindow *w, int n) {
  // The window is shown and settled with an empty scrolled window before timing starts, as bench
  // shows its window before loadGraph.
  Widget sw = XtVaCreateWidget("peer", xmScrolledWindowWidgetClass, w->mainWindowWidget(), XmNscrollingPolicy,
                               XmAUTOMATIC, XmNwidth, 700, XmNheight, 500, nullptr);
  w->addView(sw);
  w->show();
  settle();
  const auto t0 = std::chrono::steady_clock::now();
  Widget bb = XtVaCreateWidget("board", xmBulletinBoardWidgetClass, sw, XmNresizePolicy, XmRESIZE_NONE, XmNwidth,
                               100 * 60, XmNheight, 30 * (n / 60 + 1), nullptr);
  std::vector<Widget> labels;
  for (int i = 0; i < n; ++i) {
    const std::string name = "node_" + std::to_string(i);
    labels.push_back(XtVaCreateWidget(name.c_str(), xmLabelWidgetClass, bb, XmNx, (i % 60) * 100, XmNy, (i / 60) * 30,
                                      nullptr));
  }
  // Labels are made unmanaged and managed in a single call, so the board works out its geometry
  // once rather than per label.
  XtManageChildren(labels.data(), Cardinal(labels.size()));
  XtManageChild(bb);
  settle();
  std::printf("peer (plain Motif labels): %d made and shown in %.1f ms\n", n, msSince(t0));
  return 0;
}

}  // namespace

// Two components giving one widget name different default labels, one of
// them also set by the user's resources: reports the labels the widgets got.
class Panel : public VkComponent {
 public:
  // Registers this panel's default label under the parent before any widget exists, so titleLabel
  // picks it up when it is created.
  Panel(const char *name, Widget parent, const char *label) : VkComponent(name) {
    const std::string line = std::string("*titleLabel.labelString: ") + label;
    const String resources[] = {const_cast<char *>(line.c_str()), nullptr};
    setDefaultResources(parent, resources);
    _baseWidget = XtCreateWidget(name, xmBulletinBoardWidgetClass, parent, nullptr, 0);
    installDestroyHandler();
    _title = XtCreateManagedWidget("titleLabel", xmLabelWidgetClass, _baseWidget, nullptr, 0);
  }
  std::string title() const {
    XmString s = nullptr;
    XtVaGetValues(_title, XmNlabelString, &s, nullptr);
    // The text is extracted from the XmString and both copies are freed; an empty string comes
    // back when extraction fails.
    char *t = static_cast<char *>(XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
    std::string r = t ? t : "";
    XtFree(t);
    XmStringFree(s);
    return r;
  }

 private:
  Widget _title;
};

void checkResources(VkApp *app) {
  // The line goes into the screen's database before the panels exist, so it applies to betaPanel's
  // label as it is created; alpha has no such entry and shows its own default.
  XrmDatabase db = XtScreenDatabase(XtScreen(app->baseWidget()));
  XrmPutLineResource(&db, "*betaPanel*titleLabel.labelString: From the user");
  Panel alpha("alphaPanel", app->baseWidget(), "Alpha"), beta("betaPanel", app->baseWidget(), "Beta");
  std::printf("resources alpha=%s beta=%s\n", alpha.title().c_str(), beta.title().c_str());
}

int main(int argc, char **argv) {
  // Line-buffered output lets a script reading through a pipe see every line as soon as it is
  // printed.
  setvbuf(stdout, nullptr, _IOLBF, 0);
  VkApp *app = new VkApp("Vkdemo", &argc, argv);
  // Installed right after the application is made, so every shell created from here on reports its
  // geometry when mapped.
  XtAddCallback(XtHooksOfDisplay(app->display()), XtNcreateHook, widgetCreated, nullptr);
  app->setVersionString("vkdemo 1.0");
  checkResources(app);
  int nodes = 0, benchNodes = 0, peerNodes = 0;
  // A flag in the last position has no value and is ignored; a value atoi cannot read gives 0,
  // which leaves that mode off. --peer is checked first, then --bench, and --nodes only picks the
  // graph size.
  for (int i = 1; i + 1 < argc; ++i) {
    if (!std::strcmp(argv[i], "--nodes")) nodes = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--bench")) benchNodes = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--peer")) peerNodes = std::atoi(argv[i + 1]);
  }
  if (peerNodes > 0) {
    // The peer run uses a plain window without menus or graph.
    auto *w = new VkSimpleWindow("vkdemo");
    const int rc = peer(w, peerNodes);
    delete app;
    return rc;
  }
  auto *w = new DemoWindow("vkdemo");
  if (benchNodes > 0) {
    w->show();
    const int rc = bench(w, benchNodes);
    delete app;
    return rc;
  }
  // VKDEMO_DIR, when set, is where the file selection dialog starts.
  if (const char *dir = std::getenv("VKDEMO_DIR")) getTheFileSelectionDialog()->setDirectory(dir);
  w->loadGraph(nodes > 0 ? vkdemo::largeDag(nodes) : vkdemo::smallScene());
  w->show();
  settle();
  std::printf("version %s\n", app->versionString());
  // "ready" comes only after the window is shown and settled, so a script waiting for it can start
  // sending input.
  std::printf("ready\n");
  app->run();
  // run returns after quitYourself, so "loop ended" marks a normal exit.
  std::printf("loop ended\n");
  delete app;
  return 0;
}
