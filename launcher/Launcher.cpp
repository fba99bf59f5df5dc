#include "launcher/Launcher.h"

#include "platform/win32/ModulePath.h"
#include "platform/win32/NamedMutex.h"
#include "platform/win32/ProfileFile.h"
#include "platform/win32/ShowRequest.h"
#include "platform/basekit/TextCodec.h"
#include "launcher/Updater.h"

#include <cstdio>
#include <dlfcn.h>
#include <filesystem>

namespace {

using AppMain = int (*)(int, char**);

constexpr int kUpdaterCannotStart = -1;

int runAsUpdater(const std::vector<std::string>& commandLine)
{
    if (!initUpdater(commandLine))
        return kUpdaterCannotStart;
    return runUpdaterMessageLoop();
}

bool equalNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

bool isPlainFolderName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The length of the well-formed UTF-8 sequence at `i`, 0 when there is none
// (stray continuation bytes, overlong forms, surrogates, values past U+10FFFF).
std::size_t sequenceLength(const std::string& bytes, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[i + k]); };
    const unsigned lead = byte(0);
    const std::size_t length = lead < 0x80 ? 1
        : lead >= 0xC2 && lead <= 0xDF     ? 2
        : lead >= 0xE0 && lead <= 0xEF     ? 3
        : lead >= 0xF0 && lead <= 0xF4     ? 4
                                           : 0;
    if (length <= 1 || i + length > bytes.size())
        return length == 1 ? 1 : 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((byte(k) & 0xC0) != 0x80)
            return 0;
    const unsigned second = byte(1);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90)
        || (lead == 0xF4 && second > 0x8F))
        return 0;
    return length;
}

// The arguments as appmain expects them: UTF-8, malformed sequences dropped
// rather than passed on.
std::string toUtf8(const std::string& bytes)
{
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = sequenceLength(bytes, i);
        if (length > 0)
            out.append(bytes, i, length);
        i += length > 0 ? length : 1;
    }
    return out;
}

std::string launcherFolder()
{
    return std::filesystem::path(ModulePath::executable()).parent_path().string();
}

// Runs appmain of the loaded library on this thread. The library is never
// unloaded: the application may leave threads and handlers behind.
bool runMainLibrary(const Launcher::MainLibrary& library)
{
    // Libraries that the main library links are found beside it through its
    // own run path, as the search directory finds them there on Windows.
    void* module = dlopen(library.path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "vantiro: cannot load %s: %s\n", library.path.c_str(), dlerror());
        return false;
    }
    auto appmain = reinterpret_cast<AppMain>(dlsym(module, "appmain"));
    if (!appmain) {
        std::fprintf(stderr, "vantiro: %s has no appmain\n", library.path.c_str());
        return false;
    }
    // A normal start has no arguments of its own, so appmain gets exactly
    // one: the launcher's full path.
    std::vector<std::string> arguments {toUtf8(ModulePath::executable())};
    std::vector<char*> argv;
    for (auto& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    appmain(static_cast<int>(arguments.size()), argv.data());
    return true;
}

} // namespace

std::string Launcher::installedVersion(const std::string& launcherFolder)
{
    // The narrow call keeps the folder's bytes as they are; the cut counts
    // characters as the 64-character buffer does.
    char buffer[kVersionBufferChars * 4] = {};
    const std::string path = launcherFolder + "/version.ini";
    GetPrivateProfileString("config", "ver", "", buffer, sizeof buffer, path.c_str());
    std::u16string version = ov::common::tools::utf8_to_utf16(buffer);
    if (version.size() > kVersionBufferChars - 1)
        version.resize(kVersionBufferChars - 1);
    return ov::common::tools::utf16_to_utf8(version);
}

std::optional<Launcher::MainLibrary> Launcher::mainLibraryFor(
    const std::string& launcherFolder, const std::string& version)
{
    if (equalNoCase(version, kSpecialVersion))
        return MainLibrary {launcherFolder, launcherFolder + "/" + kMainLibraryName};
    if (!isPlainFolderName(version))
        return std::nullopt;
    const std::string folder = launcherFolder + "/" + version;
    return MainLibrary {folder, folder + "/" + kMainLibraryName};
}

int launcherMain(int argc, char** argv)
{
    if (argc > 1)
        return runAsUpdater(std::vector<std::string>(argv + 1, argv + argc));

    // Owned for the whole life of this process, also when it becomes the
    // updater below.
    static NamedMutex instance(Launcher::kMutexName);
    if (instance.alreadyExisted()) {
        // No listener (the first instance still starts, or runs as the
        // updater): nothing to show, and this start ends all the same.
        ShowRequest::post(Launcher::kMutexName);
        return 0;
    }

    const std::string folder = launcherFolder();
    const std::string version = Launcher::installedVersion(folder);
    const auto library = Launcher::mainLibraryFor(folder, version);
    if (!version.empty() && !library)
        std::fprintf(stderr, "vantiro: version \"%s\" does not name a folder of %s\n", version.c_str(), folder.c_str());
    if (library && runMainLibrary(*library))
        return 0;
    return runAsUpdater(repairCommandLine());
}
