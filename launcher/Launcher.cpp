#include "launcher/Launcher.h"

#include "launcher/InstanceHandOver.h"
#include "launcher/NoAnswerBox.h"
#include "launcher/Updater.h"
#include "launcher/updater/UpdateInstaller.h"
#include "launcher/updater/UpdaterCommandLine.h"
#include "launcher/updater/VersionFolders.h"
#include "launcher/updater/VersionOrder.h"
#include "platform/basekit/AppPaths.h"
#include "platform/basekit/TextCodec.h"
#include "platform/com/ClassRegistry.h"
#include "platform/win32/ModulePath.h"
#include "platform/win32/NamedMutex.h"
#include "platform/win32/Process.h"
#include "platform/win32/ProfileFile.h"
#include "platform/win32/ShowRequest.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using AppMain = int (*)(int, char**);

constexpr int kUpdaterCannotStart = -1;
constexpr int kNoDisplay = 3;
constexpr int kNoHome = 4;
constexpr int kNoRuntimeFolder = 5;
constexpr int kInstanceStays = 6;

constexpr int kBadArguments = 2;

constexpr const char* kUsage = "Usage: vantiro\n"
                               "       vantiro --help | --version\n"
                               "       vantiro UPDATER-SWITCH...\n"
                               "Starts the program (one instance: a second start shows the running one), loading\n"
                               "libvantirodll.so of the version named in version.ini beside vantiro.\n"
                               "Updater switches: -update, -install, -repair, -visible:0, -exename:NAME,\n"
                               "-cmdline:TEXT, -localpath:FOLDER, -kill:NAMES..., -request:URL.\n"
                               "Needs a display (DISPLAY or WAYLAND_DISPLAY). The camera filter starts it when\n"
                               "a program opens the camera.\n"
                               "Exit status: 0 the program ran and ended, or another instance was asked to show\n"
                               "itself, or the updater ended; 1 the installed version cannot start (its folder,\n"
                               "its library or the version in version.ini is missing or does not load) and\n"
                               "could not be repaired (a box says why); 2 an argument it does not know; 3 no\n"
                               "display; 4 no home folder to keep the user's files in (HOME unset and no password\n"
                               "entry); 5 a runtime folder (XDG_RUNTIME_DIR) that is not the user's alone; 6 the\n"
                               "running program neither answered nor ended within 30 s (a box says so).\n";

constexpr const char* kFilterClass = "{FD501041-8EBE-11CE-8183-00AA00577DA1}";

// The instance name this process holds, when it holds one.
NamedMutex* g_instance = nullptr;

} // namespace

std::string Launcher::localXDisplaySocket(const std::string& display)
{
    if (display.empty() || display[0] != ':')
        return {};
    const std::string number = display.substr(1, display.find('.') - 1);
    // Display numbers are small; a longer run of digits names no socket and
    // would not fit a socket address.
    if (number.empty() || number.size() > kMaxDisplayDigits
        || number.find_first_not_of("0123456789") != std::string::npos)
        return {};
    return "/tmp/.X11-unix/X" + number;
}

bool Launcher::localXDisplayAnswers(const std::string& display)
{
    if (display.empty() || display[0] != ':')
        return true;
    const std::string number = display.substr(1, display.find('.') - 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
        return true;
    // All digits, but too many for any display: nothing can answer there.
    const std::string path = localXDisplaySocket(display);
    if (path.empty())
        return false;
    for (bool abstract : {true, false}) {
        sockaddr_un address {};
        const std::size_t offset = abstract ? 1 : 0;
        if (offset + path.size() + 1 > sizeof address.sun_path)
            return false;
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return true;
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + offset, path.c_str(), path.size());
        const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
        const bool answered = connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
        close(fd);
        if (answered)
            return true;
    }
    return false;
}

void Launcher::releaseInstance()
{
    if (g_instance)
        g_instance->release();
}

std::string Launcher::displayProblem(const char* platform, const char* wayland, const char* display)
{
    // A platform chosen on purpose (offscreen, minimal) needs no display.
    if (platform && *platform && std::strncmp(platform, "xcb", 3) != 0 && std::strncmp(platform, "wayland", 7) != 0)
        return {};
    if (wayland && *wayland)
        return {};
    if (!display || !*display)
        return "no display (DISPLAY and WAYLAND_DISPLAY are unset); the program needs a desktop session";
    if (!localXDisplayAnswers(display))
        return std::string("no display: nothing answers on DISPLAY ") + display
            + "; the program needs a running desktop session";
    return {};
}

