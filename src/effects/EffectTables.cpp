/*
 * Builds the sine, smoothing and stretch numbers that the runners share, as integers or float
 * bits. block() lays the three tables out in one int32 array at the offsets the header fixes,
 * while sine() and rangeWeight() answer single lookups. Only the sine table is kept between calls;
 * the others depend on the effect values and are built anew.
 */
#include "src/effects/EffectTables.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

} // namespace

const std::array<int32_t, EffectTables::kSineCount>& EffectTables::sineBits()
{
    static const std::array<int32_t, kSineCount> table = [] {
        std::array<int32_t, kSineCount> t {};
        for (int d = 0; d < kSineCount; ++d) {
            t[d] = std::bit_cast<int32_t>(static_cast<float>(std::sin(kPi * d / 180.0)));
        }
        return t;
    }();
    return table;
}

float EffectTables::sine(int degrees)
{
    // The double modulo brings negative angles into range: -90 becomes 270.
    return std::bit_cast<float>(sineBits()[static_cast<size_t>((degrees % 360 + 360) % 360)]);
}

// The cap on d2 also prevents overflow: the largest colour difference, 3 * 255^2 = 195075, times
// 18612 would not fit an int.
int EffectTables::rangeWeight(int d2)
{
    // The exponent in base two with 24 fraction bits (18612 = 2^24 / (2 *
    // 0.01 * 255^2 * ln 2)); its whole part shifts, its fraction x goes through
    // a polynomial for 2^-x. Right shifts of negative numbers round down, as
    // in the shaders.
    const int t = std::min(d2, 14436) * 18612;
    const int whole = t >> 24; // at most 16, where every weight is 0
    const int x = (t >> 9) & 0x7FFF;
    int p = 224;
    p = -1744 + ((p * x + 16384) >> 15);
    p = 7846 + ((p * x + 16384) >> 15);
    p = -22710 + ((p * x + 16384) >> 15);
    p = 32768 + ((p * x + 16384) >> 15);
    // d2 = 0 gives 32768, the full weight. d2 = 902 gives whole 1, x 21 and p 32753, hence 16376,
    // about half.
    return p >> whole;
}

std::array<int32_t, 12> EffectTables::spatialWeights(float sigma)
{
    std::array<int32_t, 12> t {};
    const double s = sigma;
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            // Sigma zero would divide by zero, so the centre takes all the weight. With sigma 1
            // the offset (1, 1) gets exp(-1) * 32768, rounded to 12055.
            const double w = s != 0 ? std::exp(-0.5 * (i * i + j * j) / (s * s)) : (i == 0 && j == 0 ? 1.0 : 0.0);
            t[j * 3 + i] = static_cast<int32_t>(std::lround(kWeightOne * w));
        }
    }
    return t;
}

std::vector<int32_t> EffectTables::stretchColumns(int width, float rate)
{
    std::vector<int32_t> columns(static_cast<size_t>(std::max(width, 0)));
    const double W = width;
    const double R = W / 2.0;
    const double last = (W - 1.0) * kColumnOne;
    for (int x = 0; x < width; ++x) {
        const double x0 = x - W / 2.0;
        const double r0 = std::abs(x0);
        // Sine easing from the centre outwards, mixed in by rate. For width 100, rate 1 and x =
        // 25, r0 is 25 and radius 35.36, so the source column is about 14.64; the outer edges stay
        // in place.
        double radius = R * std::sin(r0 / R * (3.1415926 / 2.0));
        radius = (radius - r0) * rate + r0;
        const double source = x0 < 0.0 ? W / 2.0 - radius : W / 2.0 + radius;
        columns[static_cast<size_t>(x)]
            = static_cast<int32_t>(std::lround(std::clamp(source * kColumnOne, 0.0, std::max(last, 0.0))));
    }
    return columns;
}

std::vector<int32_t> EffectTables::block(int width, float derma, float stretchRate)
{
    std::vector<int32_t> b(static_cast<size_t>(kColumnOffset + std::max(width, 0)));
    std::copy(sineBits().begin(), sineBits().end(), b.begin() + kSineOffset);
    const auto spatial = spatialWeights(derma);
    std::copy(spatial.begin(), spatial.end(), b.begin() + kSpatialOffset);
    // Otherwise the column entries stay zero, which suits a compute plan, as it has no stretch at
    // such rates.
    if (stretchRate > 0) {
        const auto columns = stretchColumns(width, stretchRate);
        std::copy(columns.begin(), columns.end(), b.begin() + kColumnOffset);
    }
    return b;
}
