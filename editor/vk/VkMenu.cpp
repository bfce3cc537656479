/*
 * Builds the Motif widget for each kind of menu item and ties items into VkMenu containers. Each
 * add method creates its item's widget under itemParent(), the menu bar itself or a submenu's
 * pull-down pane, and adopt records the item and sets its parent menu. addItems walks a
 * description array, dispatching to those methods and recursing through addSubmenu for nested
 * panes. Item widgets are managed as they are made, so an item shows as soon as it is added.
 * Deleting a menu deletes its items, last added first, and a submenu also destroys its pane.
 */
#include "VkMenu.h"

#include <Xm/CascadeB.h>
#include <Xm/Label.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Separator.h>
#include <Xm/ToggleB.h>

#include <cstring>

namespace {
// The Motif create functions take a non-const name.
char *cname(const char *s) { return const_cast<char *>(s); }
}  // namespace

void VkMenuItem::activate() {
  if (_baseWidget) XtSetSensitive(_baseWidget, True);
}

void VkMenuItem::deactivate() {
  if (_baseWidget) XtSetSensitive(_baseWidget, False);
}

VkMenuAction::VkMenuAction(const char *name, Widget parent, XtCallbackProc callback, XtPointer clientData)
    : VkMenuItem(name) {
  _baseWidget = XmCreatePushButton(parent, cname(name), nullptr, 0);
  installDestroyHandler();
  // With no callback the button is still made and shown, but pressing it does nothing.
  if (callback) XtAddCallback(_baseWidget, XmNactivateCallback, callback, clientData);
  XtManageChild(_baseWidget);
}

VkMenuToggle::VkMenuToggle(const char *name, Widget parent, XtCallbackProc callback, XtPointer clientData)
    : VkMenuItem(name) {
  // The check-box indicator stays visible when off, so an unset toggle shows an empty box.
  _baseWidget = XtVaCreateWidget(name, xmToggleButtonWidgetClass, parent, XmNvisibleWhenOff, True,
                                 XmNindicatorOn, XmINDICATOR_CHECK_BOX, nullptr);
  installDestroyHandler();
  if (callback) XtAddCallback(_baseWidget, XmNvalueChangedCallback, callback, clientData);
  XtManageChild(_baseWidget);
}

void VkMenuToggle::setVisualState(bool state) {
  // Passing False as the notify flag keeps the value-changed callback from running.
  if (_baseWidget) XmToggleButtonSetState(_baseWidget, state, False);
}

void VkMenuToggle::setStateAndNotify(bool state) {
  if (_baseWidget) XmToggleButtonSetState(_baseWidget, state, True);
}

// Without a widget the state reads as false.
bool VkMenuToggle::getState() const { return _baseWidget && XmToggleButtonGetState(_baseWidget); }

VkMenuSeparator::VkMenuSeparator(const char *name, Widget parent) : VkMenuItem(name) {
  _baseWidget = XmCreateSeparator(parent, cname(name), nullptr, 0);
  installDestroyHandler();
  XtManageChild(_baseWidget);
}

VkMenuLabel::VkMenuLabel(const char *name, Widget parent) : VkMenuItem(name) {
  _baseWidget = XmCreateLabel(parent, cname(name), nullptr, 0);
  installDestroyHandler();
  XtManageChild(_baseWidget);
}

VkMenu::~VkMenu() {
  for (auto it = _items.rbegin(); it != _items.rend(); ++it) delete *it;
}

VkMenuAction *VkMenu::addAction(const char *name, XtCallbackProc callback, XtPointer clientData) {
  // A null clientData falls back to the menu's default, so null cannot be passed on purpose while
  // a default is set.
  return adopt(new VkMenuAction(name, itemParent(), callback, clientData ? clientData : _defaultClientData));
}

VkMenuToggle *VkMenu::addToggle(const char *name, XtCallbackProc callback, XtPointer clientData, bool state) {
  auto *t = adopt(new VkMenuToggle(name, itemParent(), callback, clientData ? clientData : _defaultClientData));
  // The initial state is shown without calling the callback.
  t->setVisualState(state);
  return t;
}

