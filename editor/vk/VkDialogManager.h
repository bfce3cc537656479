// Dialog managers: one object per kind of dialog, creating its Motif dialog
// on first use and posting it either without waiting (post) or modally,
// running a nested event loop until the user answers (postAndWait).
//
// Subclasses make the dialog widget in createDialog(parent) and may override
// ok/cancel/apply to act on the buttons (a preference dialog, for instance,
// reports them to its own callbacks before calling the base).
#pragma once

#include <X11/Intrinsic.h>

#include <string>

#include "VkComponent.h"

class VkSimpleWindow;

class VkDialogManager : public VkComponent {
 public:
  // The answers. CANCEL, OK and APPLY are also the button reasons that
  // preference dialogs pass to their callbacks (0, 1, 2).
  enum VkDialogReason { CANCEL = 0, OK = 1, APPLY = 2, NONE = 3 };

  explicit VkDialogManager(const char *name);
  ~VkDialogManager() override;
  const char *className() const override { return "VkDialogManager"; }

  // Posts the dialog modeless with message (null: none) and returns its widget.
  // The callbacks, if given, are called with clientData when the user presses
  // the button. The dialog belongs to parent's window, by default to the
  // application's main window. Posting a dialog that is up raises it.
  virtual Widget post(const char *message = nullptr, XtCallbackProc okCallback = nullptr,
                      XtCallbackProc cancelCallback = nullptr, XtCallbackProc applyCallback = nullptr,
                      XtPointer clientData = nullptr, VkSimpleWindow *parent = nullptr);
  // Posts the dialog modally and processes events until the user presses OK
  // or Cancel (Apply does not end the wait), and returns that answer. CANCEL
  // also when the dialog goes away otherwise (closed, destroyed, application
  // quitting).
  virtual VkDialogReason postAndWait(const char *message = nullptr, VkSimpleWindow *parent = nullptr);
  virtual void unpost();
  bool isPosted() const { return _posted; }
  VkDialogReason lastAnswer() const { return _answer; }

 protected:
  virtual Widget createDialog(Widget parent) = 0;
  virtual void setMessage(Widget dialog, const char *message);  // message boxes: XmNmessageString
  virtual void ok(Widget dialog, XtPointer callData);
  virtual void cancel(Widget dialog, XtPointer callData);
  virtual void apply(Widget dialog, XtPointer callData);
  // Records the answer and calls the caller's callback for it.
  void answer(VkDialogReason reason, Widget dialog, XtPointer callData);
  void widgetDestroyed() override;

 private:
  Widget postAs(bool modal, const char *message, VkSimpleWindow *parent);
  static void okCB(Widget, XtPointer, XtPointer);
  static void cancelCB(Widget, XtPointer, XtPointer);
  static void applyCB(Widget, XtPointer, XtPointer);
  static void unmapCB(Widget, XtPointer, XtPointer);

  bool _posted = false;
  bool _answered = false;
  VkDialogReason _answer = NONE;
  XtCallbackProc _okCallback = nullptr, _cancelCallback = nullptr, _applyCallback = nullptr;
  XtPointer _clientData = nullptr;
};

class VkQuestionDialog : public VkDialogManager {  // OK and Cancel
 public:
  explicit VkQuestionDialog(const char *name) : VkDialogManager(name) {}
  const char *className() const override { return "VkQuestionDialog"; }

 protected:
  Widget createDialog(Widget parent) override;
};

class VkWarningDialog : public VkDialogManager {  // OK only
 public:
  explicit VkWarningDialog(const char *name) : VkDialogManager(name) {}
  const char *className() const override { return "VkWarningDialog"; }

 protected:
  Widget createDialog(Widget parent) override;
};

class VkFileSelectionDialog : public VkDialogManager {
 public:
  explicit VkFileSelectionDialog(const char *name) : VkDialogManager(name) {}
  const char *className() const override { return "VkFileSelectionDialog"; }
  // The path in the selection field when OK was last pressed ("" before).
  const char *fileName() const { return _fileName.c_str(); }
  void setDirectory(const char *directory);

 protected:
  Widget createDialog(Widget parent) override;
  void ok(Widget dialog, XtPointer callData) override;

 private:
  void applyDirectory(Widget dialog);
  std::string _fileName, _directory;
};

// Shown during the application's busy state (VkApp::busy); has no buttons.
class VkBusyDialog : public VkDialogManager {
 public:
  explicit VkBusyDialog(const char *name) : VkDialogManager(name) {}
  const char *className() const override { return "VkBusyDialog"; }

 protected:
  Widget createDialog(Widget parent) override;
};

// The shared instances, made on first use.
VkQuestionDialog *getTheQuestionDialog();
VkWarningDialog *getTheWarningDialog();
VkFileSelectionDialog *getTheFileSelectionDialog();
VkBusyDialog *getTheBusyDialog();
