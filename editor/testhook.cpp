/*
 * Writes test reports to stdout only when the testHooks resource is on. install reads the switch
 * and, when it is on, adds a create hook so that every shell created afterwards gets shellEvent,
 * which reports its widget tree each time it maps. attach adds property events on the main
 * window's shell, so setting VELD_TEST_DUMP there prints a dump of win's graph. ready and opened
 * print one-line markers. The shared state is set by install and then by attach, and dump relies
 * on attach having set win.
 */
#include "testhook.h"

#include <X11/IntrinsicP.h>
#include <X11/Xatom.h>
#include <X11/Xresource.h>
#include <Xm/MessageB.h>
#include <Xm/Xm.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "GraphWindow.h"
#include "SgGraph.h"
#include "VkApp.h"
#include "VkMenu.h"

namespace testhook {
namespace {

bool on = false;
GraphWindow *win = nullptr;
Atom dumpAtom = None;
// Set when this variable is initialised at program start, so the milliseconds printed by opened
// count from then.
const auto started = std::chrono::steady_clock::now();

// Arcs print graph node names where a widget has a VkNode; otherwise they print the widget name,
// or "(none)" for a null widget.
const char *nodeName(Widget w) {
  if (!w) return "(none)";
  VkNode *n = nodeOfWidget(w);
  return n ? n->name() : XtName(w);
}

// The widget's top-left corner translated into root-window coordinates.
void rootPosition(Widget w, int &x, int &y) {
  Position rx = 0, ry = 0;
  XtTranslateCoords(w, 0, 0, &rx, &ry);
  x = rx, y = ry;
}

// Recursive: each managed child that is not a shell prints one geom line. Pop-up shells are
// skipped because they report when they map themselves. Message boxes also print their message
// text.
void reportGeometry(Widget shell, Widget w) {
  WidgetList kids = nullptr;
  Cardinal n = 0;
  // A widget that is not composite leaves n at 0, which ends the recursion.
  if (XtIsComposite(w)) XtVaGetValues(w, XmNchildren, &kids, XmNnumChildren, &n, nullptr);
  for (Cardinal i = 0; i < n; ++i) {
    Widget c = kids[i];
    if (XtIsShell(c) || !XtIsManaged(c)) continue;
    int x, y;
    rootPosition(c, x, y);
    std::printf("geom\t%s\t%s\t%d %d %d %d\n", XtName(shell), XtName(c), x, y, c->core.width, c->core.height);
    if (XmIsMessageBox(c)) {
      XmString s = nullptr;
      XtVaGetValues(c, XmNmessageString, &s, nullptr);
      char *t = s ? static_cast<char *>(XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0,
                                                        XmOUTPUT_ALL))
                  : nullptr;
      std::printf("message\t%s\t%s\n", XtName(shell), t ? t : "");
      XtFree(t);
      XmStringFree(s);
    }
    reportGeometry(shell, c);
  }
}

// Node and arc positions are offset by the graph widget's root position. A node counts as shown
// when its rectangle overlaps the graph area: x=-30 with width 40 gives -30+40=10>0, so it is
// shown. Unmanaged nodes are not listed.
void dump() {
  VkGraph *graph = win->graph();
  Widget g = graph->graphWidget();
  std::printf("dump begin\n");
  int gx, gy;
  rootPosition(g, gx, gy);
  std::printf("graphwin %d %d %d %d\n", gx, gy, g->core.width, g->core.height);
  for (int i = 0; i < graph->numNodes(); ++i) {
    VkNode *n = graph->node(i);
    Widget w = n->baseWidget();
    if (!w || !XtIsManaged(w)) continue;
    const int x = w->core.x, y = w->core.y;
    const bool inView = x + int(w->core.width) > 0 && y + int(w->core.height) > 0 && x < int(g->core.width) &&
                        y < int(g->core.height);
    std::printf("node %s %d %d %d %d %s %s\n", n->name(), gx + x, gy + y, w->core.width, w->core.height,
                inView ? "shown" : "hidden", n->label());
  }
  Cardinal na = 0;
  SgArc *arcs = SgGraphGetArcs(g, &na);
  const std::vector<SgArc> all(arcs, arcs + na);
  for (SgArc a : all) {
    Widget p, c;
    int x1, y1, x2, y2;
    SgGraphGetArcNodes(g, a, &p, &c);
    // An arc for which SgGraphGetArcPoints gives no end points is printed as hidden.
    if (SgGraphGetArcPoints(g, a, &x1, &y1, &x2, &y2))
      std::printf("arc %s %s %d %d %d %d\n", nodeName(p), nodeName(c), gx + x1, gy + y1, gx + x2, gy + y2);
    else
      std::printf("arc %s %s hidden\n", nodeName(p), nodeName(c));
  }
  SgArc *sel = SgGraphGetSelectedArcs(g, &na);
  std::printf("selarcs");
  for (Cardinal i = 0; i < na; ++i) {
    Widget p, c;
    SgGraphGetArcNodes(g, sel[i], &p, &c);
    std::printf(" %s->%s", nodeName(p), nodeName(c));
  }
  std::printf("\n");
  for (int i = 0; i < graph->numNodes(); ++i) {
    VkNode *n = graph->node(i);
    std::printf("vknode %s children", n->name());
    for (int k = 0; k < n->numChildren(); ++k) std::printf(" %s", n->child(k)->name());
    std::printf("\n");
  }
  // The state line shows two graph resources and two menu toggles; a toggle that is not found
  // prints 0.
  Boolean arcsOn = False, addOn = False;
  XtVaGetValues(g, SgNeditableArcs, &arcsOn, SgNokToAdd, &addOn, nullptr);
  auto *tex = dynamic_cast<VkMenuToggle *>(win->menu()->findNamedItem("Display Texture Image"));
  auto *mode = dynamic_cast<VkMenuToggle *>(win->menu()->findNamedItem("Edit Mode"));
  std::printf("state editableArcs=%d okToAdd=%d editmode=%d teximage=%d file=%s\n", arcsOn, addOn,
              mode && mode->getState(), tex && tex->getState(), win->fileName().c_str());
  std::printf("version %s\n", theApplication->versionString());
  std::printf("dump end\n");
  std::fflush(stdout);
}

// One handler for both cases. MapNotify on any shell reports its tree and then "mapped".
// PropertyNotify dumps only when VELD_TEST_DUMP gets a new value, so deleting the property prints
// nothing.
void shellEvent(Widget shell, XtPointer, XEvent *event, Boolean *) {
  if (event->type == MapNotify) {
    reportGeometry(shell, shell);
    std::printf("mapped\t%s\n", XtName(shell));
    std::fflush(stdout);
  } else if (event->type == PropertyNotify && event->xproperty.atom == dumpAtom &&
             event->xproperty.state == PropertyNewValue) {
    dump();
  }
}

// Only shells get the structure handler, and dialog shells are shells too, so each one reports
// when it maps.
void widgetCreated(Widget, XtPointer, XtPointer call) {
  auto *hook = static_cast<XtCreateHookDataRec *>(call);
  if (hook->type == XtHcreate && XtIsShell(hook->widget))
    XtAddEventHandler(hook->widget, StructureNotifyMask, False, shellEvent, nullptr);
}

}  // namespace

