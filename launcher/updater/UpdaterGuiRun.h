#pragma once

#include "launcher/updater/UpdaterOptions.h"
#include "launcher/updater/UpdaterRun.h"

#include <memory>
#include <vector>

class QTranslator;

// A visible update with its window: the run works on a thread of its own and
// the window, on the main thread, shows the offer, the status line, the
// download bar and the installation animation. The window's close button
// ends the updater at once (a partial download stays for a later resume).
class UpdaterGuiRun
{
public:
    // A window is wanted for a visible update or install when a display is there;
    // without one the run works as it does in a silent run, telling only stderr.
    static bool wanted(const UpdaterOptions& options);

    // The exit code of the updater process.
    static int run(const UpdaterOptions& options, const UpdaterRun::Settings& settings);

    // Installs the catalogue of the program's language: the one the program
    // stored, else the desktop's (Chinese for a Chinese locale, English
    // otherwise). The catalogues are built into the launcher, since the
    // version folder that also holds them may be what is being repaired. The
    // translators stay installed while the returned objects live.
    static std::vector<std::unique_ptr<QTranslator>> installCatalogues();
};
