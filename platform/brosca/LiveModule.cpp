/*
 * Loads a library with dlopen() from the folder of the running executable, resolving its symbols
 * at once.
 */
#include "platform/brosca/LiveModule.h"

#include "platform/win32/ModulePath.h"

#include <dlfcn.h>

#include <filesystem>

std::string LiveModule::path()
{
    return (std::filesystem::path(ModulePath::executable()).parent_path() / kFileName).string();
}

void* LiveModule::load()
{
    return dlopen(path().c_str(), RTLD_NOW | RTLD_LOCAL);
}
