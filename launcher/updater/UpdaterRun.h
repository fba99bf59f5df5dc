#pragma once

#include "launcher/updater/UpdateFailure.h"
#include "launcher/updater/UpdaterOptions.h"

#include <cstdint>
#include <functional>
#include <string>

// One updater run without a window: the one-shot services, or the update
// check, the signed download and installation, and the product's restart.
// Tells what it does on standard error.
class UpdaterRun
{
public:
    struct Settings
    {
        std::string server1 = "https://update.vantiro.com";
        std::string server2 = "https://update2.vantiro.com";
        std::string publicKey;     // 32 raw bytes; empty: the built-in release key
        std::string caFile;        // an extra trust anchor; empty: the system's
        std::string installFolder; // where packages are downloaded
        // Runs just before the product is started again (the launcher
        // gives up its instance name, which the product takes).
        std::function<void()> beforeProductStart;
    };

    // The settings of the "updater.ini" beside the launcher (group
    // "updater": server1, server2, publicKey as 64 hex digits, caFile),
    // the designed values where it is silent.
    static Settings settingsFor(const std::string& launcherFolder);

    // What the run tells a window, on the run's own thread. Each may be empty.
    struct Observer
    {
        // The server's offer: its version line and the notes proper.
        std::function<void(const std::string& versionLine, const std::string& notes)> offered;
        std::function<void(const std::string& status)> status;
        // Bytes of the package on disk, of its announced size.
        std::function<void(std::uint64_t received, std::uint64_t size)> progress;
        // The installation begins (the window swaps its bar for the animation).
        std::function<void()> installing;
        // When set, the product's restart after an installation is handed to
        // it (the window restarts after a pause) instead of happening at once.
        std::function<void(std::function<void()> restart)> installed;
        // The run ends without installing anything. When set, the window
        // shows why and then calls `afterwards`, when there is one (it
        // starts the installed version again), once the user has read it;
        // otherwise that happens at once.
        std::function<void(const UpdateFailure& failure, std::function<void()> afterwards)> failed;
    };

    // The updater's exit status when the installed version cannot start and
    // the run could not mend it: nothing of the product runs.
    static constexpr int kCannotStart = 1;

    // The exit code of the updater process.
    static int run(const UpdaterOptions& options, const Settings& settings, const Observer& observer = {});

    // Ends this user's processes named in `names` (blank-separated) whose
    // program lies in `ownFolder`; returns how many were asked to end.
    static int endOwnProcesses(const std::string& names, const std::string& ownFolder);
};
