#pragma once

#include <string>
#include <vector>

// The launcher's way into the updater: its switches as the launcher was
// given them, or the repair switches when the installed version cannot be
// started. initUpdater reads the switches; the loop then runs the update
// and gives the process's exit code.
bool initUpdater(const std::vector<std::string>& commandLine);
int runUpdaterMessageLoop();

// The switches of the repair run after a failed start.
std::vector<std::string> repairCommandLine();
