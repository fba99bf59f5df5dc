#include "picture/RgbToI420.h"

#include <cstddef>

namespace {

// 16.16 fixed-point products i x 256 x k, one table per coefficient.
struct ColourTables {
    std::int32_t yr[256], yg[256], yb[256];
    std::int32_t cbr[256], cbg[256], c112[256];
    std::int32_t crg[256], crb[256];

    ColourTables()
    {
        fill(yr, 65.481);
        fill(yg, 128.553);
        fill(yb, 24.966);
        fill(cbr, 37.797);
        fill(cbg, 74.203);
        fill(c112, 112.0);
        fill(crg, 93.786);
        fill(crb, 18.214);
    }

    static void fill(std::int32_t* table, double k)
    {
        // The coefficient goes through single precision, as the tables
        // always have; values differ by one level otherwise.
        const double coefficient = double(float(k));
        for (int i = 0; i < 256; ++i)
            table[i] = std::int32_t(double(i * 256) * coefficient);
    }
};

const ColourTables& tables()
{
    static const ColourTables t;
    return t;
}

constexpr std::int32_t kLumaOffset = 1048576; // 16 in 16.16
constexpr std::int32_t kChromaOffset = 8388608; // 128 in 16.16

} // namespace

void convertRgb32ToI420(const std::uint8_t* pixels, std::uint8_t* out, int width, int height, bool flip)
{
    const ColourTables& t = tables();
    const std::size_t count = std::size_t(width) * height;
    std::uint8_t* u = out + count;
    std::uint8_t* v = u + count / 4;
    const int halfWidth = width / 2;
    // Two rows at a time: each 2 x 2 block yields its four luma values and
    // the sums of its chroma values at once, so no picture-sized work memory
    // is needed (filling it cost more than the conversion itself).
    for (int j = 0; j < height / 2; ++j) {
        const int top = 2 * j;
        const int topSource = flip ? height - 1 - top : top;
        const int bottomSource = flip ? topSource - 1 : topSource + 1;
        const std::uint8_t* p0 = pixels + std::size_t(topSource) * width * 4;
        const std::uint8_t* p1 = pixels + std::size_t(bottomSource) * width * 4;
        std::uint8_t* y0 = out + std::size_t(top) * width;
        std::uint8_t* y1 = y0 + width;
        std::uint8_t* uRow = u + std::size_t(j) * halfWidth;
        std::uint8_t* vRow = v + std::size_t(j) * halfWidth;
        for (int k = 0; k < halfWidth; ++k) {
            std::int32_t cbSum = 0;
            std::int32_t crSum = 0;
            const std::uint8_t* corners[4] = {p0, p0 + 4, p1, p1 + 4};
            std::uint8_t* lumas[4] = {y0, y0 + 1, y1, y1 + 1};
            for (int c = 0; c < 4; ++c) {
                const std::uint8_t* p = corners[c];
                const int b = p[0], g = p[1], r = p[2];
                *lumas[c] = std::uint8_t((t.yr[r] + t.yg[g] + t.yb[b] + kLumaOffset) >> 16);
                cbSum += (t.c112[b] - t.cbr[r] - t.cbg[g] + kChromaOffset) >> 16;
                crSum += (t.c112[r] - t.crg[g] - t.crb[b] + kChromaOffset) >> 16;
            }
            uRow[k] = std::uint8_t(cbSum >> 2);
            vRow[k] = std::uint8_t(crSum >> 2);
            p0 += 8;
            p1 += 8;
            y0 += 2;
            y1 += 2;
        }
    }
}
