/*
 * Resamples a picture of four-byte pixels to a full size and writes just one window of the result.
 * scale() has makeTaps() work out two source neighbours and a weight from 0 to 255 for each column
 * and row of the window, then mixes along the rows and after that between them. The middle of a
 * row goes two pixels at a time through SSE2, the ends one by one through blend(), with the same
 * floored arithmetic. The tap tables are members that a call overwrites, so one object cannot
 * serve two calls at once.
 */
#include "BilinearScaler.h"

#include <algorithm>
#include <cstring>
#include <emmintrin.h>

namespace {

// Clears the top byte of a neighbour that lies outside the source. Its colour stays that of the
// clamped edge pixel, so a border fades in alpha without darkening.
constexpr std::uint32_t kNoAlpha = 0x00FFFFFF;

std::uint32_t pixelAt(const std::uint8_t* row, int x)
{
    std::uint32_t p;
    std::memcpy(&p, row + std::size_t(x) * 4, 4);
    return p;
}

// One byte lane of the interpolation; the intermediate values stay within
// 0 to 65,535, so plain integer arithmetic gives the floored 16-bit results.
inline std::uint32_t lerp(std::uint32_t a, std::uint32_t b, int w)
{
    // With a = 200, b = 100 and w = 128 this is (51200 - 12800) >> 8 = 150. The negative product
    // wraps as it joins the unsigned sum, which still comes out right.
    return (a * 256 + (int(b) - int(a)) * w) >> 8;
}

std::uint32_t blend(std::uint32_t p00, std::uint32_t p01, std::uint32_t p10, std::uint32_t p11, int u, int v)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t top = lerp((p00 >> shift) & 255, (p01 >> shift) & 255, u);
        const std::uint32_t bottom = lerp((p10 >> shift) & 255, (p11 >> shift) & 255, u);
        out |= lerp(top, bottom, v) << shift;
    }
    return out;
}

} // namespace

void BilinearScaler::makeTaps(int srcSize, int fullSize, int begin, int count, std::vector<Tap>& taps)
{
    const std::int64_t step = (std::int64_t(srcSize) * 65536) / fullSize + 1;
    // Half a step less half a source pixel lines up the pixel centres, in 16.16 fixed point. Going
    // from 2 pixels to 4 gives step 32769 and offset -16384: position 0 falls at index -1 with
    // weight 192, position 1 at index 0 with weight 64.
    const std::int64_t offset = (step >> 1) - 32768;
    taps.resize(count);
    for (int i = 0; i < count; ++i) {
        const std::int64_t s = std::int64_t(begin + i) * step + offset;
        const int index = static_cast<int>(s >> 16);
        Tap& t = taps[i];
        t.weight = static_cast<int>((s >> 8) & 255);
        // Taken before the clamp, after which an outside neighbour can no longer be told from an
        // edge pixel.
        t.firstOutside = index < 0 || index > srcSize - 1;
        t.secondOutside = index + 1 < 0 || index + 1 > srcSize - 1;
        t.first = std::clamp(index, 0, srcSize - 1);
        t.second = std::clamp(index + 1, 0, srcSize - 1);
    }
}

