// The graph widget (see SgGraph.h).
#include "SgGraphP.h"

#include <X11/IntrinsicP.h>
#include <Xm/DrawP.h>
#include <Xm/LabelG.h>
#include <Xm/ScrollBar.h>
#include <Xm/ScrolledW.h>
#include <Xm/XmP.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "GraphLayout.h"

// One arc between two children of the graph widget. The widget owns every record: SgGraphAddArc
// allocates it, and removeArc and destroy delete it. An SgArc handed out is a pointer to one of
// these, so code that holds one across callbacks checks it with arcKnown before use.
struct SgArcRec {
  Widget parent, child;
  bool selected = false;
};

namespace {

// Pointer state. pressAction picks OnHandle, OnNode, OnArc or OnEmpty by hit test. motionAction
// turns OnNode into DrawingArc and OnHandle into MovingEnd once the pointer has travelled far
// enough. releaseAction acts on the mode it finds and always returns it to Idle.
enum class Mode { Idle, OnNode, OnArc, OnHandle, OnEmpty, DrawingArc, MovingEnd };

constexpr int kMargin = 12;       // around the laid-out picture
// Measured as the sum of horizontal and vertical travel, so 2 pixels right plus 2 down already
// starts a drag.
constexpr int kDragStart = 4;     // pointer travel that turns a press into a drag
constexpr int kArcSlop = 4;       // how near an arc a click must be
// drawArc fills a kHandle-wide square centred on the arc's end. handleAt accepts clicks up to
// kHandle away on either axis, so the area that takes a click is 13 by 13 pixels, larger than the
// drawn square.
constexpr int kHandle = 6;        // half size of an arc end's handle
// Nodes are placed in 16-bit Position fields, so far-away window coordinates cannot be stored.
// placeNodes parks every node outside the view at exactly (kPark, kPark), and redraw recognises
// parked nodes by that pair.
constexpr int kPark = -32000;     // where nodes out of view wait (no X coordinate overflow)

}  // namespace

// Per-widget state, reached through graph.impl; initialize creates it and destroy frees it.
// Selection is kept twice: as a flag on each node or arc, and in the ordered vectors below.
// setNodeSelected, setArcSelected and clearSelection keep both in step.
struct SgGraphImpl {
  std::vector<SgArcRec *> arcs;
  std::vector<SgArc> selectedArcs;      // selection order
  std::vector<Widget> selectedNodes;    // selection order
  // Arrays returned by the public getters live here. Each getter overwrites the array, so a result
  // stays valid only until the next call that fills the same vector.
  std::vector<SgArc> arcsOut;
  std::vector<Widget> nodesOut;
  // A node at graph position (gx, gy) appears at window position (gx - viewX, gy - viewY).
  long viewX = 0, viewY = 0;            // graph coordinates of the window's top-left
  // Scroll extent written by updateExtent; minX and minY never exceed 0, so the origin always
  // stays reachable.
  long minX = 0, minY = 0, maxX = 0, maxY = 0;
  Widget hbar = nullptr, vbar = nullptr;
  GC gc = nullptr, fillGc = nullptr, xorGc = nullptr;
  // the pointer
  Mode mode = Mode::Idle;
  // Hit found by pressAction; releaseAction acts on it later, and deleteChild and removeArc clear
  // it when its target goes away.
  Widget pressNode = nullptr;
  SgArc pressArc = nullptr;
  // For an arc end being dragged, true means the child end moves and the parent end stays.
  bool movingChildEnd = false;
  bool shift = false;
  // Window coordinates of the press, used only to decide when motion becomes a drag.
  int pressX = 0, pressY = 0;           // window coordinates
  // Whether an XOR line is on screen now. Drawing the same XOR line twice erases it, so this flag
  // must match the screen. refresh clears it because XClearWindow wipes the line.
  bool rubber = false;
  int rubberX1 = 0, rubberY1 = 0, rubberX2 = 0, rubberY2 = 0;
  // lastClickTime and lastClickNode let releaseAction recognise a second click on the same node as
  // a double click.
  Time lastClickTime = 0;
  Widget lastClickNode = nullptr;
  // Called by applied after the widget itself has carried out an edit.
  SgGraphEditHook hook = nullptr;
  XtPointer hookData = nullptr;
};

// Both macros assume w really is an SgGraph widget; the public entry points check this with
// XtIsSubclass first.
#define GW(w) (reinterpret_cast<SgGraphWidget>(w))
#define IMPL(w) (GW(w)->graph.impl)

namespace {

// Returns this widget's constraint part, which holds the node's graph position and its selected
// flag.
SgGraphConstraintPart &cons(Widget child) {
  return reinterpret_cast<SgGraphConstraintRec *>(child->core.constraints)->graph;
}

// A node takes part in drawing, hit tests and layout only while it is managed and not being
// destroyed.
bool isNode(Widget graph, Widget w) {
  return w && XtParent(w) == graph && XtIsManaged(w) && !w->core.being_destroyed;
}

// Unlike isNode, this does not require the child to be managed. Arcs may therefore join unmanaged
// children; they are kept but not drawn until both ends are managed.
bool isChild(Widget graph, Widget w) { return w && XtParent(w) == graph && !w->core.being_destroyed; }

// Outer size including the border on both sides, as placed and hit-tested.
int nodeW(Widget n) { return n->core.width + 2 * n->core.border_width; }
int nodeH(Widget n) { return n->core.height + 2 * n->core.border_width; }

// Linear search, used to check an arc pointer that callbacks may have removed in the meantime.
bool arcKnown(SgGraphImpl *g, SgArc a) { return a && std::find(g->arcs.begin(), g->arcs.end(), a) != g->arcs.end(); }

// ---------------------------------------------------------------- geometry

struct Box {
  double x, y, w, h;
  double cx() const { return x + w / 2; }
  double cy() const { return y + h / 2; }
};

// The graph argument is unused; the position comes from the constraint record, in graph
// coordinates.
Box boxOf(Widget graph, Widget n) {  // graph coordinates
  const auto &c = cons(n);
  (void)graph;
  return {double(c.x), double(c.y), double(nodeW(n)), double(nodeH(n))};
}

// Where the line from the box's centre towards (tx, ty) leaves the box.
void borderPoint(const Box &b, double tx, double ty, double &px, double &py) {
  const double dx = tx - b.cx(), dy = ty - b.cy();
  double t = 1;
  if (dx != 0) t = std::min(t, (b.w / 2) / std::fabs(dx));
  if (dy != 0) t = std::min(t, (b.h / 2) / std::fabs(dy));
  px = b.cx() + dx * t;
  py = b.cy() + dy * t;
}

// The arc's line in graph coordinates, border to border.
bool arcLine(Widget graph, SgArc a, double &x1, double &y1, double &x2, double &y2) {
  if (!isNode(graph, a->parent) || !isNode(graph, a->child)) return false;
  const Box p = boxOf(graph, a->parent), c = boxOf(graph, a->child);
  borderPoint(p, c.cx(), c.cy(), x1, y1);
  borderPoint(c, p.cx(), p.cy(), x2, y2);
  return true;
}

// Projects the point onto the segment, clamps the projection to the segment, and measures to that
// point. Example: point (5,5) and segment (0,0)-(10,0) give t=0.5 and distance 5. A zero-length
// segment gives the distance to its start.
double segmentDistance(double px, double py, double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1, dy = y2 - y1, len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((px - x1) * dx + (py - y1) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (x1 + t * dx), py - (y1 + t * dy));
}

// Clips a segment to a rectangle (Liang-Barsky); false if nothing is left.
bool clip(double &x1, double &y1, double &x2, double &y2, double left, double top, double right, double bottom) {
  double t0 = 0, t1 = 1;
  const double dx = x2 - x1, dy = y2 - y1;
  const double p[4] = {-dx, dx, -dy, dy}, q[4] = {x1 - left, right - x1, y1 - top, bottom - y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, r);
    else
      t1 = std::min(t1, r);
    if (t0 > t1) return false;
  }
  // When t0 stays 0 (or t1 stays 1), the end is recomputed exactly unchanged. drawArc relies on
  // that exact equality to tell clipped ends from intact ones.
  const double nx1 = x1 + t0 * dx, ny1 = y1 + t0 * dy, nx2 = x1 + t1 * dx, ny2 = y1 + t1 * dy;
  x1 = nx1, y1 = ny1, x2 = nx2, y2 = ny2;
  return true;
}

