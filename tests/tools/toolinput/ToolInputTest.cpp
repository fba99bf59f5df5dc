// Every tool as a user meets it, with the inputs users and hostile files give
// it: options, folders where files belong, files that cannot be read, name
// files in other encodings or none, no display, sizes the camera does not
// offer. Each run must end without a signal, with its documented status and
// one line naming the cause, and leave alone what it could not read.

#include "platform/com/ClassRegistry.h"
#include "platform/com/FilterMapper.h"
#include "platform/win32/ProfileFile.h"
#include "tests/launcher/updater/UpdaterUser.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempXdgEnv.h"

#include <gtest/gtest.h>

#include <pwd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

enum class Tool { Launcher, Regsvr, Pyloner, Probe, CrashPost, Camera, Gallery };

enum Flags : unsigned {
    kNone = 0,
    kNoDisplay = 1, // DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM unset
    kUnprivileged = 2, // run as another user when the test runs as root, so modes bind
    kManyLines = 4, // usage texts: more than one line is right
    kDeadDisplay = 8, // DISPLAY names a display nobody serves
    // Run as a user without a password entry, HOME and XDG folders unset, with
    // another user's registry planted where the old fallback looked
    // (/tmp/.local/share/vantiro, in a mount of its own). Needs root.
    kNoHome = 16,
    // HOME a folder every user can write to (as services and containers set
    // it), XDG folders unset, and another user (made with useradd) planted
    // the registry where ours would be. Needs root.
    kSharedHome = 32,
};

constexpr uid_t kUserWithoutEntry = 54321;
const char* const kOtherUser = "vantiro-other";
const char* const kPlantedFolder = "/tmp/.local/share/vantiro";

// The private world of one case: XDG folders, an install copy of the tools
// and the paths a case prepares.
struct Scene {
    TempXdgEnv env;
    std::string install; // holds vantiro, version.ini and 1.0.0.1/
    std::string version; // install + "/1.0.0.1"
    std::string nameFile;
    std::string registry;
    std::string dump;

    static std::string utf16(const std::u16string& text, bool bigEndian, bool mark)
    {
        std::string bytes;
        auto put = [&](char16_t u) {
            const char hi = char(u >> 8), lo = char(u & 0xFF);
            bytes += bigEndian ? std::string {hi, lo} : std::string {lo, hi};
        };
        if (mark)
            put(0xFEFF);
        for (char16_t u : text)
            put(u);
        return bytes;
    }
};

struct Case {
    const char* name;
    Tool tool;
    std::vector<std::string> args; // "$VERSION" and "$ROOT" are replaced
    std::function<void(Scene&)> prepare;
    int status;
    const char* message; // found in the output; empty: no output expected
    unsigned flags;
    std::vector<std::string> untouched; // "name", "registry": byte-identical afterwards
    std::function<void(Scene&, const std::string& output)> check;
};

// Test names, not bytes, in the runner's output.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

std::string program(Tool tool, const Scene& s)
{
    switch (tool) {
    case Tool::Launcher:
        return s.install + "/vantiro";
    case Tool::Regsvr:
        return s.version + "/regsvr";
    case Tool::Pyloner:
        return s.version + "/Pyloner";
    case Tool::Probe:
        return s.version + "/vcam-probe";
    case Tool::CrashPost:
        return s.version + "/crashpost";
    case Tool::Camera:
        return s.version + "/vantiro-camera";
    case Tool::Gallery:
        return KIT_GALLERY;
    }
    return {};
}

std::vector<std::string> cameraNames()
{
    std::vector<std::string> names;
    for (const auto& e : ClassRegistry::categoryEntries(CLSID_VideoInputDeviceCategory))
        names.push_back(e.friendlyName);
    return names;
}

int nonEmptyLines(const std::string& text)
{
    int n = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        n += end > start;
        start = end + 1;
    }
    return n;
}

void chownTree(const std::string& root, uid_t uid, gid_t gid)
{
    lchown(root.c_str(), uid, gid);
    for (const auto& entry : fs::recursive_directory_iterator(root))
        lchown(entry.path().c_str(), uid, gid);
}