void BilinearScaler::scale(const Picture& src, int fullWidth, int fullHeight, int x0, int y0, int width, int height,
                           std::uint8_t* dst, int dstStride)
{
    // Leaves dst untouched, and keeps makeTaps() from dividing by zero.
    if (src.width <= 0 || src.height <= 0 || fullWidth <= 0 || fullHeight <= 0 || width <= 0 || height <= 0)
        return;
    makeTaps(src.width, fullWidth, x0, width, columns_);
    makeTaps(src.height, fullHeight, y0, height, rows_);

    // The run of columns whose two neighbours are side by side inside the
    // source: there both come from one 8-byte load. Source positions grow
    // with the column, so only the ends of the row can fall outside.
    int innerBegin = 0;
    // At the last source column the second neighbour is outside, and an 8-byte load there would
    // read past the row's pixels.
    while (innerBegin < width && (columns_[innerBegin].firstOutside || columns_[innerBegin].secondOutside ||
                                  columns_[innerBegin].second != columns_[innerBegin].first + 1))
        ++innerBegin;
    int innerEnd = width;
    while (innerEnd > innerBegin && (columns_[innerEnd - 1].firstOutside || columns_[innerEnd - 1].secondOutside ||
                                     columns_[innerEnd - 1].second != columns_[innerEnd - 1].first + 1))
        --innerEnd;

    const __m128i zero = _mm_setzero_si128();
    for (int y = 0; y < height; ++y) {
        const Tap& r = rows_[y];
        const std::uint8_t* row0 = src.pixels + std::size_t(r.first) * src.stride;
        const std::uint8_t* row1 = src.pixels + std::size_t(r.second) * src.stride;
        const std::uint32_t mask0 = r.firstOutside ? kNoAlpha : 0xFFFFFFFF;
        const std::uint32_t mask1 = r.secondOutside ? kNoAlpha : 0xFFFFFFFF;
        std::uint8_t* out = dst + std::size_t(y) * dstStride;

        // Applies the column masks as well as the row masks; the vector loop needs the row masks
        // alone, since its columns have both neighbours inside.
        auto exact = [&](int x) {
            const Tap& c = columns_[x];
            const std::uint32_t m0 = c.firstOutside ? kNoAlpha : 0xFFFFFFFF;
            const std::uint32_t m1 = c.secondOutside ? kNoAlpha : 0xFFFFFFFF;
            const std::uint32_t p = blend(pixelAt(row0, c.first) & mask0 & m0, pixelAt(row0, c.second) & mask0 & m1,
                                          pixelAt(row1, c.first) & mask1 & m0, pixelAt(row1, c.second) & mask1 & m1,
                                          c.weight, r.weight);
            std::memcpy(out + std::size_t(x) * 4, &p, 4);
        };

        int x = 0;
        for (; x < innerBegin; ++x)
            exact(x);

        // Two pixels at a time in 16-bit lanes: [P0 of a, P0 of b] and
        // [P1 of a, P1 of b] for each of the two rows.
        const __m128i rowMask0 = _mm_set1_epi32(static_cast<int>(mask0));
        const __m128i rowMask1 = _mm_set1_epi32(static_cast<int>(mask1));
        const __m128i v = _mm_set1_epi16(static_cast<short>(r.weight));
        for (; x + 1 < innerEnd; x += 2) {
            const Tap& ca = columns_[x];
            const Tap& cb = columns_[x + 1];
            const __m128i a0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row0 + std::size_t(ca.first) * 4));
            const __m128i b0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row0 + std::size_t(cb.first) * 4));
            const __m128i a1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row1 + std::size_t(ca.first) * 4));
            const __m128i b1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row1 + std::size_t(cb.first) * 4));
            // [P0a P0b P1a P1b] as 32-bit lanes.
            const __m128i t = _mm_and_si128(_mm_unpacklo_epi32(a0, b0), rowMask0);
            const __m128i b = _mm_and_si128(_mm_unpacklo_epi32(a1, b1), rowMask1);
            const __m128i u = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(ca.weight)),
                                                 _mm_set1_epi16(static_cast<short>(cb.weight)));
            // In 16-bit lanes the difference times the weight may wrap, but the whole sum lies
            // within 0 to 65,280, so it adds up right. The shift has to be the logical one,
            // because sums above 32,767 would count as negative in an arithmetic shift.
            const __m128i t0 = _mm_unpacklo_epi8(t, zero);
            const __m128i t1 = _mm_unpackhi_epi8(t, zero);
            const __m128i b0w = _mm_unpacklo_epi8(b, zero);
            const __m128i b1w = _mm_unpackhi_epi8(b, zero);
            const __m128i top =
                _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(t0, 8), _mm_mullo_epi16(_mm_sub_epi16(t1, t0), u)), 8);
            const __m128i bottom =
                _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(b0w, 8), _mm_mullo_epi16(_mm_sub_epi16(b1w, b0w), u)), 8);
            const __m128i res =
                _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(top, 8), _mm_mullo_epi16(_mm_sub_epi16(bottom, top), v)), 8);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + std::size_t(x) * 4), _mm_packus_epi16(res, res));
        }
        // Takes the odd pixel the pair loop may leave, then the columns at the right edge.
        for (; x < width; ++x)
            exact(x);
    }
}
