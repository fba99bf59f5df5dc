#include "launcher/Updater.h"

#include <cstdio>

bool initUpdater(const std::vector<std::string>& commandLine)
{
    std::string text;
    for (const auto& arg : commandLine)
        text += (text.empty() ? "" : " ") + arg;
    std::fprintf(stderr, "vantiro: the updater is not available in this build; cannot run \"%s\"\n", text.c_str());
    return false;
}

int runUpdaterMessageLoop()
{
    // Reached only once initUpdater can succeed.
    return -1;
}

std::vector<std::string> repairCommandLine()
{
    return {"-exename:vantiro", "-update", "-install"};
}
