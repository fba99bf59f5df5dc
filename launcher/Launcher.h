#pragma once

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

    // Empty when windows can be opened, else why not (no display named, or
    // the named local X display does not answer).
    static std::string displayProblem();

    // The running instance gives up its name (an updater that restarts the
    // product it stood in for).
    static void releaseInstance();
};

// argv[0] is the program; any further argument means "run as the updater".
int launcherMain(int argc, char** argv);