void registerCamera(Scene& s, const std::string& name = {})
{
    if (!name.empty()) {
        ASSERT_TRUE(WritePrivateProfileString("filtername", "name", name.c_str(), s.nameFile.c_str()));
    }
    std::string out;
    ASSERT_EQ(ChildProcess::run(s.version + "/regsvr", {"/s", s.version + "/libSorvex.so"}, &out), 0) << out;
}

class ToolInput : public ::testing::TestWithParam<Case> {};

// As another local user does: the registry `registry` planted into a shared
// HOME, in the folders our files would take there.
void plantAsAnotherUser(const std::string& root, const std::string& registry, const std::string& sharedHome)
{
    std::string out;
    if (!getpwnam(kOtherUser)) {
        ASSERT_EQ(ChildProcess::run("/usr/sbin/useradd",
                      {"--system", "--no-create-home", "--shell", "/usr/sbin/nologin", kOtherUser}, &out),
            0)
            << out;
    }
    const std::string planted = root + "/planted-registry.ini";
    fs::copy_file(registry, planted);
    chmod(planted.c_str(), 0644);
    chmod(root.c_str(), 0755);
    fs::create_directories(sharedHome);
    chmod(sharedHome.c_str(), 01777);
    ASSERT_EQ(ChildProcess::run("/usr/sbin/runuser",
                  {"-u", kOtherUser, "--", "/bin/sh", "-c",
                      "mkdir -p \"$1/.local/share/vantiro\" && cp \"$2\" \"$1/.local/share/vantiro/com-registry.ini\"",
                      "plant", sharedHome, planted},
                  &out),
        0)
        << out;
}

