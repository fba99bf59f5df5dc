#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The product's entry point: keeps one running instance, picks the main
// library of the installed version and hands the process to its appmain;
// when that is impossible, or when it is started with any argument, the
// process runs as the updater instead.
class Launcher {
public:
    static constexpr const char* kMutexName = "OvVCamRun";
    // A version whose main library lies in the launcher folder itself.
    static constexpr const char* kSpecialVersion = "1.0.2014.8888";
    static constexpr const char* kMainLibraryName = "libvantirodll.so";
    // version.ini is read into 64 characters: longer values are cut to 63.
    static constexpr int kVersionBufferChars = 64;

    struct MainLibrary {
        std::string folder;
        std::string path;
    };

    // `ver` of group `config` in the launcher folder's "version.ini"; empty
    // when the file, group or key is missing.
    static std::string installedVersion(const std::string& launcherFolder);
    // Where the main library of `version` lies. Nothing for an empty version,
    // and nothing for one that is not a plain folder name: the version comes
    // from the update server and must not lead out of the launcher folder.
    static std::optional<MainLibrary> mainLibraryFor(const std::string& launcherFolder, const std::string& version);

    // When `version` (read from the launcher folder's "version.ini") is no
    // version at all ("1.0.0.1.", or empty while the file is there), the
    // installed version that takes its place: the newest version folder that
    // holds its main library, which "version.ini" then names. Empty when the
    // text is a version (or the folderless one), when the file is missing
    // or unreadable, or when no version is installed.
    static std::string repairedVersion(const std::string& launcherFolder, const std::string& version);

    // The running instance gives up its name (an updater that restarts the
    // product it stood in for).
    static void releaseInstance();

    // Digits of a display number that can name a socket at all.
    static constexpr std::size_t kMaxDisplayDigits = 9;
    // The socket path of a local X display (":N" or ":N.S"); empty for any
    // other form, and for a number too long to be one.
    static std::string localXDisplaySocket(const std::string& display);
    // A local X display answers on its socket, abstract or in /tmp/.X11-unix;
    // other forms (a host before the colon) are taken on trust.
    static bool localXDisplayAnswers(const std::string& display);
    // Empty when the program can open its windows, else why it cannot; the
    // arguments are QT_QPA_PLATFORM, WAYLAND_DISPLAY and DISPLAY (null: unset).
    static std::string displayProblem(const char* platform, const char* wayland, const char* display);
};

// argv[0] is the program; further arguments are --help, --version or the
// updater's switches (run as the updater); any other prints the usage.
int launcherMain(int argc, char** argv);
