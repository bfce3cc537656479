// veldeditor [FILE]: the VELD scene editor. FILE, when given after the
// toolkit's own options, is opened once the window is up.
#include <cstdio>

#include "GraphWindow.h"
#include "VkApp.h"
#include "testhook.h"

namespace {
const char *startFile = nullptr;

void openStartFile(XtPointer client, XtIntervalId *) {
  auto *window = static_cast<GraphWindow *>(client);
  if (startFile) window->openPath(startFile);
  testhook::ready();
}
}  // namespace

int main(int argc, char **argv) {
  VkApp *app = new VkApp("veldeditor", &argc, argv);
  testhook::install();
  auto *window = new GraphWindow("VELDeditor");
  app->setVersionString("VELDeditor Version1.35  1998/10/19");
  app->setBusyDialog(nullptr);
  if (argc > 2) {
    std::fprintf(stderr, "usage: veldeditor [toolkit options] [FILE]\n");
    delete app;
    return 2;
  }
  if (argc == 2) startFile = argv[1];
  window->show();
  XtAppAddTimeOut(app->appContext(), 0, openStartFile, window);
  app->run();
  delete app;
  return 0;
}
