#include "tests/support/OwnDisplay.h"

#include <gtest/gtest.h>

// The updater's windows and boxes are found by their titles: a display of
// their own per case.
int main(int argc, char** argv)
{
    runOnOwnDisplay(argc, argv, VANTIRO_OWN_DISPLAY_SCRIPT);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
