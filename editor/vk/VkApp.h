// The application object: opens the display, owns the Xt application context
// and the event loop, knows the program's windows, and carries the version
// string and the busy state. One exists per program, as theApplication.
#pragma once

#include <X11/Intrinsic.h>

#include <string>
#include <vector>

#include "VkComponent.h"

class VkSimpleWindow;
class VkBusyDialog;

class VkApp : public VkComponent {
 public:
  // Opens the display named by -display or DISPLAY (a failure ends the
  // program with a message and status 1) and parses the Xt options, which are
  // removed from argc/argv. The base widget is an application shell that is
  // never shown; the windows are shells of their own.
  VkApp(const char *appClassName, int *argc, char **argv, XrmOptionDescRec *options = nullptr,
        Cardinal numOptions = 0);
  ~VkApp() override;
  const char *className() const override { return "VkApp"; }

  // Runs the event loop until quitYourself(); then deletes the windows that
  // are left (newest first) and returns.
  virtual void run();
  virtual void quitYourself();
  bool quitting() const { return _quitting; }
  // Dispatches every event already queued, without waiting.
  void handlePendingEvents();

  XtAppContext appContext() const { return _appContext; }
  Display *display() const { return _display; }
  const char *applicationClassName() const { return _className.c_str(); }
  // The command line as given, before Xt took its options out.
  const std::vector<std::string> &commandLine() const { return _commandLine; }

  void setVersionString(const char *version) { _version = version ? version : ""; }
  const char *versionString() const { return _version.c_str(); }

  // Busy state: a watch cursor over every window and, unless set to null, the
  // busy dialog showing the message. Calls nest; the state ends with the last
  // notBusy().
  void setBusyDialog(VkBusyDialog *dialog) { _busyDialog = dialog; }
  virtual void busy(const char *message = nullptr, VkSimpleWindow *parent = nullptr);
  virtual void notBusy();
  bool isBusy() const { return _busyLevel > 0; }

  // Windows register themselves; the first one still alive is the main window.
  void addWindow(VkSimpleWindow *window);
  void removeWindow(VkSimpleWindow *window);
  VkSimpleWindow *mainWindow() const { return _windows.empty() ? nullptr : _windows.front(); }
  const std::vector<VkSimpleWindow *> &windows() const { return _windows; }

 private:
  XtAppContext _appContext = nullptr;
  Display *_display = nullptr;
  std::string _className, _version;
  std::vector<std::string> _commandLine;
  std::vector<VkSimpleWindow *> _windows;
  VkBusyDialog *_busyDialog;
  int _busyLevel = 0;
  bool _quitting = false;
  Cursor _watch = 0;
};

extern VkApp *theApplication;
