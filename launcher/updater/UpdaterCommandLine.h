#pragma once

#include "launcher/updater/UpdaterOptions.h"

#include <optional>
#include <string>
#include <vector>

// Reads the updater's switches. Every switch is a whole argument: a switch
// name inside another argument's value (a "-cmdline:" text, a folder with
// " -" in it) is that value's text and never a switch.
class UpdaterCommandLine
{
public:
    static UpdaterOptions parse(const std::vector<std::string>& args, const std::string& ownFolder);
    // The first argument that is none of the switches (nor part of the
    // "-kill:" list, which takes every argument after it); nothing when all
    // are known.
    static std::optional<std::string> firstUnknown(const std::vector<std::string>& args);
};