TEST_P(ToolInput, EndsCleanlyWithItsStatusAndOneLineNamingTheCause)
{
    const Case& c = GetParam();
    Scene s;
    const std::string shmName = "vantiro-toolinput-" + std::to_string(getpid()) + "-" + c.name;
    setenv("VANTIRO_SHM_NAME", shmName.c_str(), 1);
    s.install = s.env.root() + "/install";
    s.version = s.install + "/1.0.0.1";
    fs::create_directories(s.version);
    for (const char* file : {"regsvr", "Pyloner", "libSorvex.so", "vcam-probe", "crashpost", "vantiro-camera"})
        fs::copy_file(std::string(VANTIRO_TEST_VERSION_DIR) + "/" + file, s.version + "/" + file);
    fs::copy_file(std::string(VANTIRO_TEST_VERSION_DIR) + "/../vantiro", s.install + "/vantiro");
    // The launcher's updater asks a server that refuses at once.
    std::ofstream(s.install + "/updater.ini") << "[updater]\nserver1=https://127.0.0.1:1\nserver2=https://127.0.0.1:1\n";
    writeWholeFile(s.install + "/version.ini", "[config]\nver=1.0.0.1\n");
    s.nameFile = s.env.vantiroConfigDir() + "/filtername.ini";
    s.registry = ClassRegistry::filePath();
    s.dump = s.env.dataHome() + "/vantiro/dump";
    fs::create_directories(s.dump);
    if (c.prepare)
        c.prepare(s);

    std::map<std::string, std::string> before;
    for (const auto& which : c.untouched) {
        const std::string& path = which == "name" ? s.nameFile : s.registry;
        before[path] = fs::is_regular_file(path) ? readWholeFile(path) : std::string("<not a file>");
    }

    std::vector<std::string> args;
    for (std::string a : c.args) {
        for (const auto& [key, value] : {std::pair<std::string, std::string> {"$VERSION", s.version},
                 {"$ROOT", s.env.root()}})
            if (auto at = a.find(key); at != std::string::npos)
                a.replace(at, key.size(), value);
        args.push_back(a);
    }
    std::string prog = program(c.tool, s);
    // Every case without a home folder, in whichever test process, plants in
    // /tmp/.local and removes it after: they take turns on it.
    struct Turn {
        int fd = -1;
        ~Turn()
        {
            if (fd >= 0)
                close(fd);
        }
    } turn;
    std::map<std::string, std::string> savedHome;
    bool madeTmpLocal = false;
    bool plantedBefore = false;
    if (c.flags & kNoHome) {
        if (geteuid() != 0)
            GTEST_SKIP() << "running as a user without a password entry needs root";
        ASSERT_FALSE(getpwuid(kUserWithoutEntry)) << "uid " << kUserWithoutEntry << " has a password entry here";
        turn.fd = open("/tmp/vantiro-tests-tmp-local.lock", O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        ASSERT_GE(turn.fd, 0) << strerror(errno);
        while (flock(turn.fd, LOCK_EX) != 0)
            ASSERT_EQ(errno, EINTR) << strerror(errno);
        // Another user's registry, naming the camera "Planted".
        registerCamera(s, "Planted");
        const std::string planted = s.env.root() + "/planted-registry.ini";
        fs::copy_file(s.registry, planted);
        fs::remove(s.registry);
        chownTree(s.env.root(), kUserWithoutEntry, kUserWithoutEntry);
        madeTmpLocal = !fs::exists("/tmp/.local");
        plantedBefore = fs::exists(std::string(kPlantedFolder) + "/com-registry.ini");
        std::string quotedArgs;
        for (const auto& a : args)
            quotedArgs += " '" + a + "'";
        const std::string script = "mkdir -p /tmp/.local && mount -t tmpfs planted /tmp/.local && mkdir -p "
            + std::string(kPlantedFolder) + " && cp '" + planted + "' " + kPlantedFolder
            + "/com-registry.ini && exec setpriv --reuid=" + std::to_string(kUserWithoutEntry)
            + " --regid=" + std::to_string(kUserWithoutEntry) + " --clear-groups -- '" + prog + "'" + quotedArgs;
        args = {"--mount", "--propagation", "private", "--", "/bin/sh", "-c", script};
        prog = "/usr/bin/unshare";
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME"}) {
            if (const char* v = std::getenv(name))
                savedHome[name] = v;
            unsetenv(name);
        }
    }
    if (c.flags & kSharedHome) {
        if (geteuid() != 0)
            GTEST_SKIP() << "a second local user needs root";
        registerCamera(s, "Planted");
        const std::string shared = s.env.root() + "/shared";
        plantAsAnotherUser(s.env.root(), s.registry, shared);
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME"}) {
            if (const char* v = std::getenv(name))
                savedHome[name] = v;
            unsetenv(name);
        }
        setenv("HOME", shared.c_str(), 1);
    }
    if ((c.flags & kUnprivileged) && geteuid() == 0) {
        // Root reads every file whatever its mode; another user does not.
        chownTree(s.env.root(), 65534, 65534);
        args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", "--", prog});
        prog = "/usr/bin/setpriv";
    }
    std::map<std::string, std::string> savedEnv;
    if (c.flags & (kNoDisplay | kDeadDisplay))
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            if (const char* v = std::getenv(name))
                savedEnv[name] = v;
            unsetenv(name);
        }
    if (c.flags & kDeadDisplay)
        setenv("DISPLAY", ":7391", 1);

    std::string out;
    int status = -1;
    if (c.tool == Tool::Launcher) {
        // An updater the launcher becomes ends with a box saying why nothing
        // was updated; it is closed as a user would close it.
        const UpdaterSeen seen = runAsAUser(prog, args);
        status = seen.rc;
        out = seen.output;
    } else {
        status = ChildProcess::run(prog, args, &out, std::chrono::seconds(60));
    }
    if (c.flags & kDeadDisplay)
        unsetenv("DISPLAY");
    for (const auto& [name, value] : savedEnv)
        setenv(name.c_str(), value.c_str(), 1);
    for (const auto& [name, value] : savedHome)
        setenv(name.c_str(), value.c_str(), 1);
    if (c.flags & kNoHome) {
        chownTree(s.env.root(), 0, 0);
        // Judged by the planted file, not the folder: another run on this
        // machine may have left an empty /tmp/.local behind.
        if (!plantedBefore) {
            EXPECT_FALSE(fs::exists(std::string(kPlantedFolder) + "/com-registry.ini"))
                << "the planted files stay in their own mount";
        }
        // The other case without a home may still hold its own mount here.
        std::error_code ignored;
        if (madeTmpLocal)
            fs::remove_all("/tmp/.local", ignored);
    }

    // -1: killed by a signal (an abort, a crash) or still running.
    EXPECT_EQ(status, c.status) << out;
    if (*c.message) {
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
    } else {
        EXPECT_EQ(out, "");
    }
    if (!(c.flags & kManyLines)) {
        EXPECT_LE(nonEmptyLines(out), 1) << out;
    }
    EXPECT_EQ(out.find("No appenders"), std::string::npos) << out;
    for (const auto& [path, bytes] : before)
        EXPECT_EQ(fs::is_regular_file(path) ? readWholeFile(path) : std::string("<not a file>"), bytes) << path;
    // The last process to let go of the shared frame area removed it.
    EXPECT_FALSE(fs::exists("/dev/shm/" + shmName));
    // Back to the test's own user before the checks read the registry: one
    // that belongs to another user is not used.
    if ((c.flags & kUnprivileged) && geteuid() == 0)
        chownTree(s.env.root(), 0, 0);
    if (c.check)
        c.check(s, out);
    shm_unlink(("/" + shmName).c_str());
    unsetenv("VANTIRO_SHM_NAME");
}