// ---------------------------------------------------------------- view

void updateExtent(Widget w) {
  SgGraphImpl *g = IMPL(w);
  bool any = false;
  long minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (Cardinal i = 0; i < GW(w)->composite.num_children; ++i) {
    Widget n = GW(w)->composite.children[i];
    if (!isNode(w, n)) continue;
    const auto &c = cons(n);
    // The first node seeds all four bounds, so the zero starting values never take part in the min
    // and max.
    if (!any) minX = c.x, minY = c.y, maxX = c.x + nodeW(n), maxY = c.y + nodeH(n);
    minX = std::min<long>(minX, c.x);
    minY = std::min<long>(minY, c.y);
    maxX = std::max<long>(maxX, c.x + nodeW(n));
    maxY = std::max<long>(maxY, c.y + nodeH(n));
    any = true;
  }
  // Example: nodes spanning x 100..300 give minX = min(0, 88) = 0 and maxX = 312. A node at x =
  // -50 gives minX = -62.
  g->minX = std::min<long>(0, minX - kMargin);
  g->minY = std::min<long>(0, minY - kMargin);
  g->maxX = any ? maxX + kMargin : 0;
  g->maxY = any ? maxY + kMargin : 0;
}

// Clamps value in place even when there is no bar. The range is raised to at least one view wide,
// so the slider never outgrows it. Example: lo 0, hi 312, view 640 gives hi 640, slider 640, and
// value forced to 0. Bounds are narrowed to half the int range before Motif sees them.
void setBar(Widget bar, long lo, long hi, long view, long &value) {
  hi = std::max(hi, lo + view);
  hi = std::max(hi, lo + 1);
  const long slider = std::max(1L, std::min(view, hi - lo));
  value = std::clamp(value, lo, hi - slider);
  if (!bar) return;
  XtVaSetValues(bar, XmNminimum, int(std::max<long>(lo, INT_MIN / 2)), XmNmaximum, int(std::min<long>(hi, INT_MAX / 2)),
                XmNsliderSize, int(slider), XmNvalue, int(value), XmNincrement, 20, XmNpageIncrement,
                int(std::max(1L, view - 20)), nullptr);
}

// Also clamps viewX and viewY to the extent, which scrollTo relies on.
void updateScrollBars(Widget w) {
  SgGraphImpl *g = IMPL(w);
  setBar(g->hbar, g->minX, g->maxX, w->core.width, g->viewX);
  setBar(g->vbar, g->minY, g->maxY, w->core.height, g->viewY);
}

// Nodes in view get window coordinates; the others wait far outside it.
void placeNodes(Widget w) {
  SgGraphImpl *g = IMPL(w);
  const long W = w->core.width, H = w->core.height;
  for (Cardinal i = 0; i < GW(w)->composite.num_children; ++i) {
    Widget n = GW(w)->composite.children[i];
    if (!isNode(w, n)) continue;
    const auto &c = cons(n);
    long x = c.x - g->viewX, y = c.y - g->viewY;
    // A node that does not overlap the window is parked, so its window coordinate never has to fit
    // into a Position.
    if (x + nodeW(n) < 0 || y + nodeH(n) < 0 || x > W || y > H) x = y = kPark;
    if (XtIsWidget(n)) {
      XtMoveWidget(n, Position(x), Position(y));
    } else {
      n->core.x = Position(x);
      n->core.y = Position(y);
    }
  }
}

// Needs the window, so it runs lazily once the widget is realized. xorGc draws foreground XOR
// background: over the background this gives the foreground colour, and a second draw restores the
// pixels. IncludeInferiors lets the rubber line show over child windows.
void makeGCs(Widget w) {
  SgGraphImpl *g = IMPL(w);
  if (g->gc || !XtIsRealized(w)) return;
  Display *d = XtDisplay(w);
  XGCValues v;
  v.foreground = GW(w)->manager.foreground;
  v.background = w->core.background_pixel;
  g->gc = XCreateGC(d, XtWindow(w), GCForeground | GCBackground, &v);
  v.foreground = GW(w)->manager.top_shadow_color;
  g->fillGc = XCreateGC(d, XtWindow(w), GCForeground, &v);
  v.foreground = GW(w)->manager.foreground ^ w->core.background_pixel;
  v.function = GXxor;
  v.subwindow_mode = IncludeInferiors;
  g->xorGc = XCreateGC(d, XtWindow(w), GCForeground | GCFunction | GCSubwindowMode, &v);
}

// Filled triangle with its tip at (tipX, tipY), pointing away from (fromX, fromY), size/2 long and
// size/2 wide. Example: size 16 gives a triangle 8 long with corners 4 either side of the shaft.
void drawArrow(Display *d, Window win, GC gc, double tipX, double tipY, double fromX, double fromY, int size) {
  const double len = size / 2.0, half = size / 4.0;
  const double dx = tipX - fromX, dy = tipY - fromY, l = std::hypot(dx, dy);
  if (l < 1 || len < 1) return;
  const double ux = dx / l, uy = dy / l;
  XPoint pts[3];
  pts[0] = {short(std::lround(tipX)), short(std::lround(tipY))};
  pts[1] = {short(std::lround(tipX - ux * len - uy * half)), short(std::lround(tipY - uy * len + ux * half))};
  pts[2] = {short(std::lround(tipX - ux * len + uy * half)), short(std::lround(tipY - uy * len - ux * half))};
  XFillPolygon(d, win, gc, pts, 3, Convex, CoordModeOrigin);
}

