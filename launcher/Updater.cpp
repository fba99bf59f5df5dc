#include "launcher/Updater.h"

#include "launcher/Launcher.h"

#include "launcher/updater/UpdaterCommandLine.h"
#include "launcher/updater/UpdaterGuiRun.h"
#include "launcher/updater/UpdaterRun.h"
#include "platform/win32/ModulePath.h"

#include <cstdio>
#include <filesystem>
#include <optional>

namespace {

std::optional<UpdaterOptions> options;
std::string ownFolder;

} // namespace

bool initUpdater(const std::vector<std::string>& commandLine)
{
    ownFolder = std::filesystem::path(ModulePath::executable()).parent_path().string();
    std::string text;
    for (const auto& arg : commandLine)
        text += (text.empty() ? "" : " ") + arg;
    std::fprintf(stderr, "vantiro updater: switches \"%s\"\n", text.c_str());
    options = UpdaterCommandLine::parse(commandLine, ownFolder);
    return true;
}

int runUpdaterMessageLoop()
{
    if (!options)
        return -1;
    // The one-shot "-kill:" service ends programs of the updater's own folder.
    if (options->service == UpdaterOptions::Service::Kill)
        options->localPath = ownFolder;
    UpdaterRun::Settings settings = UpdaterRun::settingsFor(ownFolder);
    settings.beforeProductStart = [] { Launcher::releaseInstance(); };
    // A display named but not there (a session that ended) runs the update
    // without its window, as a silent run does, instead of failing in Qt.
    if (UpdaterGuiRun::wanted(*options)) {
        const std::string problem
            = Launcher::displayProblem(std::getenv("QT_QPA_PLATFORM"), std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"));
        if (problem.empty())
            return UpdaterGuiRun::run(*options, settings);
        std::fprintf(stderr, "vantiro updater: %s; updating without a window\n", problem.c_str());
    }
    return UpdaterRun::run(*options, settings);
}

std::vector<std::string> repairCommandLine()
{
    return {"-exename:vantiro", "-update", "-install", "-repair"};
}
