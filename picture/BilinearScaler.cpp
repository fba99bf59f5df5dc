/*
 * Scales a picture of four-byte pixels bilinearly, or only a window of the scaled result. prepare
 * turns each target column and row into two source neighbours and a weight of 0 to 255; scaleRow
 * then blends two source rows already interpolated across, which line keeps for reuse. prepare
 * must succeed before scaleRow, since it sizes the buffers and clears the kept rows. The AVX2,
 * SSE2 and plain paths compute the same floored formula, so a change to one must be made in all of
 * them.
 */
#include "picture/BilinearScaler.h"

#include "picture/VectorUnits.h"

#include <algorithm>
#include <cstring>
#include <immintrin.h>

namespace {

// Clears the pixel's highest byte. A neighbour beyond the picture keeps the edge pixel's colour
// but gets alpha 0, so the borders fade out.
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
    // With a = 20, b = 10 and w = 64 this is (5120 - 640) >> 8 = 17. The weight ends at 255, so b
    // is never quite reached: from 0 to 255 it gives at most 254.
    return (a * 256 + (int(b) - int(a)) * w) >> 8;
}

// Blends two interpolated rows, sixteen bytes a step, where the processor
// has AVX2. Returns how many bytes it wrote.
__attribute__((target("avx2"))) int blendRowsWide(
    const std::uint16_t* top, const std::uint16_t* bottom, int lanes, int weight, std::uint8_t* out)
{
    const __m256i v = _mm256_set1_epi16(static_cast<short>(weight));
    int i = 0;
    // A step takes 32 lanes, that is eight pixels, and writes as many bytes.
    for (; i + 32 <= lanes; i += 32) {
        const __m256i t0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + i));
        const __m256i t1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + i + 16));
        const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + i));
        const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + i + 16));
        // The difference may be negative and wrap in 16 bits, but the sum lies within 0 to 65,535
        // again, so it comes out right. For 200 and 100 at weight 128 it is 51,200 - 12,800 =
        // 38,400, giving 150. The shift must be the unsigned one, as such sums exceed 32,767.
        const __m256i r0 = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_slli_epi16(t0, 8), _mm256_mullo_epi16(_mm256_sub_epi16(b0, t0), v)), 8);
        const __m256i r1 = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_slli_epi16(t1, 8), _mm256_mullo_epi16(_mm256_sub_epi16(b1, t1), v)), 8);
        // Packing interleaves the 128-bit halves; put them back in order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(r0, r1), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), packed);
    }
    // Fewer than 32 lanes may remain; the caller goes on from this index.
    return i;
}

// Interpolates along a row four pixels a step, where the processor has
// AVX2: each pixel's two neighbours come in one 8-byte load. `first` is the
// left neighbour per column; returns how many columns it did from `begin`.
__attribute__((target("avx2"))) int interpolateWide(const std::uint8_t* row, const int* first,
    const std::uint16_t* weights, int begin, int end, bool outside, std::uint16_t* out)
{
    // Within each 128-bit half two pixels' P0 P1 pairs; spread each byte to
    // 16 bits, the left neighbours in one vector and the right in the other.
    const __m256i left = _mm256_setr_epi8(0, -1, 1, -1, 2, -1, 3, -1, 8, -1, 9, -1, 10, -1, 11, -1, 0, -1, 1, -1, 2, -1,
        3, -1, 8, -1, 9, -1, 10, -1, 11, -1);
    // In each loaded pair bytes 0 to 3 are the left pixel and 4 to 7 the right. An index of -1
    // makes the shuffle write zero, which fills the upper half of each 16-bit lane.
    const __m256i right = _mm256_setr_epi8(4, -1, 5, -1, 6, -1, 7, -1, 12, -1, 13, -1, 14, -1, 15, -1, 4, -1, 5, -1, 6,
        -1, 7, -1, 12, -1, 13, -1, 14, -1, 15, -1);
    // For a row outside the source both alphas count as 0, so clearing the alpha lane after the
    // interpolation equals masking the pixels before it.
    const __m256i alpha = outside ? _mm256_set1_epi64x(0x0000FFFFFFFFFFFFLL) : _mm256_set1_epi32(-1);
    int x = begin;
    for (; x + 4 <= end; x += 4) {
        // Pixel pairs sit at 4-byte boundaries only: unaligned 8-byte loads.
        const auto at = [&](int k) {
            // Reads the left neighbour and the pixel right after it. This holds only for columns
            // in the inner run, where the second neighbour is first + 1 and inside the row.
            return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + std::size_t(first[x + k]) * 4));
        };
        const __m128i lo = _mm_unpacklo_epi64(at(0), at(1));
        const __m128i hi = _mm_unpacklo_epi64(at(2), at(3));
        const __m256i q = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
        const __m256i p0 = _mm256_shuffle_epi8(q, left);
        const __m256i p1 = _mm256_shuffle_epi8(q, right);
        const __m256i u = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + std::size_t(x) * 4));
        const __m256i h = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_slli_epi16(p0, 8), _mm256_mullo_epi16(_mm256_sub_epi16(p1, p0), u)), 8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + std::size_t(x) * 4), _mm256_and_si256(h, alpha));
    }
    // The value is a column index, the first one not done; it equals `begin` when fewer than four
    // columns were available.
    return x;
}

} // namespace

