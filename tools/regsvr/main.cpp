// regsvr [/u] [/s] <module>: loads the module and calls its
// DllRegisterServer (or DllUnregisterServer with /u).
// Exit status: 0 success, 1 bad arguments, 3 the module cannot be loaded,
// 4 the entry point is missing, 5 the entry point failed.

#include "platform/com/ComRuntime.h"
#include "platform/com/Guid.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>

namespace {

constexpr int kBadArguments = 1;
constexpr int kLoadFailed = 3;
constexpr int kEntryMissing = 4;
constexpr int kCallFailed = 5;

bool isSwitch(const std::string& arg, const char* name)
{
    return arg.size() == 2 && (arg[0] == '/' || arg[0] == '-') && std::tolower(arg[1]) == name[0];
}

} // namespace

int main(int argc, char** argv)
{
    bool unregister = false;
    bool silent = false;
    std::string module;
    bool extra = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (isSwitch(arg, "u"))
            unregister = true;
        else if (isSwitch(arg, "s"))
            silent = true;
        else if (module.empty() && !arg.empty())
            module = arg;
        else
            extra = true;
    }
    if (module.empty() || extra) {
        std::fprintf(stderr, "usage: regsvr [/u] [/s] <module>\n");
        return kBadArguments;
    }
    // A bare file name means the one in the current folder, never one found
    // along the library path.
    char* resolved = realpath(module.c_str(), nullptr);
    if (!resolved) {
        std::fprintf(stderr, "regsvr: cannot find %s\n", module.c_str());
        return kLoadFailed;
    }
    const std::string path = resolved;
    std::free(resolved);
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "regsvr: cannot load %s: %s\n", path.c_str(), dlerror());
        return kLoadFailed;
    }
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto call = reinterpret_cast<DllRegisterServerFn>(dlsym(handle, entry));
    if (!call) {
        std::fprintf(stderr, "regsvr: %s has no %s\n", path.c_str(), entry);
        return kEntryMissing;
    }
    const HRESULT hr = call();
    if (FAILED(hr)) {
        std::fprintf(stderr, "regsvr: %s in %s failed: 0x%08X\n", entry, path.c_str(), static_cast<unsigned>(hr));
        return kCallFailed;
    }
    if (!silent)
        std::printf("%s in %s succeeded.\n", entry, path.c_str());
    return 0;
}
