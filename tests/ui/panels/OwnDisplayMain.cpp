#include "tests/support/OwnDisplay.h"

#include <gtest/gtest.h>

// The cases read the screen back, grab the pointer or use the clipboard:
// each runs on a display of its own, away from other tests.
int main(int argc, char** argv)
{
    runOnOwnDisplay(argc, argv, VANTIRO_OWN_DISPLAY_SCRIPT);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
