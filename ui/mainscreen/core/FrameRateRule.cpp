/*
 * Picks a start frame rate, consulting the caller's reader only when needed.
 */
#include "ui/mainscreen/core/FrameRateRule.h"

std::optional<int> FrameRateRule::rate(int stored, const std::function<int()>& readFromFile)
{
    constexpr int kLow = 15;
    constexpr int kHigh = 30;
    // A stored 0 returns before readFromFile is called.
    if (stored == 0)
        return kLow;
    switch (readFromFile()) {
    case 1:
        return kHigh;
    case 0:
        return kLow;
    default:
        return std::nullopt;
    }
}
