// The editor's main window: menu bar, the graph of the loaded scene, and the
// commands behind the menus and the graph widget's edit callbacks.
#pragma once
#include <X11/Intrinsic.h>

#include <string>

#include "VeldVkNode.h"
#include "VkGraph.h"
#include "VkWindow.h"

class GraphWindow : public VkWindow {
 public:
  explicit GraphWindow(const char *name);
  ~GraphWindow() override;
  const char *className() const override { return "GraphWindow"; }

  static unsigned char c256[256];
  static unsigned char _displayTexImg;
  static unsigned char getColor256(int code);

  VkGraph *graph() const { return _graph; }
  const std::string &fileName() const { return _fileName; }

  // File commands.
  void open(Widget w, XtPointer callData);
  void openPath(const char *path);  // Open after the file has been chosen
  void save(Widget w, XtPointer callData);
  void saveAs(Widget w, XtPointer callData);
  void edit(Widget w, XtPointer callData);
  void setDir(Widget w, XtPointer callData);
  void print(Widget w, XtPointer callData);

  // Graph building: the links of the file at path, then the LOD nodes.
  void buildGraph(const char *path);
  void struct_graph(VkGraph *graph);

  // Interactive link commands.
  void newNode(Widget w, XtPointer callData);
  void newArc(Widget w, XtPointer callData);
  void arcMoved(Widget w, XtPointer callData);
  void deleteLinkMenu(Widget w, XtPointer callData);
  void deleteLink(VeldVkNode *parent, VeldVkNode *child);
  void deleteDupChild(VeldVkNode *parent, VeldVkNode *child);

  // Table side of the link commands: 1 when the tables changed, 0 when refused.
  // Any graph node may be given; only nodes of records (VeldVkNode) can be
  // accepted.
  int veldAddLink(VkNode *parent, VkNode *child);
  int veldModifyLink(VkNode *oldParent, VkNode *oldChild, VkNode *newParent, VkNode *newChild);
  int veldDeleteLink(VkNode *parent, VkNode *child);

  // Preview loaders are stopped on quit (the preview commands come later).
  void killgnload();

 private:
  static void newCallback(Widget, XtPointer, XtPointer);
  static void openCallback(Widget, XtPointer, XtPointer);
  static void saveCallback(Widget, XtPointer, XtPointer);
  static void saveAsCallback(Widget, XtPointer, XtPointer);
  static void quitCallback(Widget, XtPointer, XtPointer);
  static void editCallback(Widget, XtPointer, XtPointer);
  static void deleteLinkCallback(Widget, XtPointer, XtPointer);
  static void setDefaultCallback(Widget, XtPointer, XtPointer);
  static void dpyimgCallback(Widget, XtPointer, XtPointer);
  static void quickpviCallback(Widget, XtPointer, XtPointer);
  static void quickpvCallback(Widget, XtPointer, XtPointer);
  static void qrviCallback(Widget, XtPointer, XtPointer);
  static void qrvCallback(Widget, XtPointer, XtPointer);
  static void toDLCallback(Widget, XtPointer, XtPointer);
  static void setDirCallback(Widget, XtPointer, XtPointer);
  static void printCallback(Widget, XtPointer, XtPointer);
  static void killgnCallback(Widget, XtPointer, XtPointer);
  static void newNodeCallback(Widget, XtPointer, XtPointer);
  static void newArcCallback(Widget, XtPointer, XtPointer);
  static void arcMovedCallback(Widget, XtPointer, XtPointer);
  static void defaultActionCallback(Widget, XtPointer, XtPointer);

  static const VkMenuDesc fileMenuPane[], editMenuPane[], viewMenuPane[], convertMenuPane[], DLmenu[];

  // Makes path the current file name and saves the tables there.
  void writeFile(const std::string &path);
  // Runs the lister on path into a private temporary file; "" on failure.
  std::string listLinks(const char *path);

  VkGraph *_graph = nullptr;
  std::string _fileName;
  std::string _linkFile;  // link list not yet removed
};

// Shows a warning in the shared warning dialog and waits for it.
void veldWarning(const char *message);
