// Top-level windows. A VkSimpleWindow is a shell holding a Motif main window
// with one view; a VkWindow adds a menu bar of pull-down panes.
#pragma once

#include <X11/Intrinsic.h>

#include "VkComponent.h"
#include "VkMenu.h"

class VkSimpleWindow : public VkComponent {
 public:
  // name: the shell's widget name and the default title. args go to the shell.
  explicit VkSimpleWindow(const char *name, ArgList args = nullptr, Cardinal argCount = 0);
  ~VkSimpleWindow() override;
  const char *className() const override { return "VkSimpleWindow"; }

  Widget shellWidget() const { return _shell; }
  Widget mainWindowWidget() const { return _baseWidget; }  // parent for the view

  // Makes w (or the component's base widget) the window's work area.
  virtual void addView(Widget w);
  virtual void addView(VkComponent *view);
  Widget viewWidget() const { return _view; }

  // show() realizes the window and maps it; the first window also carries the
  // program's command line (WM_COMMAND) so that other programs can tell it
  // apart. hide() unmaps it.
  void show() override;
  void hide() override;
  void setTitle(const char *title);

 protected:
  // The window manager asked to close the window. The last window on screen
  // ends the application (quitYourself); any other one is hidden.
  virtual void handleWmDeleteMessage();
  void widgetDestroyed() override;

  Widget _shell = nullptr;
  Widget _view = nullptr;
  bool _shown = false;

 private:
  static void wmDeleteCallback(Widget, XtPointer, XtPointer);
  static void shellDestroyedCallback(Widget, XtPointer, XtPointer);
};

class VkWindow : public VkSimpleWindow {
 public:
  explicit VkWindow(const char *name, ArgList args = nullptr, Cardinal argCount = 0);
  ~VkWindow() override;
  const char *className() const override { return "VkWindow"; }

  // Adds a pull-down pane to the menu bar, filled from desc (which may be
  // null). Items of desc without client data get this window as client data.
  VkSubMenu *addMenuPane(const char *name, const VkMenuDesc *desc = nullptr);
  VkMenuBar *menu();  // created on first use

 private:
  VkMenuBar *_menuBar = nullptr;
};
