#include "picture/RgbToI420.h"

#include <mutex>
#include <vector>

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
    std::vector<std::int32_t> y(count), cb(count), cr(count);
    for (int i = 0; i < height; ++i) {
        const int sourceRow = flip ? height - 1 - i : i;
        const std::uint8_t* p = pixels + std::size_t(sourceRow) * width * 4;
        const std::size_t row = std::size_t(i) * width;
        for (int x = 0; x < width; ++x, p += 4) {
            const int b = p[0], g = p[1], r = p[2];
            y[row + x] = (t.yr[r] + t.yg[g] + t.yb[b] + kLumaOffset) >> 16;
            cb[row + x] = (t.c112[b] - t.cbr[r] - t.cbg[g] + kChromaOffset) >> 16;
            cr[row + x] = (t.c112[r] - t.crg[g] - t.crb[b] + kChromaOffset) >> 16;
        }
    }
    for (std::size_t i = 0; i < count; ++i)
        out[i] = std::uint8_t(y[i]);
    std::uint8_t* u = out + count;
    std::uint8_t* v = u + count / 4;
    const int halfWidth = width / 2;
    for (int j = 0; j < height / 2; ++j) {
        for (int k = 0; k < halfWidth; ++k) {
            const std::size_t a = std::size_t(2 * j) * width + 2 * k;
            const std::size_t b = a + std::size_t(width);
            u[std::size_t(j) * halfWidth + k] = std::uint8_t((cb[a] + cb[a + 1] + cb[b] + cb[b + 1]) >> 2);
            v[std::size_t(j) * halfWidth + k] = std::uint8_t((cr[a] + cr[a + 1] + cr[b] + cr[b + 1]) >> 2);
        }
    }
}
