/*
 * Builds top-level windows: each VkSimpleWindow makes a popup shell under the application's base
 * widget, puts a Motif main window in it as the component's base widget, and registers itself with
 * theApplication. The shell's destroy callback and widgetDestroyed clear the widget pointers, so
 * the destructor, show, hide and addView skip widgets that are already gone. A window-manager
 * close request goes through handleWmDeleteMessage, which quits when at most one window is mapped
 * and otherwise hides the window. VkWindow adds a menu bar that is made on the first call to menu
 * or addMenuPane.
 */
#include "VkWindow.h"

#include <X11/Shell.h>
#include <X11/Xutil.h>
#include <Xm/MainW.h>
#include <Xm/Protocols.h>
#include <Xm/Xm.h>

#include <vector>

#include "VkApp.h"

VkSimpleWindow::VkSimpleWindow(const char *name, ArgList args, Cardinal argCount) : VkComponent(name) {
  Widget appShell = theApplication->baseWidget();
  _shell = XtCreatePopupShell(name, topLevelShellWidgetClass, appShell, args, argCount);
  String title = nullptr;
  XtVaGetValues(_shell, XmNtitle, &title, nullptr);
  // A title from resources or args is kept; the window's name replaces it only when it is unset,
  // empty or just the application shell's name.
  if (!title || !*title || std::string(title) == XtName(appShell)) XtVaSetValues(_shell, XmNtitle, name, nullptr);
  // With XmDO_NOTHING Motif neither unmaps nor destroys the shell on a close request, so
  // wmDeleteCallback alone decides what happens.
  XtVaSetValues(_shell, XmNdeleteResponse, XmDO_NOTHING, nullptr);
  Atom wmDelete = XmInternAtom(XtDisplay(_shell), const_cast<char *>("WM_DELETE_WINDOW"), False);
  XmAddWMProtocolCallback(_shell, wmDelete, wmDeleteCallback, this);
  XtAddCallback(_shell, XtNdestroyCallback, shellDestroyedCallback, this);
  _baseWidget = XmCreateMainWindow(_shell, const_cast<char *>("mainWindow"), nullptr, 0);
  installDestroyHandler();
  XtManageChild(_baseWidget);
  theApplication->addWindow(this);
}

VkSimpleWindow::~VkSimpleWindow() {
  if (theApplication) theApplication->removeWindow(this);
  if (_shell) {
    Widget s = _shell;
    // The callback is removed before the shell is destroyed, so shellDestroyedCallback never
    // writes into this object while it is being torn down.
    XtRemoveCallback(s, XtNdestroyCallback, shellDestroyedCallback, this);
    if (_baseWidget) {
      removeDestroyHandler();
      _baseWidget = nullptr;
    }
    _shell = nullptr;
    XtDestroyWidget(s);
  }
}

void VkSimpleWindow::addView(Widget w) {
  if (!w || !_baseWidget) return;
  _view = w;
  XtManageChild(w);
  XtVaSetValues(_baseWidget, XmNworkWindow, w, nullptr);
}

void VkSimpleWindow::addView(VkComponent *view) {
  if (view) addView(view->baseWidget());
}

void VkSimpleWindow::show() {
  if (!_shell) return;
  XtPopup(_shell, XtGrabNone);
  // WM_COMMAND is set only on the first show of the application's main window; later shows just
  // pop the shell up again.
  if (!_shown && theApplication->mainWindow() == this) {
    const auto &cmd = theApplication->commandLine();
    std::vector<char *> argv;
    for (const std::string &s : cmd) argv.push_back(const_cast<char *>(s.c_str()));
    // The strings point into commandLine(); XSetCommand takes an explicit count, so argv needs no
    // terminating null.
    XSetCommand(XtDisplay(_shell), XtWindow(_shell), argv.data(), static_cast<int>(argv.size()));
  }
  _shown = true;
}

void VkSimpleWindow::hide() {
  if (_shell) XtPopdown(_shell);
}

void VkSimpleWindow::setTitle(const char *title) {
  if (_shell && title) XtVaSetValues(_shell, XmNtitle, title, XmNiconName, title, nullptr);
}

void VkSimpleWindow::handleWmDeleteMessage() {
  // Counts every registered window, this one included, whose shell is realized and whose X window
  // is not unmapped: with two such windows this one is hidden, with one the application quits.
  int onScreen = 0;
  for (VkSimpleWindow *w : theApplication->windows())
    if (w->_shell && XtIsRealized(w->_shell)) {
      XWindowAttributes a;
      if (XGetWindowAttributes(XtDisplay(w->_shell), XtWindow(w->_shell), &a) && a.map_state != IsUnmapped) ++onScreen;
    }
  if (onScreen <= 1)
    theApplication->quitYourself();
  else
    hide();
}

void VkSimpleWindow::widgetDestroyed() {
  _baseWidget = nullptr;
  _view = nullptr;
}

void VkSimpleWindow::wmDeleteCallback(Widget, XtPointer clientData, XtPointer) {
  static_cast<VkSimpleWindow *>(clientData)->handleWmDeleteMessage();
}

void VkSimpleWindow::shellDestroyedCallback(Widget, XtPointer clientData, XtPointer) {
  static_cast<VkSimpleWindow *>(clientData)->_shell = nullptr;
}

VkWindow::VkWindow(const char *name, ArgList args, Cardinal argCount) : VkSimpleWindow(name, args, argCount) {}

// The menu bar is deleted here, before the base destructor destroys the shell.
VkWindow::~VkWindow() { delete _menuBar; }

VkMenuBar *VkWindow::menu() {
  // Returns null once the main window is gone, and addMenuPane then returns null too.
  if (!_menuBar && _baseWidget) {
    _menuBar = new VkMenuBar("menuBar", _baseWidget, this);
    XtVaSetValues(_baseWidget, XmNmenuBar, _menuBar->baseWidget(), nullptr);
  }
  return _menuBar;
}

VkSubMenu *VkWindow::addMenuPane(const char *name, const VkMenuDesc *desc) {
  VkMenuBar *bar = menu();
  return bar ? bar->addSubmenu(name, desc) : nullptr;
}
