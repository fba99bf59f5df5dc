#pragma once

#include "launcher/updater/UpdaterOptions.h"

#include <string>
#include <vector>

// Reads the updater's switches. Every switch is a whole argument: a switch
// name inside another argument's value (a "-cmdline:" text, a folder with
// " -" in it) is that value's text and never a switch.
class UpdaterCommandLine
{
public:
    static UpdaterOptions parse(const std::vector<std::string>& args, const std::string& ownFolder);
};
