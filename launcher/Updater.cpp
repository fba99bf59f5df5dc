#include "launcher/Updater.h"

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
    const UpdaterRun::Settings settings = UpdaterRun::settingsFor(ownFolder);
    if (UpdaterGuiRun::wanted(*options))
        return UpdaterGuiRun::run(*options, settings);
    return UpdaterRun::run(*options, settings);
}

std::vector<std::string> repairCommandLine()
{
    return {"-exename:vantiro", "-update", "-install"};
}
