// The main library is assembled from the shell (app/), the kit (widgets/) and
// the screens in this folder; its one export, appmain, lives in the shell.
#include "ui/mainscreen/MainScreenHooks.h"
#include "ui/panels/TabPanelHooks.h"

namespace {

// The screens register with the shell while the library loads, before appmain runs.
const bool g_screensRegistered = (registerMainScreenHooks(), registerTabPanelHooks(), true);

} // namespace