// Draws in window coordinates. The caller must have made the GCs, as redraw and SgGraphAddArc do.
void drawArc(Widget w, SgArc a) {
  SgGraphImpl *g = IMPL(w);
  Display *d = XtDisplay(w);
  Window win = XtWindow(w);
  const long W = w->core.width, H = w->core.height;
  if (!isNode(w, a->parent) || !isNode(w, a->child)) return;
  const bool edit = GW(w)->graph.editable && GW(w)->graph.editable_arcs;
  XSetLineAttributes(d, g->gc, a->selected ? 3 : 1, LineSolid, CapButt, JoinMiter);
  // A self-arc is drawn as a 20-pixel circle that overlaps the node's right edge by 8 pixels. Hit
  // tests skip these.
  if (a->parent == a->child) {  // a loop on the node's right side
    const Box b = boxOf(w, a->parent);
    const long x = long(b.x + b.w) - g->viewX - 8, y = long(b.cy()) - g->viewY - 10;
    if (x > -40 && y > -40 && x < W + 40 && y < H + 40) XDrawArc(d, win, g->gc, int(x), int(y), 20, 20, 0, 360 * 64);
    return;
  }
  double x1, y1, x2, y2;
  arcLine(w, a, x1, y1, x2, y2);
  x1 -= g->viewX, x2 -= g->viewX, y1 -= g->viewY, y2 -= g->viewY;
  const double ox1 = x1, oy1 = y1, ox2 = x2, oy2 = y2;
  // Clipping to a rectangle 100 pixels beyond the window keeps coordinates small enough for X's
  // 16-bit drawing requests, even for arcs between distant nodes.
  if (!clip(x1, y1, x2, y2, -100, -100, W + 100, H + 100)) return;
  XDrawLine(d, win, g->gc, int(std::lround(x1)), int(std::lround(y1)), int(std::lround(x2)), int(std::lround(y2)));
  const int size = GW(w)->graph.arc_width, dir = GW(w)->graph.arc_direction;
  // An arrowhead or handle is drawn only at an end that lies inside the clip rectangle. Its
  // position then comes from the unclipped coordinates.
  const bool tipChild = x2 == ox2 && y2 == oy2, tipParent = x1 == ox1 && y1 == oy1;  // ends not clipped away
  if (size > 0 && (dir == SgArcToChild || dir == SgArcBothWays) && tipChild) drawArrow(d, win, g->gc, ox2, oy2, ox1, oy1, size);
  if (size > 0 && (dir == SgArcToParent || dir == SgArcBothWays) && tipParent) drawArrow(d, win, g->gc, ox1, oy1, ox2, oy2, size);
  // Handles appear only while arcs are editable, matching pressAction, which looks for handles
  // only then.
  if (a->selected && edit) {
    if (tipParent) XFillRectangle(d, win, g->gc, int(ox1) - kHandle / 2, int(oy1) - kHandle / 2, kHandle, kHandle);
    if (tipChild) XFillRectangle(d, win, g->gc, int(ox2) - kHandle / 2, int(oy2) - kHandle / 2, kHandle, kHandle);
  }
}

// Paints in layers: selection fills first, then arcs, then gadgets, then node outlines on top.
// When a region is given it clips gc and fillGc, and both are reset at the end. xorGc is never
// clipped.
void redraw(Widget w, XEvent *event, Region region) {
  if (!XtIsRealized(w)) return;
  makeGCs(w);
  SgGraphImpl *g = IMPL(w);
  Display *d = XtDisplay(w);
  Window win = XtWindow(w);
  if (region) {
    XSetRegion(d, g->gc, region);
    XSetRegion(d, g->fillGc, region);
  }
  const long W = w->core.width, H = w->core.height;
  // Parked nodes are skipped, so off-screen nodes cost nothing to paint.
  auto inView = [&](Widget n) { return n->core.x != kPark || n->core.y != kPark; };
  for (Widget n : g->selectedNodes)
    if (isNode(w, n) && inView(n)) XFillRectangle(d, win, g->fillGc, n->core.x, n->core.y, nodeW(n), nodeH(n));
  for (SgArc a : g->arcs) {
    // cheap rejection before any arithmetic on far-away arcs
    if (!isNode(w, a->parent) || !isNode(w, a->child)) continue;
    const auto &p = cons(a->parent), &c = cons(a->child);
    // Bounding box of both end nodes, in window coordinates. Arcs whose box lies more than 40
    // pixels outside the window are skipped before drawArc does any work.
    const long lx = std::min(p.x, c.x) - g->viewX, hx = std::max(p.x + nodeW(a->parent), c.x + nodeW(a->child)) - g->viewX;
    const long ly = std::min(p.y, c.y) - g->viewY, hy = std::max(p.y + nodeH(a->parent), c.y + nodeH(a->child)) - g->viewY;
    if (hx < -40 || hy < -40 || lx > W + 40 || ly > H + 40) continue;
    drawArc(w, a);
  }
  XSetLineAttributes(d, g->gc, 1, LineSolid, CapButt, JoinMiter);
  // XmeRedisplayGadgets is driven by an Expose event, so a call without one gets a synthetic
  // exposure of the whole window.
  XEvent whole{};  // a full redraw stands for an exposure of the whole window
  if (!event) {
    whole.xexpose.type = Expose;
    whole.xexpose.display = d;
    whole.xexpose.window = win;
    whole.xexpose.width = w->core.width;
    whole.xexpose.height = w->core.height;
    event = &whole;
  }
  XmeRedisplayGadgets(w, event, region);
  for (Cardinal i = 0; i < GW(w)->composite.num_children; ++i) {
    Widget n = GW(w)->composite.children[i];
    if (!isNode(w, n) || !inView(n)) continue;
    const bool sel = cons(n).selected;
    XSetLineAttributes(d, g->gc, sel ? 3 : 1, LineSolid, CapButt, JoinMiter);
    const int o = sel ? 1 : 0;
    // A selected node's 3-pixel outline is inset by one pixel, so the thick line stays within the
    // node's own box.
    XDrawRectangle(d, win, g->gc, n->core.x + o, n->core.y + o, nodeW(n) - 1 - 2 * o, nodeH(n) - 1 - 2 * o);
  }
  XSetLineAttributes(d, g->gc, 1, LineSolid, CapButt, JoinMiter);
  if (region) {
    XSetClipMask(d, g->gc, None);
    XSetClipMask(d, g->fillGc, None);
  }
}

// XClearWindow also removes any rubber line, hence the reset. Callers that keep a drag going draw
// the line again afterwards.
void refresh(Widget w) {
  if (!XtIsRealized(w)) return;
  IMPL(w)->rubber = false;
  XClearWindow(XtDisplay(w), XtWindow(w));
  redraw(w, nullptr, nullptr);
}

// After nodes moved or the graph changed size.
void relayoutView(Widget w) {
  updateExtent(w);
  updateScrollBars(w);
  placeNodes(w);
  refresh(w);
}

// The requested position may be out of range; updateScrollBars pulls it back before nodes are
// placed.
void scrollTo(Widget w, long x, long y) {
  SgGraphImpl *g = IMPL(w);
  g->viewX = x;
  g->viewY = y;
  updateScrollBars(w);  // clamps
  placeNodes(w);
  const bool rubber = g->rubber;
  refresh(w);
  // refresh has wiped the line, so it is drawn again at its old window coordinates and the flag
  // restored; the next XOR then erases it properly.
  if (rubber) {  // the drag goes on: keep its line where the pointer is
    g->rubber = true;
    XDrawLine(XtDisplay(w), XtWindow(w), g->xorGc, g->rubberX1, g->rubberY1, g->rubberX2, g->rubberY2);
  }
}

