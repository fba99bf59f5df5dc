#pragma once

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

// Tests that read back what is on the screen must not see other tests'
// windows, while the suite runs them side by side on one display. Called
// first in main(): runs this process again under `script` (which starts a
// display of its own), unless that already happened or only the test list
// is asked for.
inline void runOnOwnDisplay(int argc, char** argv, const char* script)
{
    if (std::getenv("VANTIRO_OWN_DISPLAY"))
        return;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--gtest_list_tests")
            return;
    }
    setenv("VANTIRO_OWN_DISPLAY", "1", 1);
    std::vector<char*> args;
    args.push_back(const_cast<char*>(script));
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    execv(script, args.data());
    // Without the script the tests run on the display they were given.
}
