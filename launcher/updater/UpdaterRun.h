#pragma once

#include "launcher/updater/UpdaterOptions.h"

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
    };

    // The settings of the "updater.ini" beside the launcher (group
    // "updater": server1, server2, publicKey as 64 hex digits, caFile),
    // the designed values where it is silent.
    static Settings settingsFor(const std::string& launcherFolder);

    // The exit code of the updater process.
    static int run(const UpdaterOptions& options, const Settings& settings);

    // Ends this user's processes named in `names` (blank-separated) whose
    // program lies in `ownFolder`; returns how many were asked to end.
    static int endOwnProcesses(const std::string& names, const std::string& ownFolder);
};