namespace {

// The installer registers the camera; here a first start does, when no
// registration exists or the registered filter file is gone (a moved build).
void registerCameraIfNeeded(const std::string& libraryFolder)
{
    const std::string filter = libraryFolder + "/libSorvex.so";
    const std::string registrar = libraryFolder + "/regsvr";
    if (access(filter.c_str(), R_OK) != 0 || access(registrar.c_str(), X_OK) != 0)
        return;
    const auto registered = ClassRegistry::value(ClassRegistry::keyPath({"CLSID", kFilterClass, "InprocServer32"}),
        ClassRegistry::kDefaultValue);
    if (registered && access(registered->c_str(), R_OK) == 0)
        return;
    const pid_t pid = Process::start(registrar, {"/s", filter});
    if (pid <= 0 || Process::wait(pid, 10000) != 0)
        std::fprintf(stderr, "vantiro: the camera could not be registered (run %s %s)\n", registrar.c_str(),
            filter.c_str());
}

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
    // This version starts: the folders of versions before the one it
    // replaced are no longer needed.
    for (const std::string& name :
        VersionFolders::removeOlder(launcherFolder(), std::filesystem::path(library.folder).filename().string()))
        std::fprintf(stderr, "vantiro: removed the folder of version %s\n", name.c_str());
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
    if (buffer[0] == '\0') {
        std::error_code ec;
        if (!std::filesystem::exists(path, ec))
            std::fprintf(stderr, "vantiro: %s is missing; reinstall or rebuild to start the program\n", path.c_str());
        else if (std::filesystem::is_regular_file(path, ec) && access(path.c_str(), R_OK) == 0)
            std::fprintf(stderr, "vantiro: %s names no version (group [config], key ver)\n", path.c_str());
    }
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

std::string Launcher::repairedVersion(const std::string& launcherFolder, const std::string& version)
{
    // An empty `ver` is repaired as any other text that names no version;
    // a version.ini that is missing or unreadable is the updater's to repair.
    if (VersionOrder::wellFormed(version) || equalNoCase(version, kSpecialVersion)
        || !VersionFolders::namesNoVersion(launcherFolder))
        return {};
    const std::string installed = VersionFolders::newestInstalled(launcherFolder);
    if (installed.empty())
        return {};
    const std::string named = version.empty() ? std::string("no version") : "\"" + version + "\", which is no version";
    std::string error;
    if (UpdateInstaller::switchVersion(launcherFolder, installed, error))
        std::fprintf(stderr, "vantiro: version.ini named %s; it now names the installed version %s\n", named.c_str(),
            installed.c_str());
    else
        std::fprintf(stderr, "vantiro: version.ini names %s; starting the installed version %s (%s)\n", named.c_str(),
            installed.c_str(), error.c_str());
    return installed;
}

int launcherMain(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("vantiro %s\n", VANTIRO_VERSION_STRING);
        return 0;
    }
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // A mistyped option must not start an updater that the user did not ask
    // for.
    if (const auto unknown = UpdaterCommandLine::firstUnknown(arguments)) {
        std::fprintf(stderr, "vantiro: unknown argument \"%s\"\n", unknown->c_str());
        std::fputs(kUsage, stderr);
        return kBadArguments;
    }
    if (const std::string problem = ov::common::tools::user_folders_problem(); !problem.empty()) {
        // Our files would otherwise land in a folder another user can reach.
        std::fprintf(stderr, "vantiro: cannot start: %s\n", problem.c_str());
        return kNoHome;
    }
    if (argc > 1)
        return runAsUpdater(arguments);
    if (const std::string problem
        = Launcher::displayProblem(std::getenv("QT_QPA_PLATFORM"), std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"));
        !problem.empty()) {
        // Not a crash: a camera client on a machine without a desktop starts
        // us on every connection, and each start says so once and ends.
        std::fprintf(stderr, "vantiro: %s\n", problem.c_str());
        return kNoDisplay;
    }

    // The single-instance lock and its show request live in the runtime
    // folder: in one another user can write to, a lock or socket they
    // planted would end every start here, without a word.
    if (std::string problem; NamedMutex::runtimeFolder(&problem).empty()) {
        std::fprintf(stderr, "vantiro: cannot start: %s\n", problem.c_str());
        return kNoRuntimeFolder;
    }
    // Owned for the whole life of this process, also when it becomes the
    // updater below, until that restarts the product.
    static NamedMutex instance(Launcher::kMutexName);
    g_instance = &instance;
    if (instance.alreadyExisted()) {
        // The running instance shows itself; one that is ending lets the
        // name go once it has ended, and this start then starts the program.
        const int bound = InstanceHandOver::bound();
        const InstanceHandOver::Result handOver = InstanceHandOver::run(instance, Launcher::kMutexName, bound);
        if (handOver.outcome == InstanceHandOver::Outcome::Shown)
            return 0;
        if (handOver.outcome == InstanceHandOver::Outcome::NoAnswer) {
            std::fprintf(stderr,
                "vantiro: cannot start: the running Vantiro neither answered nor ended within %g s; wait until it "
                "has ended (or end it), then start again\n",
                bound / 1000.0);
            NoAnswerBox::show(bound);
            return kInstanceStays;
        }
        std::fprintf(stderr, "vantiro: the Vantiro that was ending has ended (after %.1f s); starting\n",
            handOver.waitedMs / 1000.0);
        // For the program's log, which this process starts writing only
        // once the main library runs.
        setenv(ShowRequest::kWaitedVariable, std::to_string(handOver.waitedMs).c_str(), 1);
    }

    const std::string folder = launcherFolder();
    std::string version = Launcher::installedVersion(folder);
    auto library = Launcher::mainLibraryFor(folder, version);
    if (!library || access(library->path.c_str(), R_OK) != 0) {
        if (const std::string installed = Launcher::repairedVersion(folder, version); !installed.empty()) {
            version = installed;
            library = Launcher::mainLibraryFor(folder, version);
        }
    }
    if (!version.empty() && !library)
        std::fprintf(stderr, "vantiro: version \"%s\" does not name a folder of %s\n", version.c_str(), folder.c_str());
    if (library)
        registerCameraIfNeeded(library->folder);
    if (library && runMainLibrary(*library))
        return 0;
    return runAsUpdater(repairCommandLine());
}