VkMenuSeparator *VkMenu::addSeparator(const char *name) { return adopt(new VkMenuSeparator(name, itemParent())); }

VkMenuLabel *VkMenu::addLabel(const char *name) { return adopt(new VkMenuLabel(name, itemParent())); }

VkSubMenu *VkMenu::addSubmenu(const char *name, const VkMenuDesc *desc) {
  // The submenu inherits this menu's default client data; a null desc leaves the pane empty, since
  // addItems stops on null.
  auto *sub = adopt(new VkSubMenu(name, itemParent(), _defaultClientData));
  sub->addItems(desc);
  return sub;
}

void VkMenu::addItems(const VkMenuDesc *desc) {
  for (const VkMenuDesc *d = desc; d && d->type != VkMenuItemType::End; ++d) {
    const char *n = d->name ? d->name : "";
    switch (d->type) {
      case VkMenuItemType::Action: addAction(n, d->callback, d->clientData); break;
      // Toggles made from a description always start off.
      case VkMenuItemType::Toggle: addToggle(n, d->callback, d->clientData); break;
      // An unnamed separator is called "separator"; other unnamed entries get "".
      case VkMenuItemType::Separator: addSeparator(d->name ? n : "separator"); break;
      case VkMenuItemType::Label: addLabel(n); break;
      case VkMenuItemType::Submenu: addSubmenu(n, d->submenu); break;
      case VkMenuItemType::End: break;
    }
  }
}

VkMenuItem *VkMenu::findNamedItem(const char *name) {
  if (!name) return nullptr;
  // Own items are all checked before any submenu: a top-level "Save" wins over a "Save" in an
  // earlier submenu.
  for (VkMenuItem *i : _items)
    if (std::strcmp(i->name(), name) == 0) return i;
  for (VkMenuItem *i : _items)
    if (auto *m = dynamic_cast<VkMenu *>(i))
      if (VkMenuItem *found = m->findNamedItem(name)) return found;
  return nullptr;
}

VkSubMenu::VkSubMenu(const char *name, Widget parentMenu, XtPointer defaultClientData)
    : VkMenu(name, defaultClientData) {
  // The pane is named after the item with "Pane" appended, so "File" gives "FilePane", letting
  // resources address the pane apart from the cascade button.
  std::string paneName = std::string(name) + "Pane";
  _pulldown = XmCreatePulldownMenu(parentMenu, cname(paneName.c_str()), nullptr, 0);
  // The destroy callback nulls _pulldown if the pane is destroyed along with its parent, so the
  // destructor does not destroy it a second time.
  XtAddCallback(_pulldown, XtNdestroyCallback, pulldownDestroyed, this);
  _baseWidget = XtVaCreateManagedWidget(name, xmCascadeButtonWidgetClass, parentMenu, XmNsubMenuId, _pulldown,
                                        nullptr);
  installDestroyHandler();
}

void VkSubMenu::pulldownDestroyed(Widget, XtPointer self, XtPointer) {
  static_cast<VkSubMenu *>(self)->_pulldown = nullptr;
}

VkSubMenu::~VkSubMenu() {
  // The items are deleted and the list cleared here, so the base ~VkMenu, which runs afterwards,
  // finds it empty and deletes nothing twice.
  for (auto it = _items.rbegin(); it != _items.rend(); ++it) delete *it;
  _items.clear();
  if (_pulldown) {
    Widget p = _pulldown;
    // The callback is removed before destroying the pane, so destruction does not call back into
    // this object while it is being torn down.
    XtRemoveCallback(p, XtNdestroyCallback, pulldownDestroyed, this);
    _pulldown = nullptr;
    XtDestroyWidget(p);
  }
}

VkMenuBar::VkMenuBar(const char *name, Widget parent, XtPointer defaultClientData)
    : VkMenu(name, defaultClientData) {
  _baseWidget = XmCreateMenuBar(parent, const_cast<char *>(name), nullptr, 0);
  installDestroyHandler();
  XtManageChild(_baseWidget);
}