// Finds the source position of each target pixel in 16.16 fixed point, with pixel centres aligned.
// For 4 pixels scaled to 8 the step is 32,769 and the offset -16,384: column 0 lies at -16,384,
// between pixels -1 and 0 with weight 192; column 1 at 16,385, between 0 and 1 with weight 64.
// `begin` counts in the full scaled size, so a window gets the same positions as the whole
// picture.
void BilinearScaler::makeTaps(int srcSize, int fullSize, int begin, int count, std::vector<Tap>& taps)
{
    const std::int64_t step = (std::int64_t(srcSize) * 65536) / fullSize + 1;
    const std::int64_t offset = (step >> 1) - 32768;
    taps.resize(count);
    for (int i = 0; i < count; ++i) {
        const std::int64_t s = std::int64_t(begin + i) * step + offset;
        // The shift rounds down for negative positions too, giving -1 rather than 0 just left of
        // the picture.
        const int index = static_cast<int>(s >> 16);
        Tap& t = taps[i];
        t.weight = static_cast<int>((s >> 8) & 255);
        // The flags must be set from the raw index: after the clamping below, an outside neighbour
        // looks like the edge pixel.
        t.firstOutside = index < 0 || index > srcSize - 1;
        t.secondOutside = index + 1 < 0 || index + 1 > srcSize - 1;
        t.first = std::clamp(index, 0, srcSize - 1);
        t.second = std::clamp(index + 1, 0, srcSize - 1);
    }
}

// Returns the interpolated source row, from a kept line if it is there. `avoid` is the slot the
// caller still reads, which must not be overwritten; -1 means neither. Going from rows 1 and 2 to
// rows 2 and 3 computes only row 3. The same row inside and outside are separate entries, as their
// alphas differ.
const std::uint16_t* BilinearScaler::line(const Picture& src, int row, bool outside, int avoid)
{
    for (Line& l : lines_)
        if (l.row == row && l.outside == outside)
            return l.values.data();
    Line& l = (avoid == 0) ? lines_[1] : lines_[0];
    l.row = row;
    l.outside = outside;
    interpolateRow(src.pixels + std::size_t(row) * src.stride, outside, l.values.data());
    return l.values.data();
}

// Goes through the columns in order: one by one up to the inner run, four at a time with AVX2,
// then in pairs, and the rest singly. The single steps honour the outside flags and also take an
// inner column left without a partner.
void BilinearScaler::interpolateRow(const std::uint8_t* row, bool outside, std::uint16_t* out) const
{
    const int width = static_cast<int>(columns_.size());
    const std::uint32_t rowMask = outside ? kNoAlpha : 0xFFFFFFFF;
    auto exact = [&](int x) {
        const Tap& c = columns_[x];
        const std::uint32_t p0 = pixelAt(row, c.first) & rowMask & (c.firstOutside ? kNoAlpha : 0xFFFFFFFF);
        const std::uint32_t p1 = pixelAt(row, c.second) & rowMask & (c.secondOutside ? kNoAlpha : 0xFFFFFFFF);
        for (int b = 0; b < 4; ++b)
            out[x * 4 + b] = static_cast<std::uint16_t>(lerp((p0 >> (8 * b)) & 255, (p1 >> (8 * b)) & 255, c.weight));
    };
    int x = 0;
    for (; x < innerBegin_; ++x)
        exact(x);
    if (VectorUnits::avx2())
        x = interpolateWide(row, firsts_.data(), weights_.data(), x, innerEnd_, outside, out);
    // Two pixels at a time in 16-bit lanes: each 8-byte load brings a
    // pixel's two neighbours.
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha = outside ? _mm_set1_epi64x(0x0000FFFFFFFFFFFFLL) : _mm_set1_epi32(-1);
    for (; x + 1 < innerEnd_; x += 2) {
        const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + std::size_t(columns_[x].first) * 4));
        const __m128i b
            = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + std::size_t(columns_[x + 1].first) * 4));
        const __m128i pair = _mm_unpacklo_epi32(a, b); // P0a P0b P1a P1b
        // The low half holds both left neighbours, the high half both right ones; interleaving
        // with zero widens their bytes to 16 bits.
        const __m128i p0 = _mm_unpacklo_epi8(pair, zero);
        const __m128i p1 = _mm_unpackhi_epi8(pair, zero);
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights_.data() + std::size_t(x) * 4));
        const __m128i h
            = _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(p0, 8), _mm_mullo_epi16(_mm_sub_epi16(p1, p0), u)), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + std::size_t(x) * 4), _mm_and_si128(h, alpha));
    }
    for (; x < width; ++x)
        exact(x);
}

