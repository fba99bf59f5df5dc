#include "platform/x11capture/EscapeWatcher.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using x11capture::EscapeWatcher;

// Each watcher reads raw keys on a display connection of its own and closes
// it on its own thread when it stops. The X libraries keep one process-wide
// record of such connections that goes away with the last of them; watchers
// stopping on several threads at once must not free it twice or use it freed
// (the heap damage shows as a crash here, and at once under the address
// checker).
TEST(EscapeWatcher, WatchersStoppingOnManyThreadsAtOnceLeaveTheProcessWhole)
{
    {
        EscapeWatcher probe([] {});
        if (!probe.isActive())
            GTEST_SKIP() << "the display offers no raw key events";
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 25; ++i) {
                EscapeWatcher watcher([] {});
                EXPECT_TRUE(watcher.isActive());
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
}
