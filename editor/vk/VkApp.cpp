/*
 * Sets up Xt and the display, runs the event loop, tracks the program's windows and keeps the busy
 * state. The constructor makes this object theApplication, copies the command line before
 * XtOpenDisplay strips the Xt options out of argv, and creates an application shell as the base
 * widget, set so that it never maps. run() dispatches events until quitYourself() sets the flag,
 * then drains what is pending and deletes the remaining windows. busy() and notBusy() share
 * _busyLevel, so only the outermost pair changes the cursors and the busy dialog.
 */
#include "VkApp.h"

#include <X11/Shell.h>
#include <X11/cursorfont.h>
#include <Xm/Xm.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "VkDialogManager.h"
#include "VkWindow.h"

VkApp *theApplication = nullptr;

// The component name is the last path element of argv[0], e.g. "/usr/bin/editor" gives "editor";
// with no argv it is the class name.
VkApp::VkApp(const char *appClassName, int *argc, char **argv, XrmOptionDescRec *options,
             Cardinal numOptions)
    : VkComponent(argv && argv[0] ? (std::strrchr(argv[0], '/') ? std::strrchr(argv[0], '/') + 1 : argv[0])
                                  : appClassName),
      _className(appClassName ? appClassName : "VkApp"),
      _busyDialog(getTheBusyDialog()) {
  theApplication = this;
  // Copied before XtOpenDisplay, which removes the options it parses from argc/argv.
  for (int i = 0; argv && i < *argc; ++i) _commandLine.push_back(argv[i]);
  XtToolkitInitialize();
  _appContext = XtCreateApplicationContext();
  _display = XtOpenDisplay(_appContext, nullptr, name(), _className.c_str(), options, numOptions, argc, argv);
  if (!_display) {
    const char *d = std::getenv("DISPLAY");
    std::fprintf(stderr, "%s: cannot open display \"%s\"\n", name(), d ? d : "");
    std::exit(1);
  }
  // mappedWhenManaged False keeps this base shell from ever appearing; windows use shells of their
  // own.
  _baseWidget = XtVaAppCreateShell(name(), _className.c_str(), applicationShellWidgetClass, _display,
                                   XmNmappedWhenManaged, False, nullptr);
  installDestroyHandler();
}

// Each delete must take the window out of _windows (through removeWindow), or this loop never
// ends.
VkApp::~VkApp() {
  while (!_windows.empty()) delete _windows.back();
  // Clears the global only if it still points here.
  if (theApplication == this) theApplication = nullptr;
}

void VkApp::run() {
  // quitYourself() only sets the flag, so the loop ends after the event whose handler called it
  // has finished dispatching.
  while (!_quitting) {
    XEvent event;
    XtAppNextEvent(_appContext, &event);
    XtDispatchEvent(&event);
  }
  // Let the toolkit finish what the last event started (a menu pops down after
  // its item's callback returns) before the windows go.
  handlePendingEvents();
  while (!_windows.empty()) delete _windows.back();
  XFlush(_display);
}

void VkApp::quitYourself() { _quitting = true; }

void VkApp::handlePendingEvents() {
  // Flushes first so that requests already made reach the server and their replies or events can
  // be queued.
  XFlush(_display);
  while (XtAppPending(_appContext)) XtAppProcessEvent(_appContext, XtIMAll);
}

void VkApp::addWindow(VkSimpleWindow *window) { _windows.push_back(window); }

void VkApp::removeWindow(VkSimpleWindow *window) {
  for (size_t i = 0; i < _windows.size(); ++i)
    if (_windows[i] == window) {
      // Only the first match is removed; a window added twice stays listed once.
      _windows.erase(_windows.begin() + static_cast<long>(i));
      return;
    }
}

void VkApp::busy(const char *message, VkSimpleWindow *parent) {
  // Only the call that takes the level from 0 to 1 does the work: busy, busy, notBusy leaves the
  // level at 1 and the watch still shown.
  if (_busyLevel++ > 0) return;
  // The watch cursor is made once and reused by later busy periods.
  if (!_watch) _watch = XCreateFontCursor(_display, XC_watch);
  for (VkSimpleWindow *w : _windows)
    if (w->shellWidget() && XtIsRealized(w->shellWidget())) XDefineCursor(_display, XtWindow(w->shellWidget()), _watch);
  if (_busyDialog) _busyDialog->post(message, nullptr, nullptr, nullptr, nullptr, parent);
  // Processes pending exposures so the cursor and dialog appear before the caller starts its long
  // work.
  XmUpdateDisplay(_baseWidget);
  XFlush(_display);
}

void VkApp::notBusy() {
  // A notBusy() with no busy() pending is ignored; otherwise only the call that brings the level
  // back to 0 restores the windows.
  if (_busyLevel == 0 || --_busyLevel > 0) return;
  for (VkSimpleWindow *w : _windows)
    if (w->shellWidget() && XtIsRealized(w->shellWidget())) XUndefineCursor(_display, XtWindow(w->shellWidget()));
  if (_busyDialog) _busyDialog->unpost();
  XFlush(_display);
}