bool BilinearScaler::prepare(const Picture& src, int fullWidth, int fullHeight, int x0, int y0, int width, int height)
{
    // An empty source or target is refused before anything changes, which also keeps makeTaps from
    // dividing by zero.
    if (src.width <= 0 || src.height <= 0 || fullWidth <= 0 || fullHeight <= 0 || width <= 0 || height <= 0)
        return false;
    src_ = src;
    makeTaps(src.width, fullWidth, x0, width, columns_);
    makeTaps(src.height, fullHeight, y0, height, rows_);
    weights_.resize(std::size_t(width) * 4);
    firsts_.resize(width);
    for (int i = 0; i < width; ++i) {
        // The weight is repeated for the four bytes of a pixel, so the vector loops can load it
        // lane for lane.
        std::fill_n(weights_.begin() + std::size_t(i) * 4, 4, static_cast<std::uint16_t>(columns_[i].weight));
        firsts_[i] = columns_[i].first;
    }

    // The run of columns whose two neighbours are side by side inside the
    // source. Source positions grow with the column, so only the ends of
    // the row can fall outside.
    auto inner = [&](int i) {
        const Tap& c = columns_[i];
        return !c.firstOutside && !c.secondOutside && c.second == c.first + 1;
    };
    // In the case of 4 pixels scaled to 8, columns 0 and 7 have an outside neighbour and the run
    // is 1 to 6, with innerEnd_ at 7. A source one pixel wide has no inner column: both bounds
    // become the width and the vector loops do nothing.
    innerBegin_ = 0;
    while (innerBegin_ < width && !inner(innerBegin_))
        ++innerBegin_;
    innerEnd_ = width;
    while (innerEnd_ > innerBegin_ && !inner(innerEnd_ - 1))
        --innerEnd_;
    for (Line& l : lines_) {
        // Real rows are clamped to 0 or more, so -1 matches none and lines of an earlier picture
        // are not reused.
        l.row = -1;
        l.values.resize(std::size_t(width) * 4);
    }
    return true;
}

// `y` counts from the top of the prepared window, and `out` takes four bytes for each of its
// columns.
void BilinearScaler::scaleRow(int y, std::uint8_t* out)
{
    const Tap& r = rows_[y];
    const std::uint16_t* top = line(src_, r.first, r.firstOutside, -1);
    // The slot holding the top row is passed on as the one to avoid; otherwise fetching the bottom
    // row could overwrite it before the blend.
    const int topSlot = (top == lines_[0].values.data()) ? 0 : 1;
    const std::uint16_t* bottom = line(src_, r.second, r.secondOutside, topSlot);
    const __m128i v = _mm_set1_epi16(static_cast<short>(r.weight));
    const int lanes = static_cast<int>(columns_.size()) * 4;
    int i = VectorUnits::avx2() ? blendRowsWide(top, bottom, lanes, r.weight, out) : 0;
    for (; i + 16 <= lanes; i += 16) {
        const __m128i t0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i));
        const __m128i t1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i + 8));
        const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i));
        const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i + 8));
        const __m128i r0
            = _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(t0, 8), _mm_mullo_epi16(_mm_sub_epi16(b0, t0), v)), 8);
        const __m128i r1
            = _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(t1, 8), _mm_mullo_epi16(_mm_sub_epi16(b1, t1), v)), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(r0, r1));
    }
    // Finishes the lanes that do not fill a vector, at most twelve after the loop above.
    for (; i < lanes; ++i)
        out[i] = static_cast<std::uint8_t>(lerp(top[i], bottom[i], r.weight));
}

void BilinearScaler::scale(const Picture& src, int fullWidth, int fullHeight, int x0, int y0, int width, int height,
    std::uint8_t* dst, int dstStride)
{
    if (!prepare(src, fullWidth, fullHeight, x0, y0, width, height))
        return;
    // Row 0 of `dst` receives row y0 of the full scaled picture. When prepare refuses, `dst` stays
    // untouched.
    for (int y = 0; y < height; ++y)
        scaleRow(y, dst + std::size_t(y) * dstStride);
}
