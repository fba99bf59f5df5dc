#include "src/media/FileClock.h"

#include <algorithm>
#include <cmath>

void FileClock::restart(double period)
{
    period_ = period > 0 ? period : 0;
    started_ = false;
}

std::int64_t FileClock::place(std::int64_t shownAt)
{
    if (period_ <= 0)
        return shownAt;
    if (!started_ || shownAt - lastShown_ > kRestartGap || shownAt < lastShown_) {
        started_ = true;
        phase_ = double(shownAt);
        index_ = 0;
        lastShown_ = lastPlaced_ = windowStart_ = shownAt;
        windowEarliest_ = phase_;
        return shownAt;
    }
    std::int64_t k = std::int64_t(std::llround((double(shownAt) - phase_) / period_));
    k = std::max(k, index_ + 1);
    const double allowed = double(shownAt) - double(k) * period_;
    phase_ = std::min(phase_, allowed);
    // Late all along for a whole window: the player's clock is the slower.
    windowEarliest_ = std::min(windowEarliest_, allowed);
    if (shownAt - windowStart_ >= kDriftWindow) {
        if (windowEarliest_ - phase_ > period_ / 4)
            phase_ = windowEarliest_;
        windowStart_ = shownAt;
        windowEarliest_ = allowed;
    }
    index_ = k;
    lastShown_ = shownAt;
    const std::int64_t placed = std::max(std::int64_t(std::llround(phase_ + double(k) * period_)), lastPlaced_ + 1);
    lastPlaced_ = std::min(placed, shownAt);
    return lastPlaced_;
}