// Bar values are graph coordinates, because setBar gives the bars the graph's extent as their
// range.
void scrollBarMoved(Widget bar, XtPointer client, XtPointer call) {
  Widget w = static_cast<Widget>(client);
  auto *cbs = static_cast<XmScrollBarCallbackStruct *>(call);
  SgGraphImpl *g = IMPL(w);
  if (bar == g->hbar)
    scrollTo(w, cbs->value, g->viewY);
  else
    scrollTo(w, g->viewX, cbs->value);
}

// ---------------------------------------------------------------- selection

void setNodeSelected(Widget w, Widget n, bool on) {
  SgGraphImpl *g = IMPL(w);
  auto &c = cons(n);
  if (bool(c.selected) == on) return;
  c.selected = on;
  if (on)
    g->selectedNodes.push_back(n);
  else
    g->selectedNodes.erase(std::remove(g->selectedNodes.begin(), g->selectedNodes.end(), n), g->selectedNodes.end());
}

// Same rule as setNodeSelected: no duplicates in selectedArcs, and the flag and vector change
// together.
void setArcSelected(Widget w, SgArc a, bool on) {
  SgGraphImpl *g = IMPL(w);
  if (a->selected == on) return;
  a->selected = on;
  if (on)
    g->selectedArcs.push_back(a);
  else
    g->selectedArcs.erase(std::remove(g->selectedArcs.begin(), g->selectedArcs.end(), a), g->selectedArcs.end());
}

// Changes state only; callers repaint with refresh.
void clearSelection(Widget w) {
  SgGraphImpl *g = IMPL(w);
  for (Widget n : g->selectedNodes) cons(n).selected = False;
  for (SgArc a : g->selectedArcs) a->selected = false;
  g->selectedNodes.clear();
  g->selectedArcs.clear();
}

// The arc is deselected and any pending press on it cancelled before deletion, so no list or press
// field keeps a freed pointer.
void removeArc(Widget w, SgArc a) {
  SgGraphImpl *g = IMPL(w);
  setArcSelected(w, a, false);
  g->arcs.erase(std::remove(g->arcs.begin(), g->arcs.end(), a), g->arcs.end());
  if (g->pressArc == a) g->pressArc = nullptr, g->mode = Mode::Idle;
  delete a;
}

// ---------------------------------------------------------------- hit tests (graph coordinates)

Widget nodeAt(Widget w, long x, long y) {
  for (Cardinal i = GW(w)->composite.num_children; i-- > 0;) {
    Widget n = GW(w)->composite.children[i];
    if (!isNode(w, n)) continue;
    const auto &c = cons(n);
    if (x >= c.x && y >= c.y && x < c.x + nodeW(n) && y < c.y + nodeH(n)) return n;
  }
  return nullptr;
}

// Returns the nearest arc within kArcSlop pixels (with 0.5 of rounding slack). Self-loops are
// never hit. On an exact tie the earlier arc wins, because the comparison is strict.
SgArc arcAt(Widget w, long x, long y) {
  SgArc best = nullptr;
  double bestD = kArcSlop + 0.5;
  for (SgArc a : IMPL(w)->arcs) {
    double x1, y1, x2, y2;
    if (a->parent == a->child || !arcLine(w, a, x1, y1, x2, y2)) continue;
    const double d = segmentDistance(x, y, x1, y1, x2, y2);
    if (d < bestD) bestD = d, best = a;
  }
  return best;
}

// An end handle of a selected arc: sets childEnd to which end it is.
SgArc handleAt(Widget w, long x, long y, bool &childEnd) {
  for (SgArc a : IMPL(w)->selectedArcs) {
    double x1, y1, x2, y2;
    if (a->parent == a->child || !arcLine(w, a, x1, y1, x2, y2)) continue;
    if (std::fabs(x - x2) <= kHandle && std::fabs(y - y2) <= kHandle) return childEnd = true, a;
    if (std::fabs(x - x1) <= kHandle && std::fabs(y - y1) <= kHandle) return childEnd = false, a;
  }
  return nullptr;
}

// ---------------------------------------------------------------- edits

bool arcsEditable(Widget w) { return GW(w)->graph.editable && GW(w)->graph.editable_arcs; }

// The hook runs only for edits the widget has carried out itself, after the change.
void applied(Widget w, SgGraphCallbackStruct *cbs) {
  SgGraphImpl *g = IMPL(w);
  if (g->hook) g->hook(w, cbs, g->hookData);
}

// Callbacks can veto by clearing proceed, and they may destroy the nodes. Both are checked after
// the callbacks have run.
void reportNewArc(Widget w, XEvent *event, Widget parent, Widget child) {
  SgGraphCallbackStruct cbs{};
  cbs.reason = SgCR_NEW_ARC;
  cbs.event = event;
  cbs.new_parent = parent;
  cbs.new_child = child;
  cbs.proceed = True;
  XtCallCallbackList(w, GW(w)->graph.new_arc_callback, &cbs);
  // isChild rather than isNode: the arc is still added if a callback unmanaged an end, and it
  // stays invisible until that end is managed again.
  if (cbs.proceed && isChild(w, parent) && isChild(w, child)) {
    SgGraphAddArc(w, parent, child);
    applied(w, &cbs);
  }
}

// Only the endpoints of the existing record change, so the SgArc handle stays the same across the
// move.
void reportMovedArc(Widget w, XEvent *event, SgArc a, Widget parent, Widget child) {
  SgGraphCallbackStruct cbs{};
  cbs.reason = SgCR_ARC_MOVED;
  cbs.event = event;
  cbs.arc = a;
  cbs.old_parent = a->parent;
  cbs.old_child = a->child;
  cbs.new_parent = parent;
  cbs.new_child = child;
  cbs.proceed = True;
  XtCallCallbackList(w, GW(w)->graph.arc_moved_callback, &cbs);
  // The callbacks may have removed the arc or the nodes meanwhile.
  if (cbs.proceed && arcKnown(IMPL(w), a) && isChild(w, parent) && isChild(w, child)) {
    a->parent = parent;
    a->child = child;
    applied(w, &cbs);
    refresh(w);
  }
}

// After the callbacks agree, a label gadget is created centred on the click. Managing it triggers
// changeManaged, which updates the extent and repaints.
void reportNewNode(Widget w, XEvent *event, long x, long y) {
  SgGraphCallbackStruct cbs{};
  cbs.reason = SgCR_NEW_NODE;
  cbs.event = event;
  cbs.x = int(x);
  cbs.y = int(y);
  cbs.proceed = True;
  XtCallCallbackList(w, GW(w)->graph.new_node_callback, &cbs);
  if (!cbs.proceed) return;
  Widget n = XtVaCreateWidget("newNode", xmLabelGadgetClass, w, XmNtraversalOn, False, XmNmarginWidth, 6,
                              XmNmarginHeight, 3, nullptr);
  // Example: a click at (200,100) with a 60x24 node gives a top-left of (170,88). This overwrites
  // the kMargin default set by constraintInitialize.
  cons(n).x = int(x - nodeW(n) / 2);
  cons(n).y = int(y - nodeH(n) / 2);
  XtManageChild(n);
  cbs.node = n;
  applied(w, &cbs);
}

