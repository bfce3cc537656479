/* The graph widget: a Motif manager whose children are the graph's nodes and
 * which draws the arcs between them, lets the user select and edit them with
 * the mouse, and lays them out.
 *
 * Nodes: any managed child (normally a label gadget) is a node; its position
 * is the widget's business (see SgGraphDoLayout). Arcs go from a parent node
 * to a child node and are drawn from border to border, with arrowheads as
 * "arcDirection" and "arcWidth" say:
 *   arcDirection  SgArcUndirected (0) no arrowheads, SgArcToChild (1) at the
 *                 child end, SgArcToParent (2) at the parent end, SgArcBothWays
 *                 (3) at both;
 *   arcWidth      the arrowhead's size in pixels: it is arcWidth/2 long and
 *                 arcWidth/2 wide at its base (0: none).
 *
 * Mouse (button 1): a click selects a node or an arc (Shift adds it to the
 * selection, or takes it out if it was in), a click on empty space clears the
 * selection; a double-click on a node calls XmNdefaultActionCallback with
 * reason SgCR_NODE_DEFAULT_ACTION (54). While "editableArcs" (and XmNeditable)
 * is True, dragging from one node to another calls "newArcCallback", and
 * dragging an end of a selected arc (the small squares) to another node calls
 * "arcMovedCallback". A click on empty space while "okToAdd" (and XmNeditable)
 * is True calls "newNodeCallback". The widget makes such an edit itself (adds
 * the arc, moves the arc's end, adds a label gadget named "newNode" where the
 * user clicked) only if every callback left `proceed` True. The wheel scrolls
 * (Shift: sideways).
 *
 * Large graphs: the widget shows a view of an unbounded plane of 32-bit
 * coordinates; SgCreateScrolledGraph puts it in a scrolled window whose
 * scroll bars move the view.
 */
#ifndef SG_GRAPH_H
#define SG_GRAPH_H

#include <Xm/Xm.h>

#ifdef __cplusplus
extern "C" {
#endif

extern WidgetClass sgGraphWidgetClass;

#define SgNeditableArcs "editableArcs"         /* Boolean, default False */
#define SgNokToAdd "okToAdd"                   /* Boolean, default False */
#define SgNarcWidth "arcWidth"                 /* int, default 16 */
#define SgNarcDirection "arcDirection"         /* int, default SgArcToChild */
#define SgNnewNodeCallback "newNodeCallback"   /* XtCallbackList */
#define SgNnewArcCallback "newArcCallback"     /* XtCallbackList */
#define SgNarcMovedCallback "arcMovedCallback" /* XtCallbackList */
/* Also: XmNeditable (Boolean, default True; False forbids every edit) and
 * XmNdefaultActionCallback. */

enum { SgArcUndirected = 0, SgArcToChild = 1, SgArcToParent = 2, SgArcBothWays = 3 };

enum { SgCR_NEW_NODE = 51, SgCR_NEW_ARC = 52, SgCR_ARC_MOVED = 53, SgCR_NODE_DEFAULT_ACTION = 54 };

typedef struct SgArcRec *SgArc;

typedef struct {
  int reason;
  XEvent *event;
  Widget node;       /* default action: the node double-clicked */
  Widget old_parent; /* arc moved: the arc's ends before the move */
  Widget old_child;
  Widget new_parent; /* new arc, arc moved: the ends the arc would have */
  Widget new_child;
  SgArc arc;         /* arc moved: the arc */
  int x, y;          /* new node: the point clicked, in graph coordinates */
  Boolean proceed;   /* clear it to keep the widget from making the edit */
} SgGraphCallbackStruct;

/* A graph inside a scrolled window (XtParent of the result, not managed). */
Widget SgCreateScrolledGraph(Widget parent, const char *name, ArgList args, Cardinal num_args);

/* Arcs. parent and child must be children of graph. */
SgArc SgGraphAddArc(Widget graph, Widget parent, Widget child);
/* Removes the first arc from parent to child; False if there is none. */
Boolean SgGraphRemoveArcBetweenNodes(Widget graph, Widget parent, Widget child);
void SgGraphRemoveAllArcs(Widget graph);
Boolean SgGraphGetArcNodes(Widget graph, SgArc arc, Widget *parent, Widget *child);
/* Where the arc is drawn, in the widget's window coordinates; False if it is
 * not shown (unknown arc, an end not managed). */
Boolean SgGraphGetArcPoints(Widget graph, SgArc arc, int *x1, int *y1, int *x2, int *y2);
/* Arrays owned by the widget, valid until the next call or change. The
 * selected ones come in the order they were selected. */
SgArc *SgGraphGetArcs(Widget graph, Cardinal *num_arcs);
SgArc *SgGraphGetSelectedArcs(Widget graph, Cardinal *num_arcs);
WidgetList SgGraphGetSelectedNodes(Widget graph, Cardinal *num_nodes);

/* Layout of the managed nodes: the whole graph, or the nodes reachable from
 * root laid out below root, which stays where it is. */
void SgGraphDoLayout(Widget graph);
void SgGraphDoSubtreeLayout(Widget graph, Widget root);
/* A node's place in graph coordinates (top-left). */
Boolean SgGraphGetNodePosition(Widget graph, Widget node, int *x, int *y);

#ifdef __cplusplus
}
#endif

#endif
