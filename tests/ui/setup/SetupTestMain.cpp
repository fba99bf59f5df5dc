/*
 * Calls runOnOwnDisplay() before GoogleTest takes the arguments, then returns the test result as
 * exit code.
 */
#include "tests/support/OwnDisplay.h"
#include "tests/ui/setup/SetupTestSupport.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    runOnOwnDisplay(argc, argv, VANTIRO_OWN_DISPLAY_SCRIPT);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