// Notification only: proceed is set but never read afterwards.
void reportDefaultAction(Widget w, XEvent *event, Widget node) {
  SgGraphCallbackStruct cbs{};
  cbs.reason = SgCR_NODE_DEFAULT_ACTION;
  cbs.event = event;
  cbs.node = node;
  cbs.proceed = True;
  XtCallCallbackList(w, GW(w)->graph.default_action_callback, &cbs);
}

// ---------------------------------------------------------------- pointer actions

void drawRubber(Widget w, int x1, int y1, int x2, int y2) {
  SgGraphImpl *g = IMPL(w);
  makeGCs(w);
  if (!g->xorGc) return;
  if (g->rubber) XDrawLine(XtDisplay(w), XtWindow(w), g->xorGc, g->rubberX1, g->rubberY1, g->rubberX2, g->rubberY2);
  g->rubber = true;
  g->rubberX1 = x1, g->rubberY1 = y1, g->rubberX2 = x2, g->rubberY2 = y2;
  XDrawLine(XtDisplay(w), XtWindow(w), g->xorGc, x1, y1, x2, y2);
}

void eraseRubber(Widget w) {
  SgGraphImpl *g = IMPL(w);
  if (g->rubber && g->xorGc)
    XDrawLine(XtDisplay(w), XtWindow(w), g->xorGc, g->rubberX1, g->rubberY1, g->rubberX2, g->rubberY2);
  g->rubber = false;
}

// Hit priority is an arc handle, then a node, then an arc, then empty space. Handles count only
// while arcs are editable. Event coordinates are turned into graph coordinates by adding the view
// offset.
void pressAction(Widget w, XEvent *event, String *, Cardinal *) {
  if (event->type != ButtonPress) return;
  SgGraphImpl *g = IMPL(w);
  const long x = event->xbutton.x + g->viewX, y = event->xbutton.y + g->viewY;
  g->pressX = event->xbutton.x;
  g->pressY = event->xbutton.y;
  // Remembered for releaseAction, which decides toggle-or-replace on the state at press time.
  g->shift = event->xbutton.state & ShiftMask;
  g->pressNode = nullptr;
  g->pressArc = nullptr;
  bool childEnd = false;
  if (arcsEditable(w) && (g->pressArc = handleAt(w, x, y, childEnd))) {
    g->movingChildEnd = childEnd;
    g->mode = Mode::OnHandle;
  } else if ((g->pressNode = nodeAt(w, x, y))) {
    g->mode = Mode::OnNode;
  } else if ((g->pressArc = arcAt(w, x, y))) {
    g->mode = Mode::OnArc;
  } else {
    g->mode = Mode::OnEmpty;
  }
}

// Distance is measured from the press point. Once a drag mode is entered it holds until release,
// even if the pointer comes back.
void motionAction(Widget w, XEvent *event, String *, Cardinal *) {
  if (event->type != MotionNotify) return;
  SgGraphImpl *g = IMPL(w);
  const int ex = event->xmotion.x, ey = event->xmotion.y;
  const bool far = std::abs(ex - g->pressX) + std::abs(ey - g->pressY) >= kDragStart;
  // The pressed node may have been unmanaged since the press, and the pressed arc removed; both
  // are checked before a drag begins.
  if (g->mode == Mode::OnNode && far && arcsEditable(w) && isNode(w, g->pressNode)) g->mode = Mode::DrawingArc;
  if (g->mode == Mode::OnHandle && far && arcsEditable(w) && arcKnown(g, g->pressArc)) g->mode = Mode::MovingEnd;
  if (g->mode == Mode::DrawingArc) {
    const Box b = boxOf(w, g->pressNode);
    // The rubber line runs from the pressed node's centre to the pointer, in window coordinates.
    drawRubber(w, int(b.cx() - g->viewX), int(b.cy() - g->viewY), ex, ey);
  } else if (g->mode == Mode::MovingEnd) {
    double x1, y1, x2, y2;
    if (!arcLine(w, g->pressArc, x1, y1, x2, y2)) return;
    // Anchors the line at the end that is not being dragged.
    const double fx = g->movingChildEnd ? x1 : x2, fy = g->movingChildEnd ? y1 : y2;  // the end that stays
    drawRubber(w, int(fx - g->viewX), int(fy - g->viewY), ex, ey);
  }
}

// The rubber line is erased and the mode reset before any callback runs, so callbacks and
// re-entrant events find the widget Idle.
void releaseAction(Widget w, XEvent *event, String *, Cardinal *) {
  if (event->type != ButtonRelease) return;
  SgGraphImpl *g = IMPL(w);
  eraseRubber(w);
  const Mode mode = g->mode;
  g->mode = Mode::Idle;
  const long x = event->xbutton.x + g->viewX, y = event->xbutton.y + g->viewY;
  Widget target = nodeAt(w, x, y);
  switch (mode) {
    case Mode::DrawingArc:
      // Releasing over empty space or over the starting node adds nothing, so the pointer cannot
      // create self-loops.
      if (target && target != g->pressNode && arcsEditable(w)) reportNewArc(w, event, g->pressNode, target);
      return;
    case Mode::MovingEnd: {
      SgArc a = g->pressArc;
      if (!target || !arcKnown(g, a) || !arcsEditable(w)) return;
      Widget np = g->movingChildEnd ? a->parent : target, nc = g->movingChildEnd ? target : a->child;
      // Moving an end so the arc would become a loop, or back where it was, is dropped without
      // calling any callback.
      if (np == nc || (np == a->parent && nc == a->child)) return;
      reportMovedArc(w, event, a, np, nc);
      return;
    }
    case Mode::OnNode: {
      Widget n = g->pressNode;
      if (!isNode(w, n)) return;
      // A double click is an unshifted second release on the same node within the display's
      // multi-click time.
      const bool dbl = !g->shift && n == g->lastClickNode &&
                       event->xbutton.time - g->lastClickTime <= Time(XtGetMultiClickTime(XtDisplay(w)));
      if (g->shift) {
        setNodeSelected(w, n, !cons(n).selected);
      } else {
        clearSelection(w);
        setNodeSelected(w, n, true);
      }
      // After a double click the memory is cleared, so a third quick click starts a new pair
      // instead of firing again.
      g->lastClickNode = dbl ? nullptr : n;
      g->lastClickTime = event->xbutton.time;
      refresh(w);
      if (dbl) reportDefaultAction(w, event, n);
      return;
    }
    case Mode::OnArc:
    // A handle that was pressed but never dragged behaves like a click on its arc.
    case Mode::OnHandle: {
      SgArc a = g->pressArc;
      if (!arcKnown(g, a)) return;
      if (g->shift) {
        setArcSelected(w, a, !a->selected);
      } else {
        clearSelection(w);
        setArcSelected(w, a, true);
      }
      g->lastClickNode = nullptr;
      refresh(w);
      return;
    }
    case Mode::OnEmpty:
      g->lastClickNode = nullptr;
      if (!g->shift) {
        clearSelection(w);
        refresh(w);
      }
      // Shift only keeps the current selection; an unshifted click on empty space also clears it.
      // A new node is offered either way when adding is allowed.
      if (GW(w)->graph.editable && GW(w)->graph.ok_to_add) reportNewNode(w, event, x, y);
      return;
    case Mode::Idle:
      return;
  }
}

