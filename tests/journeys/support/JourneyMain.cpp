// Every journey runs on a desktop of its own (tests/journeys/journey-display):
// the program's windows, the keys it grabs and what the screen shows belong
// to that journey alone, while the suite runs tests side by side.
#include "tests/support/OwnDisplay.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    runOnOwnDisplay(argc, argv, VANTIRO_JOURNEY_DISPLAY_SCRIPT);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