void makeFolder(const std::string& path)
{
    fs::create_directories(path);
}

void makeUnreadable(const std::string& path, const std::string& bytes)
{
    writeWholeFile(path, bytes);
    chmod(path.c_str(), 0);
}

const std::string kVersion = "1.0.0.1";

INSTANTIATE_TEST_SUITE_P(Table, ToolInput,
    ::testing::Values(
        // --help, --version and unknown options of every tool.
        Case {"LauncherHelp", Tool::Launcher, {"--help"}, nullptr, 0, "Usage: vantiro", kManyLines, {},
            [](Scene&, const std::string& out) {
                // Every exit status the launcher ends with, 1 among them.
                for (const char* status : {"0 the program ran", "1 the installed version cannot start",
                         "2 an argument", "3 no\ndisplay", "4 no home folder", "5 a runtime folder"})
                    EXPECT_NE(out.find(status), std::string::npos) << status;
            }},
        Case {"LauncherVersion", Tool::Launcher, {"--version"}, nullptr, 0, "vantiro 1.", kNone, {}, nullptr},
        Case {"RegsvrHelp", Tool::Regsvr, {"--help"}, nullptr, 0, "Exit status", kManyLines, {}, nullptr},
        Case {"RegsvrVersion", Tool::Regsvr, {"--version"}, nullptr, 0, "regsvr 1.", kNone, {}, nullptr},
        Case {"RegsvrUnknownOption", Tool::Regsvr, {"--frobnicate"}, nullptr, 1, "unknown option --frobnicate",
            kNone, {}, nullptr},
        // A switch it does not know is named as such, not taken for a second module.
        // A module at the root that is not there is still a module, not a switch.
        Case {"RegsvrMissingModuleAtTheRoot", Tool::Regsvr, {"/s", "/no-such-camera.so"}, nullptr, 3,
            "cannot find", kNone, {"registry"}, nullptr},
        Case {"RegsvrUnknownSwitch", Tool::Regsvr, {"/x", "$VERSION/libSorvex.so"}, nullptr, 1, "unknown switch /x",
            kNone, {},
            [](Scene&, const std::string& out) { EXPECT_EQ(out.find("more than one module"), std::string::npos) << out; }},
        Case {"PylonerHelp", Tool::Pyloner, {"--help"}, nullptr, 0, "Usage: Pyloner", kManyLines, {"name"},
            nullptr},
        Case {"PylonerVersion", Tool::Pyloner, {"--version"}, nullptr, 0, "Pyloner 1.", kNone, {"name"},
            [](Scene& s, const std::string&) { EXPECT_FALSE(fs::exists(s.nameFile)); }},
        Case {"PylonerUnknownOption", Tool::Pyloner, {"--rename"}, nullptr, 2, "unknown option --rename", kNone,
            {"name"}, nullptr},
        Case {"ProbeVersion", Tool::Probe, {"--version"}, nullptr, 0, "vcam-probe 1.", kNone, {}, nullptr},
        Case {"ProbeUnknownOption", Tool::Probe, {"--lists"}, nullptr, 2, "unknown argument --lists", kNone, {},
            nullptr},
        Case {"CrashPostHelp", Tool::CrashPost, {"--help"}, nullptr, 0, "Usage: crashpost", kManyLines, {}, nullptr},
        Case {"CrashPostVersion", Tool::CrashPost, {"--version"}, nullptr, 0, "crashpost 1.", kNone, {}, nullptr},
        Case {"CameraHelp", Tool::Camera, {"--help"}, nullptr, 0, "Usage: vantiro-camera", kManyLines, {}, nullptr},
        Case {"CameraVersion", Tool::Camera, {"--version"}, nullptr, 0, "vantiro-camera 1.", kNone, {}, nullptr},
        Case {"CameraUnknownOption", Tool::Camera, {"--frobnicate"}, nullptr, 2, "Usage: vantiro-camera", kManyLines,
            {}, nullptr},
        Case {"GalleryHelp", Tool::Gallery, {"--help"}, nullptr, 0, "Usage: kit-gallery", kManyLines, {}, nullptr},
        Case {"GalleryUnknownOption", Tool::Gallery, {"--shot"}, nullptr, 2, "unknown argument --shot", kNone, {},
            nullptr},

        // No display: one line, no crash report.
        Case {"LauncherWithoutDisplay", Tool::Launcher, {}, nullptr, 3, "no display", kNoDisplay, {},
            [](Scene& s, const std::string&) { EXPECT_TRUE(fs::is_empty(s.dump)); }},
        Case {"LauncherWithADisplayNobodyServes", Tool::Launcher, {}, nullptr, 3, "nothing answers on DISPLAY :7391",
            kDeadDisplay, {}, [](Scene& s, const std::string&) { EXPECT_TRUE(fs::is_empty(s.dump)); }},
        Case {"GalleryWithoutDisplay", Tool::Gallery, {}, nullptr, 3, "no display", kNoDisplay, {}, nullptr},

        // No home folder to keep the user's files in: the program refuses to
        // start, and a camera client never reads a registry another user
        // planted in a shared folder.
        Case {"LauncherWithoutAHomeFolder", Tool::Launcher, {}, nullptr, 4, "no home folder", kNoHome, {}, nullptr},
        Case {"ProbeWithoutAHomeFolderIgnoresAPlantedRegistry", Tool::Probe, {"--list"}, nullptr, 0,
            "no video input device is registered", kNoHome, {}, nullptr},
        // A profile that never registered the camera: nothing listed, and a
        // hint on how the camera gets registered.
        Case {"ProbeListOfANeverRegisteredProfileSaysHowToRegister", Tool::Probe, {"--list"}, nullptr, 0,
            "no video input device is registered in this profile", kNone, {},
            [](Scene&, const std::string& out) {
                EXPECT_NE(out.find("/regsvr\" /s \""), std::string::npos) << out;
                EXPECT_NE(out.find("/libSorvex.so\""), std::string::npos) << out;
            }},
        // A shared HOME: the registry another user planted there is not
        // read, and the client says why; a camera it names never loads.
        Case {"ProbeInASharedHomeIgnoresARegistryAnotherUserPlanted", Tool::Probe, {"--list"}, nullptr, 0,
            "the class registry is not used", kSharedHome, {},
            [](Scene&, const std::string& out) {
                EXPECT_NE(out.find("belongs to another user"), std::string::npos) << out;
                EXPECT_EQ(out.find("Planted"), std::string::npos) << out;
            }},

        // A first start registers the camera when nothing is registered; the
        // main library missing here, it then runs the updater, which finds no
        // server and ends with a failure: nothing of the program runs.
        Case {"LauncherFirstStartRegistersTheCamera", Tool::Launcher, {}, nullptr, 1, "libvantirodll.so",
            kManyLines, {},
            [](Scene&, const std::string&) { EXPECT_EQ(cameraNames(), std::vector<std::string> {"Vantiro"}); }},

        // A folder where an INI file belongs: the defaults, one line (and no
        // version to start, so the failed repair's status).
        Case {"LauncherVersionIniFolder", Tool::Launcher, {},
            [](Scene& s) {
                fs::remove(s.install + "/version.ini");
                makeFolder(s.install + "/version.ini");
            },
            1, "version.ini: Is a directory", kManyLines, {}, nullptr},
        Case {"RegsvrNameFileFolder", Tool::Regsvr, {"/s", "$VERSION/libSorvex.so"},
            [](Scene& s) { makeFolder(s.nameFile); }, 0, "filtername.ini: Is a directory", kNone, {},
            [](Scene&, const std::string&) { EXPECT_EQ(cameraNames(), std::vector<std::string> {"Vantiro"}); }},
        Case {"RegsvrRegistryFolder", Tool::Regsvr, {"/s", "$VERSION/libSorvex.so"},
            [](Scene& s) { makeFolder(s.registry); }, 5, "com-registry.ini is a folder", kNone, {}, nullptr},
        Case {"ProbeRegistryFolder", Tool::Probe, {"--list"}, [](Scene& s) { makeFolder(s.registry); }, 0,
            "com-registry.ini: Is a directory", kNone, {}, nullptr},
        Case {"PylonerNameFileFolder", Tool::Pyloner, {"New Cam"}, [](Scene& s) { makeFolder(s.nameFile); }, 4,
            "filtername.ini: Is a directory", kNone, {}, nullptr},

        // Files that are there but cannot be read are never written over.
        Case {"RegsvrUnreadableRegistry", Tool::Regsvr, {"/s", "$VERSION/libSorvex.so"},
            [](Scene& s) {
                makeUnreadable(s.registry, "[CLSID\\{11111111-2222-3333-4444-555555555555}]\r\n@=Other\r\n");
            },
            5, "Permission denied", kUnprivileged, {"registry"}, nullptr},
        Case {"RegsvrReadOnlyProfile", Tool::Regsvr, {"/u", "/s", "$VERSION/libSorvex.so"},
            [](Scene& s) {
                registerCamera(s, "Mine");
                chmod(fs::path(s.registry).parent_path().c_str(), 0555);
            },
            5, "Permission denied", kUnprivileged, {"registry", "name"},
            [](Scene& s, const std::string&) {
                chmod(fs::path(s.registry).parent_path().c_str(), 0755);
                EXPECT_EQ(cameraNames(), std::vector<std::string> {"Mine"});
            }},
        Case {"PylonerUnreadableNameFile", Tool::Pyloner, {"New Cam"},
            [](Scene& s) { makeUnreadable(s.nameFile, "[filtername]\r\nname=Mine\r\n"); }, 4, "Permission denied",
            kUnprivileged, {"name"}, nullptr},
        Case {"PylonerReadOnlyProfile", Tool::Pyloner, {"New Cam"},
            [](Scene& s) {
                registerCamera(s, "Mine");
                chmod(fs::path(s.nameFile).parent_path().c_str(), 0555);
            },
            4, "Permission denied", kUnprivileged, {"name"},
            [](Scene& s, const std::string&) {
                chmod(fs::path(s.nameFile).parent_path().c_str(), 0755);
                EXPECT_EQ(cameraNames(), std::vector<std::string> {"Mine"});
            }},

        // Name files in other encodings: read, or replaced whole when nothing is readable.
        Case {"Utf16BigEndianNameFile", Tool::Regsvr, {"/s", "$VERSION/libSorvex.so"},
            [](Scene& s) { writeWholeFile(s.nameFile, Scene::utf16(u"[filtername]\r\nname=Büro Cam\r\n", true, true)); },
            0, "", kNone, {"name"},
            [](Scene&, const std::string&) { EXPECT_EQ(cameraNames(), std::vector<std::string> {"Büro Cam"}); }},
        Case {"Utf16WithoutMarkNameFile", Tool::Regsvr, {"/s", "$VERSION/libSorvex.so"},
            [](Scene& s) { writeWholeFile(s.nameFile, Scene::utf16(u"[filtername]\r\nname=相机\r\n", false, false)); },
            0, "", kNone, {"name"},
            [](Scene&, const std::string&) { EXPECT_EQ(cameraNames(), std::vector<std::string> {"相机"}); }},
        Case {"GarbageNameFile", Tool::Regsvr, {"/s", "$VERSION/libSorvex.so"},
            [](Scene& s) { writeWholeFile(s.nameFile, std::string("\x01\xFE\x00\x9C\x07garbage\x00\x1B", 14)); }, 0,
            "", kNone, {},
            [](Scene& s, const std::string&) {
                EXPECT_EQ(readWholeFile(s.nameFile), "[filtername]\r\nname=Vantiro\r\n");
                EXPECT_EQ(cameraNames(), std::vector<std::string> {"Vantiro"});
            }},

        // Unregistering removes what was registered, whatever the name file says now.
        Case {"UnregisterAfterHandEditedName", Tool::Regsvr, {"/u", "/s", "$VERSION/libSorvex.so"},
            [](Scene& s) {
                registerCamera(s, "Mine");
                ASSERT_TRUE(WritePrivateProfileString("filtername", "name", "Edited", s.nameFile.c_str()));
            },
            0, "", kNone, {"name"},
            [](Scene&, const std::string&) { EXPECT_TRUE(cameraNames().empty()); }},

        // Pyloner: options are options; failed steps are reported and undone.
        Case {"PylonerWithoutRegsvr", Tool::Pyloner, {"New Cam"},
            [](Scene& s) {
                registerCamera(s, "Mine");
                fs::remove(s.version + "/regsvr");
            },
            3, "regsvr", kNone, {"name"}, nullptr},
        Case {"PylonerRegistrationFailsNameComesBack", Tool::Pyloner, {"New Cam"},
            [](Scene& s) {
                registerCamera(s, "Mine");
                // Unregistering works, registering does not: the registry
                // goes read-only between the two through a stand-in regsvr.
                fs::rename(s.version + "/regsvr", s.version + "/regsvr.real");
                writeWholeFile(s.version + "/regsvr",
                    "#!/bin/sh\nfor a in \"$@\"; do [ \"$a\" = /u ] && exec \"$(dirname \"$0\")/regsvr.real\" \"$@\"; "
                    "done\necho \"regsvr: registration refused\" >&2\nexit 5\n");
                chmod((s.version + "/regsvr").c_str(), 0755);
            },
            5, "the previous name was put back", kManyLines, {"name"}, nullptr},
        // A camera not registered (unregistered by hand, or never): named and
        // registered, without a word of a failed unregistration.
        Case {"PylonerRegistersACameraThatIsNotRegistered", Tool::Pyloner, {"New Cam"}, nullptr, 0, "", kNone, {},
            [](Scene& s, const std::string&) {
                EXPECT_EQ(cameraNames(), std::vector<std::string> {"New Cam"});
                EXPECT_EQ(ProfileFile::load(s.nameFile).value("filtername", "name").value_or(""), "New Cam");
            }},
        Case {"PylonerRenames", Tool::Pyloner, {"New Cam"}, [](Scene& s) { registerCamera(s, "Mine"); }, 0, "",
            kNone, {},
            [](Scene& s, const std::string&) {
                EXPECT_EQ(cameraNames(), std::vector<std::string> {"New Cam"});
                EXPECT_EQ(ProfileFile::load(s.nameFile).value("filtername", "name").value_or(""), "New Cam");
            }},

        // vcam-probe: sizes the camera does not offer, output folders checked first.
        Case {"ProbeRgb24ImpossibleSize", Tool::Probe,
            {"--size", "641x481", "--format", "RGB24", "--frames", "1", "--out", "$ROOT/frames"},
            [](Scene& s) { registerCamera(s); }, 1, "refused 641x481 RGB24", kNone, {}, nullptr},
        Case {"ProbeOutFolderNotUtf8", Tool::Probe,
            {"--size", "1280x720", "--format", "I420", "--frames", "3", "--out", "$ROOT/frames-\xff\xfe-caf\xe9"},
            [](Scene& s) {
                registerCamera(s);
                fs::remove(s.install + "/vantiro"); // no program to start on connection
            },
            0, "received 3 frames", kNone, {},
            [](Scene& s, const std::string&) {
                const std::string folder = s.env.root() + "/frames-\xff\xfe-caf\xe9";
                EXPECT_TRUE(fs::is_regular_file(folder + "/frame-0002.png"));
                EXPECT_FALSE(fs::exists(folder + "/frame-0003.png"));
            }},
        Case {"ProbeOutFolderNotWritable", Tool::Probe,
            {"--device", "Nothing", "--size", "1280x720", "--format", "I420", "--frames", "1", "--out",
                "$ROOT/ro/frames"},
            [](Scene& s) {
                makeFolder(s.env.root() + "/ro/frames");
                chmod((s.env.root() + "/ro/frames").c_str(), 0555);
            },
            1, "cannot write into", kUnprivileged, {}, nullptr},
        Case {"ProbeOutIsAFile", Tool::Probe,
            {"--device", "Nothing", "--size", "1280x720", "--format", "I420", "--frames", "1", "--out",
                "$ROOT/file"},
            [](Scene& s) { writeWholeFile(s.env.root() + "/file", "x"); }, 1, "file", kNone, {},
            [](Scene& s, const std::string&) { EXPECT_EQ(readWholeFile(s.env.root() + "/file"), "x"); }},

        // crashpost: control characters never reach the terminal; a report is listed once.
        Case {"CrashPostControlCharacters", Tool::CrashPost, {"key:/f=report\x1b[2J\x07"}, nullptr, 2,
            "report\\x1B[2J\\x07", kNone, {},
            [](Scene&, const std::string& out) { EXPECT_EQ(out.find('\x1b'), std::string::npos); }},
        Case {"CrashPostListsAReportOnce", Tool::CrashPost, {"key:/f=crash-1.txt"},
            [](Scene& s) {
                writeWholeFile(s.dump + "/crash-1.txt", "report");
                writeWholeFile(s.dump + "/reports.txt", "crash-1.txt\n");
            },
            0, "crash-1.txt", kNone, {},
            [](Scene& s, const std::string&) { EXPECT_EQ(readWholeFile(s.dump + "/reports.txt"), "crash-1.txt\n"); }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// A deliverable finds its libraries beside itself only: no path of the build
// tree in its search path, so a moved tree never loads the old one's files.
TEST(Deliverables, SearchForLibrariesOnlyBesideThemselves)
{
    const std::string version = VANTIRO_TEST_VERSION_DIR;
    for (const std::string& file : {version + "/../vantiro", version + "/libvantirodll.so", version + "/libHalvane.so",
             version + "/libSorvex.so", version + "/Pyloner", version + "/regsvr", version + "/vcam-probe",
             version + "/crashpost"}) {
        SCOPED_TRACE(file);
        std::string out;
        ASSERT_EQ(ChildProcess::run("/usr/bin/readelf", {"-d", "-W", file}, &out), 0) << out;
        std::size_t paths = 0;
        for (std::size_t at = out.find("path: ["); at != std::string::npos; at = out.find("path: [", at + 1)) {
            const std::string list = out.substr(at + 7, out.find(']', at) - at - 7);
            EXPECT_EQ(list.rfind("$ORIGIN", 0), 0u) << list;
            EXPECT_EQ(list.find(':'), std::string::npos) << list;
            ++paths;
        }
        EXPECT_LE(paths, 1u) << out;
    }
}

} // namespace