// The first parameter starting with 'u' scrolls back by 40 pixels; anything else scrolls forward.
// Shift scrolls sideways.
void scrollAction(Widget w, XEvent *event, String *params, Cardinal *num) {
  if (event->type != ButtonPress || *num < 1) return;
  SgGraphImpl *g = IMPL(w);
  const bool side = event->xbutton.state & ShiftMask;
  const long step = 40 * (params[0][0] == 'u' ? -1 : 1);
  if (side)
    scrollTo(w, g->viewX + step, g->viewY);
  else
    scrollTo(w, g->viewX, g->viewY + step);
  if (g->mode == Mode::DrawingArc || g->mode == Mode::MovingEnd) motionAction(w, event, params, num);
}

XtActionsRec actions[] = {
    {const_cast<char *>("SgPress"), pressAction},
    {const_cast<char *>("SgMotion"), motionAction},
    {const_cast<char *>("SgRelease"), releaseAction},
    {const_cast<char *>("SgScroll"), scrollAction},
};

// Buttons 4 and 5 are the usual wheel buttons under X.
char translations[] =
    "<Btn1Down>: SgPress()\n"
    "<Btn1Motion>: SgMotion()\n"
    "<Btn1Up>: SgRelease()\n"
    "<Btn4Down>: SgScroll(up)\n"
    "<Btn5Down>: SgScroll(down)";

// ---------------------------------------------------------------- class methods

#define OFF(f) XtOffsetOf(SgGraphRec, graph.f)
// Defaults: editable on, arc editing and node adding off, arrowheads 16 pixels, pointing to the
// child.
XtResource resources[] = {
    {const_cast<char *>(XmNeditable), const_cast<char *>(XmCEditable), const_cast<char *>(XmRBoolean), sizeof(Boolean),
     OFF(editable), const_cast<char *>(XmRImmediate), reinterpret_cast<XtPointer>(True)},
    {const_cast<char *>(SgNeditableArcs), const_cast<char *>("EditableArcs"), const_cast<char *>(XmRBoolean),
     sizeof(Boolean), OFF(editable_arcs), const_cast<char *>(XmRImmediate), reinterpret_cast<XtPointer>(False)},
    {const_cast<char *>(SgNokToAdd), const_cast<char *>("OkToAdd"), const_cast<char *>(XmRBoolean), sizeof(Boolean),
     OFF(ok_to_add), const_cast<char *>(XmRImmediate), reinterpret_cast<XtPointer>(False)},
    {const_cast<char *>(SgNarcWidth), const_cast<char *>("ArcWidth"), const_cast<char *>(XmRInt), sizeof(int),
     OFF(arc_width), const_cast<char *>(XmRImmediate), reinterpret_cast<XtPointer>(16)},
    {const_cast<char *>(SgNarcDirection), const_cast<char *>("ArcDirection"), const_cast<char *>(XmRInt), sizeof(int),
     OFF(arc_direction), const_cast<char *>(XmRImmediate), reinterpret_cast<XtPointer>(SgArcToChild)},
    {const_cast<char *>(SgNnewNodeCallback), const_cast<char *>(XmCCallback), const_cast<char *>(XmRCallback),
     sizeof(XtCallbackList), OFF(new_node_callback), const_cast<char *>(XmRImmediate), nullptr},
    {const_cast<char *>(SgNnewArcCallback), const_cast<char *>(XmCCallback), const_cast<char *>(XmRCallback),
     sizeof(XtCallbackList), OFF(new_arc_callback), const_cast<char *>(XmRImmediate), nullptr},
    {const_cast<char *>(SgNarcMovedCallback), const_cast<char *>(XmCCallback), const_cast<char *>(XmRCallback),
     sizeof(XtCallbackList), OFF(arc_moved_callback), const_cast<char *>(XmRImmediate), nullptr},
    {const_cast<char *>(XmNdefaultActionCallback), const_cast<char *>(XmCCallback), const_cast<char *>(XmRCallback),
     sizeof(XtCallbackList), OFF(default_action_callback), const_cast<char *>(XmRImmediate), nullptr},
};
#undef OFF

// A widget created without a size gets 640x480, the same size queryGeometry asks for.
void initialize(Widget, Widget w, ArgList, Cardinal *) {
  IMPL(w) = new SgGraphImpl;
  if (w->core.width == 0) w->core.width = 640;
  if (w->core.height == 0) w->core.height = 480;
}

// IMPL is set to null afterwards, and deleteChild checks for that before touching graph state.
void destroy(Widget w) {
  SgGraphImpl *g = IMPL(w);
  Display *d = XtDisplay(w);
  for (GC gc : {g->gc, g->fillGc, g->xorGc})
    if (gc) XFreeGC(d, gc);
  for (SgArc a : g->arcs) delete a;
  delete g;
  IMPL(w) = nullptr;
}

// The extent does not change on resize, but the clamping and the set of parked nodes do.
void resize(Widget w) {
  updateScrollBars(w);
  placeNodes(w);
  refresh(w);
}

// During a drag, a partial redraw could leave fragments of the XOR line. So the whole window is
// repainted and the line drawn once more.
void expose(Widget w, XEvent *event, Region region) {
  SgGraphImpl *g = IMPL(w);
  if (!g->rubber) {
    redraw(w, event, region);
    return;
  }
  // During a drag: redraw all, so that no piece of the old line stays behind.
  refresh(w);
  g->rubber = true;
  XDrawLine(XtDisplay(w), XtWindow(w), g->xorGc, g->rubberX1, g->rubberY1, g->rubberX2, g->rubberY2);
}

// Turning arc editing off mid-drag cancels the drag and erases its line. Returns True, asking for
// a redisplay, when a resource that affects drawing changed.
Boolean setValues(Widget old, Widget, Widget w, ArgList, Cardinal *) {
  const SgGraphPart &o = GW(old)->graph, &n = GW(w)->graph;
  if (!arcsEditable(w)) {
    SgGraphImpl *g = IMPL(w);
    if (g->mode == Mode::DrawingArc || g->mode == Mode::MovingEnd || g->mode == Mode::OnHandle) {
      eraseRubber(w);
      g->mode = Mode::Idle;
    }
  }
  return o.arc_width != n.arc_width || o.arc_direction != n.arc_direction || o.editable != n.editable ||
         o.editable_arcs != n.editable_arcs;
}

// Prefers 640x480. Agrees when asked for exactly that, says No when already at that size, and
// otherwise offers it as a compromise.
XtGeometryResult queryGeometry(Widget w, XtWidgetGeometry *request, XtWidgetGeometry *reply) {
  reply->request_mode = CWWidth | CWHeight;
  reply->width = 640;
  reply->height = 480;
  if ((request->request_mode & CWWidth) && (request->request_mode & CWHeight) && request->width == reply->width &&
      request->height == reply->height)
    return XtGeometryYes;
  if (w->core.width == reply->width && w->core.height == reply->height) return XtGeometryNo;
  return XtGeometryAlmost;
}

