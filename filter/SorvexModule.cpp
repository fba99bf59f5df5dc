// The filter module's entry points.

#include "FilterModule.h"

namespace {

// The module's load and unload, where the shared area is mapped and the
// camera name read.
__attribute__((constructor)) void moduleLoaded()
{
    FilterModule::load();
}

__attribute__((destructor)) void moduleUnloaded()
{
    FilterModule::unload();
}

} // namespace
