#pragma once

#include <array>
#include <cstdint>

// For each whole degree k of hue (0..180), a whole-number direction (x, y)
// such that, for every (V, U) the colour maths can produce (U, V in
// hundredths of a level), the angle of (V, U) is at least k degrees exactly
// when x * U - y * V >= 0. The degree scale is the one of the hue formula:
// radians * 180 / 3.14159265.
class HueBoundaries {
public:
    static constexpr int kMaxU = 17850; // 70 * 255
    static constexpr int kMaxV = 22695; // 89 * 255

    static const std::array<std::array<int, 2>, 181>& directions();
    // Packed as the shaders take them: two directions per four integers.
    static const std::array<int, 364>& packed();
    // Each direction as one word, x in the low 16 bits and y in the high 16
    // (both fit: |x| <= kMaxV, |y| <= kMaxU), so that one lookup fetches both.
    static const std::array<int32_t, 181>& words();
};