// Nodes may change their size (a new label or picture); where they stand is ours.
XtGeometryResult geometryManager(Widget child, XtWidgetGeometry *request, XtWidgetGeometry *) {
  if ((request->request_mode & CWX && request->x != child->core.x) ||
      (request->request_mode & CWY && request->y != child->core.y))
    return XtGeometryNo;
  if (request->request_mode & XtCWQueryOnly) return XtGeometryYes;
  if (request->request_mode & CWWidth) child->core.width = request->width;
  if (request->request_mode & CWHeight) child->core.height = request->height;
  if (request->request_mode & CWBorderWidth) child->core.border_width = request->border_width;
  Widget w = XtParent(child);
  updateExtent(w);
  updateScrollBars(w);
  if (XtIsRealized(w)) XClearArea(XtDisplay(w), XtWindow(w), 0, 0, 0, 0, True);
  return XtGeometryYes;
}

// Scans backwards because setNodeSelected and setArcSelected erase from the very vectors being
// scanned. Arcs are deselected once either end is no longer a managed node.
void changeManaged(Widget w) {
  XmeNavigChangeManaged(w);
  SgGraphImpl *g = IMPL(w);
  // Unmanaged nodes leave the selection.
  for (size_t i = g->selectedNodes.size(); i-- > 0;)
    if (!isNode(w, g->selectedNodes[i])) setNodeSelected(w, g->selectedNodes[i], false);
  for (size_t i = g->selectedArcs.size(); i-- > 0;) {
    SgArc a = g->selectedArcs[i];
    if (!isNode(w, a->parent) || !isNode(w, a->child)) setArcSelected(w, a, false);
  }
  relayoutView(w);
}

// Arcs touching the child are gathered first and removed afterwards, because removeArc erases from
// the list being scanned. Graph state is released before the manager's own delete_child runs.
void deleteChild(Widget child) {
  Widget w = XtParent(child);
  SgGraphImpl *g = IMPL(w);
  if (g) {
    setNodeSelected(w, child, false);
    std::vector<SgArc> gone;
    for (SgArc a : g->arcs)
      if (a->parent == child || a->child == child) gone.push_back(a);
    for (SgArc a : gone) removeArc(w, a);
    if (g->pressNode == child) g->pressNode = nullptr, g->mode = Mode::Idle;
    if (g->lastClickNode == child) g->lastClickNode = nullptr;
  }
  reinterpret_cast<CompositeWidgetClass>(xmManagerWidgetClass)->composite_class.delete_child(child);
}

// New nodes start at the margin; reportNewNode and the layout calls overwrite this.
void constraintInitialize(Widget, Widget child, ArgList, Cardinal *) {
  auto &c = cons(child);
  c.x = kMargin;
  c.y = kMargin;
  c.selected = False;
}

}  // namespace

