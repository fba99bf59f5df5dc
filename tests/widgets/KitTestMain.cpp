#include "tests/support/OwnDisplay.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

// Some cases wait for their window to become active or for a field to take
// the keyboard focus, which another test's window on a shared display could
// take away: each case runs on a display of its own.
int main(int argc, char** argv)
{
    runOnOwnDisplay(argc, argv, VANTIRO_OWN_DISPLAY_SCRIPT);
    testing::InitGoogleTest(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    // The cases share one application for the whole run: it ends here, its
    // display connection and the thread reading it closed in order, not
    // left to the libraries' own teardown after main.
    delete QCoreApplication::instance();
    return failed;
}
