/*
 * Turns a level into a volume by table lookup and measures the peak of a sample buffer. The two
 * functions share no state, so each call stands alone.
 */
#include "src/audio/SoundLevels.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace sound_levels {

namespace {

// Index = level. Two places do not rise (16/17 and 66/67); the values are
// used as they stand.
constexpr std::array<long, 101> kVolumeTable {-10000, -6418, -6147, -6000, -5892, -4826, -4647, -4540, -4477, -4162,
    -3876, -3614, -3500, -3492, -3374, -3261, -3100, -3153, -3048, -2947, -2849, -2755, -2700, -2663, -2575, -2520,
    -2489, -2406, -2325, -2280, -2246, -2170, -2095, -2050, -2023, -1952, -1900, -1884, -1834, -1820, -1800, -1780,
    -1757, -1695, -1636, -1579, -1521, -1500, -1464, -1436, -1420, -1408, -1353, -1299, -1246, -1195, -1144, -1096,
    -1060, -1049, -1020, -1003, -957, -912, -868, -800, -774, -784, -760, -744, -705, -667, -630, -610, -594, -570,
    -558, -525, -493, -462, -432, -403, -375, -348, -322, -297, -285, -273, -250, -228, -207, -187, -176, -168, -150,
    -102, -75, -19, -10, 0, 0};

constexpr int kPeakScale = 100;
// The scan ends at a value above 95, so a result of 96 or more may lie below the buffer's true
// maximum.
constexpr int kPeakStop = kPeakScale - 5;

} // namespace

long volumeOfLevel(int level)
{
    return kVolumeTable[std::size_t(std::clamp(level, 0, 100))];
}

std::int16_t measurePeak(const std::uint8_t* buffer, long length)
{
    // Counts the samples of all channels; an odd last byte is left out, and fewer than two bytes
    // give a peak of 0.
    const long n = length / 2;
    int peak = 0;
    for (long i = 0; i < n; i += 2) {
        const auto sample = std::int16_t(std::uint16_t(buffer[2 * i]) | std::uint16_t(buffer[2 * i + 1] << 8));
        // The int product leaves room for -32768, which gives 100; 16384 gives 1638400 / 32767 =
        // 50.
        const int v = std::abs(kPeakScale * sample / 32767);
        if (v > peak) {
            peak = v;
            if (peak > kPeakStop)
                break;
        }
    }
    return std::int16_t(peak);
}

} // namespace sound_levels
