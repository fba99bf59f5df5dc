// The settings dialog is offered to the shell as soon as the main library is
// loaded, before the shell can ask for it.

#include "ui/setup/SetupScreens.h"

namespace {

[[maybe_unused]] const bool registered = (SetupScreens::registerWithShell(), true);

} // namespace
