// A named user-interface part that owns one base widget (and, through it,
// the widgets below it). Deleting the component destroys the widget; a widget
// destroyed from elsewhere leaves the component without one.
#pragma once

#include <X11/Intrinsic.h>

#include <string>

#include "VkCallbackObject.h"

class VkComponent : public VkCallbackObject {
 public:
  explicit VkComponent(const char *name);
  ~VkComponent() override;

  const char *name() const { return _name.c_str(); }
  Widget baseWidget() const { return _baseWidget; }
  operator Widget() const { return _baseWidget; }
  virtual const char *className() const { return "VkComponent"; }

  virtual void show();  // manage the base widget
  virtual void hide();  // unmanage it
  bool isVisible() const;

  // Called (with null call data) when the component is being deleted.
  static const char *const deleteCallback;

  // Installs default resources for the widgets of this component, one
  // "*widget.resource: value" line each. Every line is scoped to this
  // component's name ("*objDialog*titleLabel.labelString: Obj"), so that two
  // components may give the same widget names different values, and none
  // overrides a value that the user's resource files already give.
  void setDefaultResources(Widget w, const String *resourceSpec);

 protected:
  // Call after creating the base widget, so that its destruction is noticed.
  void installDestroyHandler();
  // Stop noticing (before destroying the base widget from a subclass).
  void removeDestroyHandler();
  virtual void widgetDestroyed();

  Widget _baseWidget = nullptr;
  std::string _name;

 private:
  static void destroyedCallback(Widget, XtPointer, XtPointer);
};
