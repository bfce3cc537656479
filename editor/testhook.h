// What the editor tells a test that drives it: switched on by the resource
// "testHooks" (for instance -xrm '*testHooks: on'), off otherwise.
//
// On: every shell that maps writes the screen geometry of its widgets
// ("geom\tSHELL\tWIDGET\tX Y W H", then "mapped\tSHELL"); setting the property
// VELD_TEST_DUMP on the main window (xprop -set) writes the graph between
// "dump begin" and "dump end"; the editor writes "ready" once it runs and
// "opened PATH MS" when the graph of a file is laid out.
#pragma once
#include <X11/Intrinsic.h>

class GraphWindow;

namespace testhook {
bool enabled();
// Reads the switch and, when on, installs the reporting; before any window.
void install();
// The window whose graph a dump shows.
void attach(GraphWindow *window);
void ready();
void opened(const char *path);
}  // namespace testhook
