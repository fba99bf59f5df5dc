#include "src/media/FileClock.h"

#include <algorithm>
#include <cmath>

void FileClock::restart(double period)
{
    period_ = period > 0 ? period : 0;
    toldPeriod_ = period_;
    started_ = false;
    paused_ = false;
}

void FileClock::pause()
{
    paused_ = true;
}

std::int64_t FileClock::place(std::int64_t shownAt)
{
    if (period_ <= 0)
        return shownAt;
    if (paused_) {
        // The file's clock stands still: the picture shown again belongs
        // to the moment it is shown, and no picture of the file's was due.
        // The lattice starts anew with the restart that ends the pause.
        lastShown_ = lastPlaced_ = shownAt;
        return shownAt;
    }
    if (!started_ || shownAt < lastShown_) {
        started_ = true;
        period_ = toldPeriod_;
        phase_ = double(shownAt);
        index_ = 0;
        anchorIndex_ = 0;
        lastShown_ = lastPlaced_ = windowStart_ = shownAt;
        windowEarliest_ = phase_;
        windowEarliestIndex_ = 0;
        return shownAt;
    }
    // Shown pictures are late, never early: one shown most of a period
    // after a lattice point is that point's picture shown late (a busy
    // machine), not the next one shown early. Only a picture shown less
    // than kEarlyPart of a period before the next point belongs to it
    // (the phase learnt so far may itself still lie a little late).
    std::int64_t k = std::int64_t(std::floor((double(shownAt) - phase_) / period_ + kEarlyPart));
    k = std::max(k, index_ + 1);
    leftOut_ += k - index_ - 1;
    const double allowed = double(shownAt) - double(k) * period_;
    phase_ = std::min(phase_, allowed);
    // Late all along for a whole window: the player's clock is the slower.
    if (allowed < windowEarliest_) {
        windowEarliest_ = allowed;
        windowEarliestIndex_ = k;
    }
    if (shownAt - windowStart_ >= kDriftWindow) {
        if (windowEarliest_ - phase_ > period_ / 4) {
            // The pictures came that much later over the pictures since the
            // lattice was last set: the file's rate as the player told it
            // is a little off (it is often an estimate), or the player runs
            // slower than our clock. Either way its pictures are that much
            // further apart, so the lattice takes their spacing, pinned
            // where this picture lies.
            const std::int64_t span = windowEarliestIndex_ - anchorIndex_;
            const double pinned = windowEarliest_ + double(windowEarliestIndex_) * period_;
            if (span > 0)
                period_ += std::min((windowEarliest_ - phase_) / double(span), period_ * kMostSpacingChange);
            phase_ = pinned - double(windowEarliestIndex_) * period_;
            anchorIndex_ = windowEarliestIndex_;
        }
        windowStart_ = shownAt;
        windowEarliest_ = allowed;
        windowEarliestIndex_ = k;
    }
    index_ = k;
    lastShown_ = shownAt;
    const std::int64_t placed = std::max(std::int64_t(std::llround(phase_ + double(k) * period_)), lastPlaced_ + 1);
    lastPlaced_ = std::min(placed, shownAt);
    return lastPlaced_;
}
