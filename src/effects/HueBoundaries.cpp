#include "src/effects/HueBoundaries.h"

#include <cmath>
#include <cstdint>

namespace {

// The direction with the smallest angle not below the degree's boundary among
// all vectors (x, y) with |x| <= kMaxV and 1 <= y <= kMaxU: no such vector
// then lies between the boundary and that direction.
std::array<int, 2> firstDirectionFrom(int degree)
{
    const long double boundary = degree * 3.14159265L / 180.0L;
    const long double cotangent = std::cos(boundary) / std::sin(boundary);
    std::array<int, 2> best {0, 0};
    bool found = false;
    for (int y = 1; y <= HueBoundaries::kMaxU; ++y) {
        const long double limit = std::floor(y * cotangent);
        if (limit < -HueBoundaries::kMaxV) {
            continue;
        }
        const int x = limit > HueBoundaries::kMaxV ? HueBoundaries::kMaxV : static_cast<int>(limit);
        // (x, y) has a smaller angle than best when best lies counter-clockwise of it.
        const int64_t cross = static_cast<int64_t>(x) * best[1] - static_cast<int64_t>(y) * best[0];
        if (!found || cross > 0) {
            best = {x, y};
            found = true;
        }
    }
    return best;
}

} // namespace

const std::array<std::array<int, 2>, 181>& HueBoundaries::directions()
{
    static const std::array<std::array<int, 2>, 181> table = [] {
        std::array<std::array<int, 2>, 181> t {};
        t[0] = {1, 0};
        t[180] = {-1, 0};
        for (int k = 1; k < 180; ++k) {
            t[k] = firstDirectionFrom(k);
        }
        return t;
    }();
    return table;
}

const std::array<int, 364>& HueBoundaries::packed()
{
    static const std::array<int, 364> table = [] {
        std::array<int, 364> t {};
        const auto& d = directions();
        for (int k = 0; k < 181; ++k) {
            t[2 * k] = d[k][0];
            t[2 * k + 1] = d[k][1];
        }
        return t;
    }();
    return table;
}

const std::array<int32_t, 181>& HueBoundaries::words()
{
    static const std::array<int32_t, 181> table = [] {
        std::array<int32_t, 181> t {};
        const auto& d = directions();
        for (size_t k = 0; k < t.size(); ++k) {
            t[k] = static_cast<int32_t>(static_cast<uint32_t>(d[k][1]) << 16 | (static_cast<uint32_t>(d[k][0]) & 0xFFFFu));
        }
        return t;
    }();
    return table;
}
