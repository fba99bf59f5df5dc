#include "src/effects/RowBands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

// Every row is handed out exactly once, in bands no longer than the grain,
// for heights that are and are not a multiple of it.
TEST(RowBands, EveryRowOnceInBandsOfTheGrain)
{
    const struct {
        int rows, grain;
    } cases[] = {{720, 8}, {61, 8}, {7, 8}, {1, 1}, {0, 4}, {333, 1}};
    for (const auto& c : cases) {
        std::vector<std::atomic<int>> seen(static_cast<size_t>(c.rows));
        std::atomic<int> longBands {0};
        RowBands::run(c.rows, c.grain, [&](int first, int end) {
            if (end - first > c.grain || end <= first)
                ++longBands;
            for (int y = first; y < end; ++y)
                ++seen[static_cast<size_t>(y)];
        });
        for (int y = 0; y < c.rows; ++y)
            EXPECT_EQ(seen[static_cast<size_t>(y)].load(), 1) << c.rows << " rows, row " << y;
        EXPECT_EQ(longBands.load(), 0) << c.rows << " rows";
    }
}

// The bands really run side by side (in every build, the race detector's
// too): the first band waits until a second one has started.
TEST(RowBands, BandsRunOnMoreThanOneThread)
{
    if (RowBands::threads() < 2)
        GTEST_SKIP() << "one thread only";
    std::mutex mutex;
    std::condition_variable changed;
    int started = 0;
    bool together = false;
    RowBands::run(64, 8, [&](int, int) {
        std::unique_lock<std::mutex> lock(mutex);
        ++started;
        changed.notify_all();
        if (started == 1)
            together = changed.wait_for(lock, std::chrono::seconds(60), [&] { return started >= 2; });
    });
    EXPECT_TRUE(together);
}
