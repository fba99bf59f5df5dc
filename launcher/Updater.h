#pragma once

#include <string>
#include <vector>

// The launcher's way into the updater: its switches as the launcher was
// given them, or the repair switches when the installed version cannot be
// started. This build carries no updater: initUpdater says so and fails,
// and the launcher then ends with its "updater cannot be started" code.
bool initUpdater(const std::vector<std::string>& commandLine);
int runUpdaterMessageLoop();

// The switches of the repair run after a failed start.
std::vector<std::string> repairCommandLine();
