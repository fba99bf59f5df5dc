/*
 * Turns the rate into an interval and weighs each frame's gap against it.
 */
#include "src/capture/FrameThrottle.h"

void FrameThrottle::setFrameRate(int rate)
{
    const std::uint32_t divisor = static_cast<std::uint32_t>(rate) + 1u;
    // Rate 15 gives 1 / 16 = 0.0625 s.
    interval_ = 1000.0 / divisor / 1000.0;
}

bool FrameThrottle::admit(double x)
{
    if (x == 0.0 && !noThrottle_) {
        ++zeroTimeCount_;
        if (zeroTimeCount_ > 2)
            noThrottle_ = true;
    }
    double gap = x - previous_;
    if (timesIn100ns_)
        gap /= 10000000.0;
    // With interval 0.0625 and previous time 1.0, a frame at 1.03 is dropped (sum 0.03) and one at
    // 1.04 passes (0.03 + 0.04); both gaps count from 1.0.
    if (gap < interval_) {
        skippedSum_ += gap;
        if (skippedSum_ < interval_ && !noThrottle_)
            return false;
    }
    skippedSum_ = 0.0;
    return true;
}

void FrameThrottle::restart()
{
    previous_ = 0.0;
    zeroTimeCount_ = 0;
}