extern "C" {
// Subclass of XmManager with constraints. The Motif manager part inherits the widget's
// translations, so the pointer bindings above stay in force.
SgGraphClassRec sgGraphClassRec = {
    {
        /* superclass */ reinterpret_cast<WidgetClass>(&xmManagerClassRec),
        /* class_name */ const_cast<char *>("SgGraph"),
        /* widget_size */ sizeof(SgGraphRec),
        /* class_initialize */ nullptr,
        /* class_part_initialize */ nullptr,
        /* class_inited */ False,
        /* initialize */ initialize,
        /* initialize_hook */ nullptr,
        /* realize */ XtInheritRealize,
        /* actions */ actions,
        /* num_actions */ XtNumber(actions),
        /* resources */ resources,
        /* num_resources */ XtNumber(resources),
        /* xrm_class */ NULLQUARK,
        /* compress_motion */ True,
        /* compress_exposure */ XtExposeCompressMaximal,
        /* compress_enterleave */ True,
        /* visible_interest */ False,
        /* destroy */ destroy,
        /* resize */ resize,
        /* expose */ expose,
        /* set_values */ setValues,
        /* set_values_hook */ nullptr,
        /* set_values_almost */ XtInheritSetValuesAlmost,
        /* get_values_hook */ nullptr,
        /* accept_focus */ nullptr,
        /* version */ XtVersion,
        /* callback_private */ nullptr,
        /* tm_table */ translations,
        /* query_geometry */ queryGeometry,
        /* display_accelerator */ nullptr,
        /* extension */ nullptr,
    },
    {
        /* geometry_manager */ geometryManager,
        /* change_managed */ changeManaged,
        /* insert_child */ XtInheritInsertChild,
        /* delete_child */ deleteChild,
        /* extension */ nullptr,
    },
    {
        /* resources */ nullptr,
        /* num_resources */ 0,
        /* constraint_size */ sizeof(SgGraphConstraintRec),
        /* initialize */ constraintInitialize,
        /* destroy */ nullptr,
        /* set_values */ nullptr,
        /* extension */ nullptr,
    },
    {
        /* translations */ XtInheritTranslations,
        /* syn_resources */ nullptr,
        /* num_syn_resources */ 0,
        /* syn_constraint_resources */ nullptr,
        /* num_syn_constraint_resources */ 0,
        /* parent_process */ XmInheritParentProcess,
        /* extension */ nullptr,
    },
    {
        /* extension */ nullptr,
    },
};

WidgetClass sgGraphWidgetClass = reinterpret_cast<WidgetClass>(&sgGraphClassRec);

// Returns the graph, not the scrolled window. The scrolled window is its parent and is left
// unmanaged. Both bars report while dragging and on release, so the view follows the slider live.
Widget SgCreateScrolledGraph(Widget parent, const char *name, ArgList args, Cardinal num_args) {
  Widget sw = XtVaCreateWidget(name, xmScrolledWindowWidgetClass, parent, XmNscrollingPolicy, XmAPPLICATION_DEFINED,
                               XmNvisualPolicy, XmVARIABLE, XmNscrollBarDisplayPolicy, XmSTATIC, nullptr);
  Widget hbar = XtVaCreateManagedWidget("hbar", xmScrollBarWidgetClass, sw, XmNorientation, XmHORIZONTAL, nullptr);
  Widget vbar = XtVaCreateManagedWidget("vbar", xmScrollBarWidgetClass, sw, XmNorientation, XmVERTICAL, nullptr);
  Widget graph = XtCreateManagedWidget("graphWidget", sgGraphWidgetClass, sw, args, num_args);
  XmScrolledWindowSetAreas(sw, hbar, vbar, graph);
  SgGraphImpl *g = IMPL(graph);
  g->hbar = hbar;
  g->vbar = vbar;
  for (Widget bar : {hbar, vbar}) {
    XtAddCallback(bar, XmNvalueChangedCallback, scrollBarMoved, graph);
    XtAddCallback(bar, XmNdragCallback, scrollBarMoved, graph);
  }
  updateScrollBars(graph);
  return graph;
}

// Duplicates and self-loops are accepted. Returns null unless both ends are children of this
// graph. An arc between visible nodes is drawn at once; a loop triggers a full refresh instead.
SgArc SgGraphAddArc(Widget graph, Widget parent, Widget child) {
  if (!graph || !XtIsSubclass(graph, sgGraphWidgetClass) || !isChild(graph, parent) || !isChild(graph, child))
    return nullptr;
  SgArc a = new SgArcRec{parent, child};
  IMPL(graph)->arcs.push_back(a);
  if (isNode(graph, parent) && isNode(graph, child) && XtIsRealized(graph)) {
    if (parent == child) {
      refresh(graph);
    } else {
      makeGCs(graph);
      drawArc(graph, a);
    }
  }
  return a;
}

// Removes only the first matching arc in arc order. It returns at once, since removeArc has
// changed the vector being iterated.
Boolean SgGraphRemoveArcBetweenNodes(Widget graph, Widget parent, Widget child) {
  if (!graph || !XtIsSubclass(graph, sgGraphWidgetClass)) return False;
  for (SgArc a : IMPL(graph)->arcs)
    if (a->parent == parent && a->child == child) {
      removeArc(graph, a);
      refresh(graph);
      return True;
    }
  return False;
}

// Taking arcs from the back makes each erase in removeArc cheap.
void SgGraphRemoveAllArcs(Widget graph) {
  if (!graph || !XtIsSubclass(graph, sgGraphWidgetClass)) return;
  SgGraphImpl *g = IMPL(graph);
  while (!g->arcs.empty()) removeArc(graph, g->arcs.back());
  refresh(graph);
}

Boolean SgGraphGetArcNodes(Widget graph, SgArc arc, Widget *parent, Widget *child) {
  if (!graph || !XtIsSubclass(graph, sgGraphWidgetClass) || !arcKnown(IMPL(graph), arc)) return False;
  if (parent) *parent = arc->parent;
  if (child) *child = arc->child;
  return True;
}

// Points are in window coordinates, border to border. Returns False when either end is not a
// managed node.
Boolean SgGraphGetArcPoints(Widget graph, SgArc arc, int *x1, int *y1, int *x2, int *y2) {
  if (!graph || !XtIsSubclass(graph, sgGraphWidgetClass) || !arcKnown(IMPL(graph), arc)) return False;
  double a, b, c, d;
  if (!arcLine(graph, arc, a, b, c, d)) return False;
  SgGraphImpl *g = IMPL(graph);
  *x1 = int(std::lround(a - g->viewX));
  *y1 = int(std::lround(b - g->viewY));
  *x2 = int(std::lround(c - g->viewX));
  *y2 = int(std::lround(d - g->viewY));
  return True;
}

// The copy lives in arcsOut, shared with SgGraphGetSelectedArcs, so either call replaces the
// other's result.
SgArc *SgGraphGetArcs(Widget graph, Cardinal *num_arcs) {
  if (!graph || !XtIsSubclass(graph, sgGraphWidgetClass)) return *num_arcs = 0, nullptr;
  SgGraphImpl *g = IMPL(graph);
  g->arcsOut = g->arcs;
  *num_arcs = Cardinal(g->arcsOut.size());
  return g->arcsOut.data();
}

SgArc *SgGraphGetSelectedArcs(Widget graph, Cardinal *num_arcs) {
  if (!graph || !XtIsSubclass(graph, sgGraphWidgetClass)) return *num_arcs = 0, nullptr;
  SgGraphImpl *g = IMPL(graph);
  g->arcsOut = g->selectedArcs;
  *num_arcs = Cardinal(g->arcsOut.size());
  return g->arcsOut.data();
}

WidgetList SgGraphGetSelectedNodes(Widget graph, Cardinal *num_nodes) {
  if (!graph || !XtIsSubclass(graph, sgGraphWidgetClass)) return *num_nodes = 0, nullptr;
  SgGraphImpl *g = IMPL(graph);
  g->nodesOut = g->selectedNodes;
  *num_nodes = Cardinal(g->nodesOut.size());
  return g->nodesOut.data();
}

// Top-left in graph coordinates. This works for unmanaged children too.
Boolean SgGraphGetNodePosition(Widget graph, Widget node, int *x, int *y) {
  if (!graph || !XtIsSubclass(graph, sgGraphWidgetClass) || !isChild(graph, node)) return False;
  *x = cons(node).x;
  *y = cons(node).y;
  return True;
}

// Numbers the managed nodes 0..n-1 in child order, as the layout functions need, with their sizes
// and current positions. Arcs with an end that is not a managed node are left out.
static void collect(Widget graph, std::vector<Widget> &nodes, std::vector<vklayout::Size> &sizes,
                    std::vector<vklayout::Arc> &arcs, std::vector<vklayout::Point> &pos) {
  std::vector<int> index(GW(graph)->composite.num_children, -1);
  for (Cardinal i = 0; i < GW(graph)->composite.num_children; ++i) {
    Widget n = GW(graph)->composite.children[i];
    if (!isNode(graph, n)) continue;
    index[i] = int(nodes.size());
    nodes.push_back(n);
    sizes.push_back({nodeW(n), nodeH(n)});
    pos.push_back({cons(n).x, cons(n).y});
  }
  // Children are few per parent but arcs many: find node indices by pointer.
  std::vector<std::pair<Widget, int>> byWidget;
  for (size_t i = 0; i < nodes.size(); ++i) byWidget.push_back({nodes[i], int(i)});
  std::sort(byWidget.begin(), byWidget.end());
  auto find = [&](Widget w) {
    // Pairing with -1 lands on a widget's entry, because real indices are never negative.
    auto it = std::lower_bound(byWidget.begin(), byWidget.end(), std::make_pair(w, -1));
    return it != byWidget.end() && it->first == w ? it->second : -1;
  };
  for (SgArc a : IMPL(graph)->arcs) {
    const int p = find(a->parent), c = find(a->child);
    if (p >= 0 && c >= 0) arcs.push_back({p, c});
  }
}

// Every managed node is placed anew with the widget's own margin, and then the view is rebuilt to
// fit.
void SgGraphDoLayout(Widget graph) {
  if (!graph || !XtIsSubclass(graph, sgGraphWidgetClass)) return;
  std::vector<Widget> nodes;
  std::vector<vklayout::Size> sizes;
  std::vector<vklayout::Arc> arcs;
  std::vector<vklayout::Point> pos;
  collect(graph, nodes, sizes, arcs, pos);
  vklayout::Params params;
  params.margin = kMargin;
  pos = vklayout::layoutAll(sizes, arcs, params);
  for (size_t i = 0; i < nodes.size(); ++i) cons(nodes[i]).x = pos[i].x, cons(nodes[i]).y = pos[i].y;
  relayoutView(graph);
}

void SgGraphDoSubtreeLayout(Widget graph, Widget root) {
  if (!graph || !XtIsSubclass(graph, sgGraphWidgetClass) || !isNode(graph, root)) return;
  std::vector<Widget> nodes;
  std::vector<vklayout::Size> sizes;
  std::vector<vklayout::Arc> arcs;
  std::vector<vklayout::Point> pos;
  collect(graph, nodes, sizes, arcs, pos);
  // root passed isNode above, so it is always found among the collected nodes.
  const int r = int(std::find(nodes.begin(), nodes.end(), root) - nodes.begin());
  vklayout::Params params;
  params.margin = kMargin;
  vklayout::layoutSubtree(sizes, arcs, r, pos, params);
  for (size_t i = 0; i < nodes.size(); ++i) cons(nodes[i]).x = pos[i].x, cons(nodes[i]).y = pos[i].y;
  relayoutView(graph);
}

// Replaces any earlier hook; a null hook turns notification off.
void SgGraphSetEditHook(Widget graph, SgGraphEditHook hook, XtPointer data) {
  if (!graph || !XtIsSubclass(graph, sgGraphWidgetClass)) return;
  IMPL(graph)->hook = hook;
  IMPL(graph)->hookData = data;
}
}
