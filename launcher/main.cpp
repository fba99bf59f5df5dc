#include "ModulePath.h"
#include "ProfileFile.h"

#include <dlfcn.h>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using AppMain = int (*)(int, char**);

// Reads `ver` of group `config` in version.ini beside the launcher and runs
// the main library of that version folder.
int runInstalledVersion(int argc, char** argv)
{
    const std::filesystem::path root = std::filesystem::path(ModulePath::executable()).parent_path();
    char version[260] = {};
    GetPrivateProfileString("config", "ver", "", version, sizeof version, (root / "version.ini").c_str());
    if (version[0] == '\0') {
        std::fprintf(stderr, "vantiro: no version in %s\n", (root / "version.ini").c_str());
        return 1;
    }
    const std::string library = (root / version / "libvantirodll.so").string();
    void* module = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "vantiro: cannot load %s: %s\n", library.c_str(), dlerror());
        return 1;
    }
    auto appmain = reinterpret_cast<AppMain>(dlsym(module, "appmain"));
    if (!appmain) {
        std::fprintf(stderr, "vantiro: %s has no appmain\n", library.c_str());
        return 1;
    }
    return appmain(argc, argv);
}

} // namespace

int main(int argc, char** argv)
{
    return runInstalledVersion(argc, argv);
}
