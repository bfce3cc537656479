// Menus: a menu bar of pull-down panes holding actions, toggles, separators,
// labels and submenus, built from static descriptions or item by item.
//
// Items are named; the name is the widget name and, unless resources say
// otherwise, the label shown. Action callbacks are plain Xt callbacks getting
// the Motif push-button call data; toggle callbacks get the Motif toggle call
// data (XmToggleButtonCallbackStruct, whose `set` is the new state).
#pragma once

#include <X11/Intrinsic.h>

#include <vector>

#include "VkComponent.h"

enum class VkMenuItemType { Action, Toggle, Separator, Label, Submenu, End };

// One entry of a static menu description; an array ends with an End entry.
// A null clientData means the default client data of the menu being filled
// (for the panes of a VkWindow, the window).
struct VkMenuDesc {
  VkMenuItemType type;
  const char *name;
  XtCallbackProc callback = nullptr;
  const VkMenuDesc *submenu = nullptr;
  XtPointer clientData = nullptr;
};

class VkMenu;

class VkMenuItem : public VkComponent {
 public:
  explicit VkMenuItem(const char *name) : VkComponent(name) {}
  virtual VkMenuItemType menuType() const = 0;
  void activate();    // sensitive
  void deactivate();  // greyed out
  VkMenu *parentMenu() const { return _parent; }

 protected:
  friend class VkMenu;
  VkMenu *_parent = nullptr;
};

class VkMenuAction : public VkMenuItem {
 public:
  VkMenuAction(const char *name, Widget parent, XtCallbackProc callback, XtPointer clientData);
  VkMenuItemType menuType() const override { return VkMenuItemType::Action; }
  const char *className() const override { return "VkMenuAction"; }
};

class VkMenuToggle : public VkMenuItem {
 public:
  VkMenuToggle(const char *name, Widget parent, XtCallbackProc callback, XtPointer clientData);
  VkMenuItemType menuType() const override { return VkMenuItemType::Toggle; }
  const char *className() const override { return "VkMenuToggle"; }
  // Shows the state without calling the callback.
  void setVisualState(bool state);
  // Sets the state and calls the callback as a user's click would.
  void setStateAndNotify(bool state);
  bool getState() const;
};

class VkMenuSeparator : public VkMenuItem {
 public:
  VkMenuSeparator(const char *name, Widget parent);
  VkMenuItemType menuType() const override { return VkMenuItemType::Separator; }
};

class VkMenuLabel : public VkMenuItem {
 public:
  VkMenuLabel(const char *name, Widget parent);
  VkMenuItemType menuType() const override { return VkMenuItemType::Label; }
};

// A container of items. Deleting a menu deletes its items.
class VkMenu : public VkMenuItem {
 public:
  ~VkMenu() override;

  VkMenuAction *addAction(const char *name, XtCallbackProc callback = nullptr, XtPointer clientData = nullptr);
  VkMenuToggle *addToggle(const char *name, XtCallbackProc callback = nullptr, XtPointer clientData = nullptr,
                          bool state = false);
  VkMenuSeparator *addSeparator(const char *name = "separator");
  VkMenuLabel *addLabel(const char *name);
  class VkSubMenu *addSubmenu(const char *name, const VkMenuDesc *desc = nullptr);
  // Adds every entry of desc, up to its End entry.
  void addItems(const VkMenuDesc *desc);

  // The first item with this name, looked for among this menu's own items
  // first and then inside its submenus, depth first; null if none.
  VkMenuItem *findNamedItem(const char *name);
  int numItems() const { return static_cast<int>(_items.size()); }
  VkMenuItem *item(int i) const { return i >= 0 && i < numItems() ? _items[i] : nullptr; }
  XtPointer defaultClientData() const { return _defaultClientData; }

 protected:
  VkMenu(const char *name, XtPointer defaultClientData) : VkMenuItem(name), _defaultClientData(defaultClientData) {}
  virtual Widget itemParent() const { return _baseWidget; }  // where item widgets go
  template <class T>
  T *adopt(T *item) {
    item->_parent = this;
    _items.push_back(item);
    return item;
  }

  std::vector<VkMenuItem *> _items;
  XtPointer _defaultClientData;
};

// A pane: a cascade button in its parent menu and the pull-down it opens.
// baseWidget() is the cascade button; pulldown() is the menu pane.
class VkSubMenu : public VkMenu {
 public:
  VkSubMenu(const char *name, Widget parentMenu, XtPointer defaultClientData);
  ~VkSubMenu() override;
  VkMenuItemType menuType() const override { return VkMenuItemType::Submenu; }
  const char *className() const override { return "VkSubMenu"; }
  Widget pulldown() const { return _pulldown; }

 protected:
  Widget itemParent() const override { return _pulldown; }

 private:
  static void pulldownDestroyed(Widget, XtPointer, XtPointer);
  Widget _pulldown = nullptr;
};

class VkMenuBar : public VkMenu {
 public:
  VkMenuBar(const char *name, Widget parent, XtPointer defaultClientData);
  VkMenuItemType menuType() const override { return VkMenuItemType::Submenu; }
  const char *className() const override { return "VkMenuBar"; }
};
