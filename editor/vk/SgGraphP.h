/* Private records of the graph widget, for the widget itself and the graph
 * component over it. */
#ifndef SG_GRAPH_P_H
#define SG_GRAPH_P_H

#include <Xm/ManagerP.h>

#include "SgGraph.h"

struct SgGraphImpl;

typedef struct {
  XtPointer extension;
} SgGraphClassPart;

typedef struct _SgGraphClassRec {
  CoreClassPart core_class;
  CompositeClassPart composite_class;
  ConstraintClassPart constraint_class;
  XmManagerClassPart manager_class;
  SgGraphClassPart graph_class;
} SgGraphClassRec;

typedef struct {
  Boolean editable;
  Boolean editable_arcs;
  Boolean ok_to_add;
  int arc_width;
  int arc_direction;
  XtCallbackList new_node_callback;
  XtCallbackList new_arc_callback;
  XtCallbackList arc_moved_callback;
  XtCallbackList default_action_callback;
  struct SgGraphImpl *impl;
} SgGraphPart;

typedef struct _SgGraphRec {
  CorePart core;
  CompositePart composite;
  ConstraintPart constraint;
  XmManagerPart manager;
  SgGraphPart graph;
} SgGraphRec, *SgGraphWidget;

typedef struct {
  int x, y;         /* place in graph coordinates */
  Boolean selected;
} SgGraphConstraintPart;

typedef struct {
  XmManagerConstraintPart manager;
  SgGraphConstraintPart graph;
} SgGraphConstraintRec;

/* Called after the widget made an edit itself (proceed left True), with the
 * call data of that edit; lets a component keep its own model in step. */
#ifdef __cplusplus
extern "C" {
#endif
typedef void (*SgGraphEditHook)(Widget graph, SgGraphCallbackStruct *edit, XtPointer data);
void SgGraphSetEditHook(Widget graph, SgGraphEditHook hook, XtPointer data);
#ifdef __cplusplus
}
#endif

#endif
