/*
 * Finds the files behind loaded code through dladdr() and the running program through
 * /proc/self/exe.
 */
#include "platform/win32/ModulePath.h"

#include <dlfcn.h>
#include <filesystem>

std::string ModulePath::of(const void* address)
{
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname)
        return {};
    std::error_code ec;
    auto p = std::filesystem::canonical(info.dli_fname, ec);
    // Falls back to the loader's own name, possibly relative or a symlink, when it cannot be
    // resolved.
    return ec ? std::string(info.dli_fname) : p.string();
}

std::string ModulePath::folderOf(const void* address)
{
    return std::filesystem::path(of(address)).parent_path().string();
}

std::string ModulePath::executable()
{
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}
