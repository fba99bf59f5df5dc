#pragma once

#include <functional>
#include <optional>

// The frame rate the four video sources get at start from the stored
// choice: 0 gives 15 frames per second; any other stored value is read
// again from the settings file itself, where 1 gives 30, 0 gives 15 and any
// other value leaves the sources at their own rates (no value).
class FrameRateRule {
public:
    static std::optional<int> rate(int stored, const std::function<int()>& readFromFile);
};
