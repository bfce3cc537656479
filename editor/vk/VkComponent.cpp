/*
 * Ties a component to one base widget: deleting the component fires deleteCallback and destroys
 * the widget, while a destroy callback clears the pointer when the widget is destroyed from
 * elsewhere. setDefaultResources scopes default resource lines to the component's name and merges
 * them under the screen's database.
 */
#include "VkComponent.h"

#include <X11/StringDefs.h>
#include <X11/Xresource.h>

#include <cstring>

const char *const VkComponent::deleteCallback = "deleteCallback";

VkComponent::VkComponent(const char *name) : _name(name ? name : "") {}

VkComponent::~VkComponent() {
  // Fired first, so listeners still see the base widget.
  callCallbacks(deleteCallback, nullptr);
  if (_baseWidget) {
    Widget w = _baseWidget;
    // The handler is removed first so that destroying the widget does not call back into this
    // object while it is being deleted.
    removeDestroyHandler();
    _baseWidget = nullptr;
    XtDestroyWidget(w);
  }
}

void VkComponent::show() {
  if (_baseWidget) XtManageChild(_baseWidget);
}

void VkComponent::hide() {
  if (_baseWidget) XtUnmanageChild(_baseWidget);
}

bool VkComponent::isVisible() const { return _baseWidget && XtIsManaged(_baseWidget); }

void VkComponent::installDestroyHandler() {
  if (_baseWidget) XtAddCallback(_baseWidget, XtNdestroyCallback, destroyedCallback, this);
}

void VkComponent::removeDestroyHandler() {
  if (_baseWidget) XtRemoveCallback(_baseWidget, XtNdestroyCallback, destroyedCallback, this);
}

void VkComponent::widgetDestroyed() { _baseWidget = nullptr; }

void VkComponent::destroyedCallback(Widget, XtPointer clientData, XtPointer) {
  static_cast<VkComponent *>(clientData)->widgetDestroyed();
}

void VkComponent::setDefaultResources(Widget w, const String *resourceSpec) {
  if (!w || !resourceSpec) return;
  XrmDatabase defaults = nullptr;
  for (const String *line = resourceSpec; *line; ++line) {
    const char *s = *line;
    while (*s == ' ' || *s == '\t') ++s;
    if (!*s) continue;
    // With the name "objDialog", "titleLabel.labelString: Obj" becomes
    // "*objDialog*titleLabel.labelString: Obj", and "*foo: x" becomes "*objDialog*foo: x".
    std::string spec = "*" + _name;
    if (*s != '*' && *s != '.') spec += '*';
    spec += s;
    XrmPutLineResource(&defaults, spec.c_str());
  }
  if (!defaults) return;
  // Xt reads resources when a widget is created, so this only affects widgets created afterwards.
  XrmDatabase db = XtScreenDatabase(XtScreenOfObject(w));
  XrmCombineDatabase(defaults, &db, False);  // consumes `defaults`; existing entries win
}
