// regsvr [/u] [/s] <module>: loads the module and calls its
// DllRegisterServer (or DllUnregisterServer with /u).
// Exit status: 0 success, 1 bad arguments, 3 the module cannot be loaded,
// 4 the entry point is missing, 5 the entry point failed.

#include "platform/basekit/OwnFolder.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/Guid.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kBadArguments = 1;
constexpr int kLoadFailed = 3;
constexpr int kEntryMissing = 4;
constexpr int kCallFailed = 5;

constexpr const char* kUsage = "Usage: regsvr [/u] [/s] MODULE\n"
                               "       regsvr --help | --version\n"
                               "Registers the in-process server MODULE in the class registry by calling its\n"
                               "DllRegisterServer; /u calls DllUnregisterServer instead; /s prints nothing\n"
                               "on success. The registry is ~/.local/share/vantiro/com-registry.ini.\n"
                               "Exit status: 0 done, 1 bad arguments, 3 the module cannot be loaded,\n"
                               "4 the module has no such entry, 5 the entry failed.\n";

// Matches a two-character argument only: for "u" these are /u, /U, -u and -U. The name must be
// given in lower case, since only the argument is folded.
bool isSwitch(const std::string& arg, const char* name)
{
    return arg.size() == 2 && (arg[0] == '/' || arg[0] == '-') && std::tolower(arg[1]) == name[0];
}

// Why the class registry cannot be changed, when that is the cause.
std::string registryProblem()
{
    // The checks run from the folder to the file and back to the folder's permissions, and the
    // first problem found is the one returned. A folder that does not exist skips both folder
    // checks.
    const std::string path = ClassRegistry::filePath();
    const std::string folder = std::filesystem::path(path).parent_path().string();
    std::string untrusted;
    if (access(folder.c_str(), F_OK) == 0 && !OwnFolder::check(folder, untrusted))
        return untrusted;
    struct stat st { };
    // lstat looks at the entry itself, so a symbolic link is seen as a link and then fails in the
    // open below because of O_NOFOLLOW.
    if (lstat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return path + " is a folder";
        // Opening for reading and writing tests both rights at once. Without O_CREAT or O_TRUNC
        // the registry's content is left as it is.
        const int fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return "cannot read and write " + path + ": " + std::strerror(errno);
        // The check works on the open descriptor, so it judges the very file that was opened even
        // if the path is changed meanwhile.
        const bool own = OwnFolder::checkFile(fd, path, untrusted);
        close(fd);
        if (!own)
            return untrusted;
    }
    // Adding an entry to a folder needs both write and search permission.
    if (access(folder.c_str(), F_OK) == 0 && access(folder.c_str(), W_OK | X_OK) != 0)
        return "cannot write into " + folder + ": " + std::strerror(errno);
    // Empty means no cause was found, and describe() then uses its general wording.
    return {};
}

// Puts a readable cause before the code. An access error whose cause registryProblem() cannot name
// reads "the class registry cannot be written (0x80070005)".
std::string describe(HRESULT hr)
{
    // Ten characters and the terminator need 11 bytes.
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    std::string cause;
    if (hr == HRESULT_FILE_NOT_FOUND)
        cause = "it is not registered";
    else if (hr == E_ACCESSDENIED)
        cause = registryProblem();
    if (cause.empty())
        cause = hr == E_ACCESSDENIED ? "the class registry cannot be written" : "error";
    return cause + " (" + code + ")";
}

} // namespace

int main(int argc, char** argv)
{
    bool unregister = false;
    bool silent = false;
    std::string module;
    // Holds the complaint about the arguments. Parsing goes on after one, so "a.so b.so --help"
    // still prints the usage; with several complaints the last is shown.
    std::string extra;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h" || arg == "/?") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("regsvr %s\n", VANTIRO_VERSION_STRING);
            return 0;
        }
        // The switches are tested before any path, so /u is the switch even if a file of that name
        // exists at the root.
        if (isSwitch(arg, "u"))
            unregister = true;
        else if (isSwitch(arg, "s"))
            silent = true;
        else if (arg.size() > 1 && arg[0] == '-' && !std::filesystem::exists(arg))
            extra = "unknown option " + arg;
        // "/x" is a switch as "/u" is, not a module at the root of the
        // file system (one that is there, or a name with an extension such
        // as "/camera.so", is taken as the module).
        else if (arg.size() > 1 && arg[0] == '/' && arg.find_first_of("/.", 1) == std::string::npos
            && !std::filesystem::exists(arg))
            extra = "unknown switch " + arg;
        else if (module.empty() && !arg.empty())
            module = arg;
        else
            extra = "more than one module given";
    }
    if (module.empty() || !extra.empty()) {
        std::fprintf(stderr, "regsvr: %s (usage: regsvr [/u] [/s] MODULE; see --help)\n",
            extra.empty() ? "no module given" : extra.c_str());
        return kBadArguments;
    }
    // A bare file name means the one in the current folder, never one found
    // along the library path.
    char* resolved = realpath(module.c_str(), nullptr);
    if (!resolved) {
        std::fprintf(stderr, "regsvr: cannot find %s: %s\n", module.c_str(), std::strerror(errno));
        return kLoadFailed;
    }
    // realpath allocated the buffer with malloc, so it is copied first and then given back with
    // free.
    const std::string path = resolved;
    std::free(resolved);
    // The path is absolute, so dlopen opens exactly this file. RTLD_NOW makes an unresolved
    // function fail here with a message, not later in the middle of the registration.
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
    // FAILED looks at the sign of the code, so success codes other than S_OK, such as S_FALSE,
    // also end with status 0.
    if (FAILED(hr)) {
        std::fprintf(stderr, "regsvr: %s in %s failed: %s\n", entry, path.c_str(), describe(hr).c_str());
        return kCallFailed;
    }
    // /s silences this line only; errors are printed with it too.
    if (!silent)
        std::printf("%s in %s succeeded.\n", entry, path.c_str());
    return 0;
}
