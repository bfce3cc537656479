// veldeditor [FILE]: the VELD scene editor. FILE, when given after the
// toolkit's own options, is opened once the window is up; a FILE whose name
// begins with "-" is given as ./-name.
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
  // The toolkit has taken its own options out of argv; what is left must be
  // at most one FILE. This is settled before the window exists, so that a
  // mistyped command line neither reads the options file nor allocates
  // colours nor stops the loaders.
  const bool unknownOption = argc == 2 && argv[1][0] == '-';
  if (argc > 2 || unknownOption) {
    if (unknownOption) std::fprintf(stderr, "veldeditor: unknown option %s\n", argv[1]);
    std::fprintf(stderr, "usage: veldeditor [toolkit options] [FILE]\n");
    delete app;
    return 2;
  }
  if (argc == 2) startFile = argv[1];
  testhook::install();
  auto *window = new GraphWindow("VELDeditor");
  app->setVersionString("VELDeditor Version1.35  1998/10/19");
  app->setBusyDialog(nullptr);
  window->show();
  XtAppAddTimeOut(app->appContext(), 0, openStartFile, window);
  app->run();
  delete app;
  return 0;
}
