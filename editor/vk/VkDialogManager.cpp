/*
 * Wraps Motif dialogs that are created on first post, under the given window's shell, else the
 * main window's, else the application's base shell. post() stores the caller's Xt callbacks and
 * returns at once; postAndWait() makes the dialog application-modal and processes events until OK
 * or Cancel. Both routes end in ok/cancel/apply, which record the answer and call the stored
 * callback. Subclasses supply createDialog, and each getThe function returns one shared instance,
 * made on first use and never deleted.
 */
#include "VkDialogManager.h"

#include <Xm/FileSB.h>
#include <Xm/MessageB.h>
#include <Xm/SelectioB.h>
#include <Xm/Xm.h>

#include <initializer_list>

#include "VkApp.h"
#include "VkWindow.h"

namespace {

std::string fromXmString(XmString s) {
  if (!s) return "";
  // Text segments only; a null result gives "".
  char *t = static_cast<char *>(XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
  std::string r = t ? t : "";
  XtFree(t);
  return r;
}

void setTitle(Widget dialog, const char *title) {
  XmString t = XmStringCreateLocalized(const_cast<char *>(title));
  XtVaSetValues(dialog, XmNdialogTitle, t, nullptr);
  XmStringFree(t);
}

// A message dialog of the kind `create` makes, without the buttons listed.
Widget messageDialog(Widget (*create)(Widget, String, ArgList, Cardinal), Widget parent, const char *name,
                     const char *title, std::initializer_list<unsigned char> hidden) {
  Widget d = create(parent, const_cast<char *>(name), nullptr, 0);
  for (unsigned char which : hidden)
    if (Widget c = XmMessageBoxGetChild(d, which)) XtUnmanageChild(c);
  setTitle(d, title);
  return d;
}

}  // namespace

VkDialogManager::VkDialogManager(const char *name) : VkComponent(name) {}

VkDialogManager::~VkDialogManager() {
  // The base widget is the box inside the dialog shell Motif created; destroying the shell removes
  // both, and the handler is removed first so widgetDestroyed is not called during deletion.
  if (_baseWidget) {
    Widget shell = XtParent(_baseWidget);
    removeDestroyHandler();
    _baseWidget = nullptr;
    XtDestroyWidget(shell);
  }
}

Widget VkDialogManager::post(const char *message, XtCallbackProc okCallback, XtCallbackProc cancelCallback,
                             XtCallbackProc applyCallback, XtPointer clientData, VkSimpleWindow *parent) {
  // These replace the callbacks of any earlier post.
  _okCallback = okCallback;
  _cancelCallback = cancelCallback;
  _applyCallback = applyCallback;
  _clientData = clientData;
  return postAs(false, message, parent);
}

Widget VkDialogManager::postAs(bool modal, const char *message, VkSimpleWindow *parent) {
  if (!_baseWidget) {
    // The parent matters only on creation; later posts reuse the first parent's shell.
    if (!parent) parent = theApplication->mainWindow();
    Widget p = parent && parent->shellWidget() ? parent->shellWidget() : theApplication->baseWidget();
    _baseWidget = createDialog(p);
    if (!_baseWidget) return nullptr;
    installDestroyHandler();
    // With autoUnmanage off the box stays up until ok or cancel unposts it, so Apply never closes
    // it.
    XtVaSetValues(_baseWidget, XmNautoUnmanage, False, nullptr);
    // File selection boxes count as selection boxes, so they get all three button handlers.
    if (XmIsMessageBox(_baseWidget) || XmIsSelectionBox(_baseWidget)) {
      XtAddCallback(_baseWidget, XmNokCallback, okCB, this);
      XtAddCallback(_baseWidget, XmNcancelCallback, cancelCB, this);
    }
    if (XmIsSelectionBox(_baseWidget)) XtAddCallback(_baseWidget, XmNapplyCallback, applyCB, this);
    // Catches a close by the window manager (see unmapCB).
    XtAddCallback(_baseWidget, XmNunmapCallback, unmapCB, this);
  }
  setMessage(_baseWidget, message);
  // Set on every post: post() makes it modeless, postAndWait() application-modal.
  XtVaSetValues(_baseWidget, XmNdialogStyle, modal ? XmDIALOG_FULL_APPLICATION_MODAL : XmDIALOG_MODELESS, nullptr);
  _answered = false;
  // Already showing: raised instead of managed again.
  if (_posted && XtIsRealized(XtParent(_baseWidget))) {
    XRaiseWindow(XtDisplay(_baseWidget), XtWindow(XtParent(_baseWidget)));
  } else {
    _posted = true;
    XtManageChild(_baseWidget);
  }
  return _baseWidget;
}

VkDialogManager::VkDialogReason VkDialogManager::postAndWait(const char *message, VkSimpleWindow *parent) {
  // No callbacks, so answer() only records the reason for this loop.
  _okCallback = _cancelCallback = _applyCallback = nullptr;
  _clientData = nullptr;
  if (!postAs(true, message, parent)) return CANCEL;
  XtAppContext app = theApplication->appContext();
  // Stops on OK or Cancel, on the dialog being unposted or destroyed, or on the application
  // quitting; Apply keeps it waiting.
  while (_baseWidget && _posted && !theApplication->quitting() &&
         !(_answered && (_answer == OK || _answer == CANCEL)))
    XtAppProcessEvent(app, XtIMAll);
  // Any other way out counts as Cancel, e.g. quitYourself() while the dialog is up.
  if (!(_answered && (_answer == OK || _answer == CANCEL))) {
    unpost();
    _answer = CANCEL;
  }
  return _answer;
}

void VkDialogManager::unpost() {
  if (!_posted) return;
  // Cleared before unmanaging, so the unmap this causes finds _posted false and unmapCB does not
  // cancel again.
  _posted = false;
  if (_baseWidget) XtUnmanageChild(_baseWidget);
}

void VkDialogManager::setMessage(Widget dialog, const char *message) {
  if (!XmIsMessageBox(dialog)) return;
  XmString s = XmStringCreateLocalized(const_cast<char *>(message ? message : ""));
  XtVaSetValues(dialog, XmNmessageString, s, nullptr);
  XmStringFree(s);
}

void VkDialogManager::answer(VkDialogReason reason, Widget dialog, XtPointer callData) {
  _answer = reason;
  _answered = true;
  // OK, CANCEL and APPLY pick _okCallback, _cancelCallback and _applyCallback.
  XtCallbackProc cb = reason == OK ? _okCallback : reason == CANCEL ? _cancelCallback : _applyCallback;
  if (cb) cb(dialog, _clientData, callData);
}

void VkDialogManager::ok(Widget dialog, XtPointer callData) {
  // Unposted before the callback runs, so a callback that posts the dialog again is not undone
  // afterwards.
  unpost();
  answer(OK, dialog, callData);
}

void VkDialogManager::cancel(Widget dialog, XtPointer callData) {
  unpost();
  answer(CANCEL, dialog, callData);
}

// Apply leaves the dialog posted.
void VkDialogManager::apply(Widget dialog, XtPointer callData) { answer(APPLY, dialog, callData); }

void VkDialogManager::widgetDestroyed() {
  // With _posted false the next post creates a new dialog instead of raising a dead one.
  _baseWidget = nullptr;
  _posted = false;
}

void VkDialogManager::okCB(Widget w, XtPointer self, XtPointer call) { static_cast<VkDialogManager *>(self)->ok(w, call); }

void VkDialogManager::cancelCB(Widget w, XtPointer self, XtPointer call) {
  static_cast<VkDialogManager *>(self)->cancel(w, call);
}

void VkDialogManager::applyCB(Widget w, XtPointer self, XtPointer call) {
  static_cast<VkDialogManager *>(self)->apply(w, call);
}

// Unmapped while still posted: closed by the window manager, i.e. cancelled.
void VkDialogManager::unmapCB(Widget w, XtPointer self, XtPointer call) {
  auto *d = static_cast<VkDialogManager *>(self);
  if (d->_posted) d->cancel(w, call);
}

Widget VkQuestionDialog::createDialog(Widget parent) {
  return messageDialog(XmCreateQuestionDialog, parent, name(), "Question", {XmDIALOG_HELP_BUTTON});
}

Widget VkWarningDialog::createDialog(Widget parent) {
  return messageDialog(XmCreateWarningDialog, parent, name(), "Warning", {XmDIALOG_HELP_BUTTON, XmDIALOG_CANCEL_BUTTON});
}

Widget VkBusyDialog::createDialog(Widget parent) {
  // No buttons are left, so the busy dialog goes away only through unpost().
  return messageDialog(XmCreateWorkingDialog, parent, name(), "Busy",
                       {XmDIALOG_HELP_BUTTON, XmDIALOG_CANCEL_BUTTON, XmDIALOG_OK_BUTTON});
}

Widget VkFileSelectionDialog::createDialog(Widget parent) {
  Widget d = XmCreateFileSelectionDialog(parent, const_cast<char *>(name()), nullptr, 0);
  if (Widget help = XmFileSelectionBoxGetChild(d, XmDIALOG_HELP_BUTTON)) XtUnmanageChild(help);
  setTitle(d, "File Selection");
  // A directory set before the dialog existed is applied now.
  applyDirectory(d);
  return d;
}

void VkFileSelectionDialog::applyDirectory(Widget dialog) {
  if (!dialog || _directory.empty()) return;
  XmString s = XmStringCreateLocalized(const_cast<char *>(_directory.c_str()));
  XtVaSetValues(dialog, XmNdirectory, s, nullptr);
  XmStringFree(s);
}

void VkFileSelectionDialog::setDirectory(const char *directory) {
  // An empty directory is stored but leaves the dialog's current directory as it is.
  _directory = directory ? directory : "";
  applyDirectory(_baseWidget);
}

void VkFileSelectionDialog::ok(Widget dialog, XtPointer callData) {
  auto *cbs = static_cast<XmFileSelectionBoxCallbackStruct *>(callData);
  // The file name is stored before the base ok() runs the caller's callback, so that callback sees
  // it.
  _fileName = cbs ? fromXmString(cbs->value) : "";
  VkDialogManager::ok(dialog, callData);
}

VkQuestionDialog *getTheQuestionDialog() {
  // A function-local static: built on the first call, shared by every caller, never deleted.
  static auto *d = new VkQuestionDialog("question");
  return d;
}

VkWarningDialog *getTheWarningDialog() {
  static auto *d = new VkWarningDialog("warning");
  return d;
}

VkFileSelectionDialog *getTheFileSelectionDialog() {
  static auto *d = new VkFileSelectionDialog("fileSelection");
  return d;
}

VkBusyDialog *getTheBusyDialog() {
  static auto *d = new VkBusyDialog("busy");
  return d;
}
