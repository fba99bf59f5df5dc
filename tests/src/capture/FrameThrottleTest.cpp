/*
 * Checks how frames are thinned out by their times and how a clock reading becomes a 100 ns stamp.
 * In the throttle tests admit() judges a frame's time, while handedOn() records the time of a
 * passed one, from which later gaps are measured. restart() has to come before times that begin
 * again near zero.
 */
#include "src/base/CaptureClock.h"
#include "src/capture/FrameThrottle.h"

#include <gtest/gtest.h>

namespace {

// Frames passed out of `count` frames spaced 1/fps s, starting one gap in.
int passedOf(FrameThrottle& throttle, double fps, int count)
{
    int passed = 0;
    for (int n = 1; n <= count; ++n) {
        const double x = n / fps;
        if (throttle.admit(x)) {
            throttle.handedOn(x);
            ++passed;
        }
    }
    return passed;
}

} // namespace

TEST(FrameThrottle, DefaultIntervalPassesAboutFifteenPerSecond)
{
    // Gaps to the last passed frame add up over the refused ones. At 60 fps they are 1/60, 2/60
    // and 3/60 s, so the sums are 0.017, 0.05 and 0.1 s and the third frame passes: 20 of 60.
    struct Case {
        double fps;
        int frames;
        int expected;
    } cases[] = {{30, 30, 15}, {60, 60, 20}, {25, 50, 25}, {10, 10, 10}};
    for (const auto& c : cases) {
        FrameThrottle throttle;
        EXPECT_EQ(passedOf(throttle, c.fps, c.frames), c.expected) << c.fps << " fps";
    }
}

TEST(FrameThrottle, RateSetsIntervalOfOneOverRatePlusOne)
{
    FrameThrottle throttle;
    throttle.setFrameRate(29);
    EXPECT_DOUBLE_EQ(throttle.interval(), 1.0 / 30.0);
    EXPECT_EQ(passedOf(throttle, 25, 25), 25);
    // The last passed time is now 1 s, later than the first times of the next run.
    throttle.restart();
    EXPECT_EQ(passedOf(throttle, 60, 60), 30);
    throttle.setFrameRate(14);
    EXPECT_DOUBLE_EQ(throttle.interval(), 1.0 / 15.0);
}

TEST(FrameThrottle, AllZeroTimesDropTwoFramesThenStopThrottlingForGood)
{
    FrameThrottle throttle;
    EXPECT_FALSE(throttle.admit(0));
    EXPECT_FALSE(throttle.admit(0));
    EXPECT_TRUE(throttle.admit(0));
    EXPECT_TRUE(throttle.admit(0));
    throttle.restart();
    EXPECT_TRUE(throttle.admit(0.001)); // the flag survives a restart
    EXPECT_TRUE(throttle.admit(0.002));
}

TEST(FrameThrottle, MediaTimesCountIn100nsUnits)
{
    FrameThrottle throttle(true);
    throttle.handedOn(10000000);
    EXPECT_FALSE(throttle.admit(10500000)); // 0.05 s after the last passed one
    EXPECT_TRUE(throttle.admit(11000000)); // the sum of gaps, 0.15 s, passes
}

TEST(FrameThrottle, RestartLetsTheNextTimelyFramePass)
{
    FrameThrottle throttle;
    throttle.handedOn(100.0);
    EXPECT_FALSE(throttle.admit(0.5)); // a new graph's times lie before the old ones
    throttle.restart();
    EXPECT_TRUE(throttle.admit(0.07));
}

TEST(CaptureClock, NeverRunsBackwards)
{
    CaptureClock clock;
    EXPECT_EQ(clock.fromReading(2000000000), 20000000);
    // Alone this reading would give 10000000; the higher earlier result is kept.
    EXPECT_EQ(clock.fromReading(1000000000), 20000000);
    // 20000001.5 units are cut to whole ones.
    EXPECT_EQ(clock.fromReading(2000000150), 20000001);
    const auto a = clock.now100ns();
    EXPECT_GE(clock.now100ns(), a);
}