bool enabled() { return on; }

// Looks up NAME.testHooks with class CLASS.TestHooks. Only "on", "true", "True" or "1" switch the
// hooks on; any other value, or no resource, leaves them off. This must run before any window is
// built, because the create hook sees only widgets created after it.
void install() {
  Display *d = theApplication->display();
  String name = nullptr, cls = nullptr;
  XtGetApplicationNameAndClass(d, &name, &cls);
  const std::string rname = std::string(name) + ".testHooks", rclass = std::string(cls) + ".TestHooks";
  char *type = nullptr;
  XrmValue value{};
  if (!XrmGetResource(XtDatabase(d), rname.c_str(), rclass.c_str(), &type, &value) || !value.addr) return;
  const char *v = value.addr;
  on = !std::strcmp(v, "on") || !std::strcmp(v, "true") || !std::strcmp(v, "True") || !std::strcmp(v, "1");
  if (!on) return;
  dumpAtom = XInternAtom(d, "VELD_TEST_DUMP", False);
  XtAddCallback(XtHooksOfDisplay(d), XtNcreateHook, widgetCreated, nullptr);
}

// The main shell already has its structure handler from the create hook; this adds property events
// so that a dump can be asked for.
void attach(GraphWindow *window) {
  if (!on) return;
  win = window;
  XtAddEventHandler(window->shellWidget(), PropertyChangeMask, False, shellEvent, nullptr);
}

void ready() {
  if (!on) return;
  std::printf("ready\n");
  std::fflush(stdout);
}

void opened(const char *path) {
  if (!on) return;
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
  std::printf("opened %s %lld\n", path, static_cast<long long>(ms));
  std::fflush(stdout);
}

}  // namespace testhook
