/*
 * Converts a 32-bit picture with bottom-up rows into I420: a full luma plane, then U and V at a
 * quarter of its size, rows top-down. convert() walks the picture in pairs of rows; convertRow()
 * writes their luma straight to the output and leaves U and V per pixel in two scratch buffers,
 * which blockRow() then averages over 2 × 2 blocks. A row is handled eight, four or one pixel at a
 * time, and a change to the arithmetic must be made in each of these paths, or the bytes would
 * depend on the processor and the column.
 */
#include "I420Converter.h"

#include <algorithm>
#include <cstring>
#include <immintrin.h>

namespace {

// The coefficients of the product's colour tables; the chroma rows share 112.
constexpr float kYR = 65.481f, kYG = 128.553f, kYB = 24.966f;
// The two weights that are subtracted add up to the third, 37.797 + 74.203 = 112, so a grey pixel
// comes out at 128 or right beside it. The V row balances the same way.
constexpr float kUR = 37.797f, kUG = 74.203f, kUB = 112.0f;
constexpr float kVR = 112.0f, kVG = 93.786f, kVB = 18.214f;
constexpr std::int32_t kLumaBias = 1048576; // 16 << 16
// Keeps the chroma sums positive: the lowest, for full blue's opposite, is 8388608 - 255 × 256 ×
// 112 = 1077248, which shifts down to 16.
constexpr std::int32_t kChromaBias = 8388608; // 128 << 16

// One table entry: (i × 256) × c in single precision, cut toward zero.
// Multiplying i by 256 × c gives the same single product (256 is exact).
inline std::int32_t term(std::int32_t i, float c)
{
    // Each product is cut on its own before the three are added; cutting just the sum could change
    // the result.
    return static_cast<std::int32_t>(static_cast<float>(i * 256) * c);
}

inline __m128i terms(__m128 i, float c)
{
    // The truncating conversion matches the cast in term(); the rounding one would not.
    return _mm_cvttps_epi32(_mm_mul_ps(i, _mm_set1_ps(c * 256.0f)));
}

struct Yuv {
    std::int32_t y, u, v;
};

inline Yuv pixelYuv(const std::uint8_t* p)
{
    // Bytes lie in the order blue, green, red; the fourth is ignored.
    const std::int32_t b = p[0], g = p[1], r = p[2];
    // White gives luma 234: the weights add up to 219, and 16 + 219 × 255 / 256 is 234.1. Full
    // blue alone gives U = 239. Results stay within a byte without clamping.
    return {(term(r, kYR) + term(g, kYG) + term(b, kYB) + kLumaBias) >> 16,
        (term(b, kUB) - term(g, kUG) - term(r, kUR) + kChromaBias) >> 16,
        (term(r, kVR) - term(g, kVG) - term(b, kVB) + kChromaBias) >> 16};
}

// The target attribute lets this compile without AVX2 enabled for the whole file, so it may run
// just where the processor has it.
__attribute__((target("avx2"))) inline __m256i terms8(__m256 i, float c)
{
    return _mm256_cvttps_epi32(_mm256_mul_ps(i, _mm256_set1_ps(c * 256.0f)));
}

// The same row, eight pixels at a time, where the processor has AVX2; the
// products are the same single-precision multiplications.
__attribute__((target("avx2"))) int convertRowWide(
    const std::uint8_t* src, int width, std::uint8_t* luma, std::int32_t* u, std::int32_t* v)
{
    const __m256i byteMask = _mm256_set1_epi32(255);
    const __m256i lumaBias = _mm256_set1_epi32(kLumaBias);
    const __m256i chromaBias = _mm256_set1_epi32(kChromaBias);
    int x = 0;
    // Stops before a load would reach past the row; the pixels left over are the caller's to
    // finish.
    for (; x + 8 <= width; x += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + std::size_t(x) * 4));
        const __m256 b = _mm256_cvtepi32_ps(_mm256_and_si256(p, byteMask));
        const __m256 g = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(p, 8), byteMask));
        const __m256 r = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(p, 16), byteMask));
        const __m256i y = _mm256_srai_epi32(_mm256_add_epi32(_mm256_add_epi32(terms8(r, kYR), terms8(g, kYG)),
                                                _mm256_add_epi32(terms8(b, kYB), lumaBias)),
            16);
        const __m256i uu = _mm256_srai_epi32(
            _mm256_add_epi32(
                _mm256_sub_epi32(_mm256_sub_epi32(terms8(b, kUB), terms8(g, kUG)), terms8(r, kUR)), chromaBias),
            16);
        const __m256i vv = _mm256_srai_epi32(
            _mm256_add_epi32(
                _mm256_sub_epi32(_mm256_sub_epi32(terms8(r, kVR), terms8(g, kVG)), terms8(b, kVB)), chromaBias),
            16);
        // Packing works within each 128-bit half: four luma bytes per half.
        const __m256i y16 = _mm256_packs_epi32(y, y);
        // The packs saturate, but the values already fit a byte, so they merely narrow.
        const __m256i y8 = _mm256_packus_epi16(y16, y16);
        const int lo = _mm_cvtsi128_si32(_mm256_castsi256_si128(y8));
        const int hi = _mm_cvtsi128_si32(_mm256_extracti128_si256(y8, 1));
        std::memcpy(luma + x, &lo, 4);
        std::memcpy(luma + x + 4, &hi, 4);
        // U and V stay 32-bit per pixel, because blockRow() has to add four of them before it
        // divides.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(u + x), uu);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(v + x), vv);
    }
    // The number of pixels done, a multiple of eight.
    return x;
}

// Asked once, when the static objects are set up, rather than for each row.
const bool kWide = __builtin_cpu_supports("avx2");

// Luma bytes of one row, and its per-pixel U and V.
void convertRow(const std::uint8_t* src, int width, std::uint8_t* luma, std::int32_t* u, std::int32_t* v)
{
    // A row of 21 pixels splits into 16 here, 4 in the next loop and 1 in the last. Without AVX2
    // the later loops do the whole row.
    const int done = kWide ? convertRowWide(src, width, luma, u, v) : 0;
    // The pointers move past the finished pixels, so the loops below count from zero again; a
    // source pixel is four bytes, an output entry one element.
    src += std::size_t(done) * 4;
    luma += done;
    u += done;
    v += done;
    width -= done;
    const __m128i byteMask = _mm_set1_epi32(255);
    const __m128i lumaBias = _mm_set1_epi32(kLumaBias);
    const __m128i chromaBias = _mm_set1_epi32(kChromaBias);
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + std::size_t(x) * 4));
        const __m128 b = _mm_cvtepi32_ps(_mm_and_si128(p, byteMask));
        const __m128 g = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(p, 8), byteMask));
        const __m128 r = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(p, 16), byteMask));
        __m128i y = _mm_add_epi32(_mm_add_epi32(terms(r, kYR), terms(g, kYG)), _mm_add_epi32(terms(b, kYB), lumaBias));
        y = _mm_srai_epi32(y, 16);
        const __m128i uu = _mm_srai_epi32(
            _mm_add_epi32(_mm_sub_epi32(_mm_sub_epi32(terms(b, kUB), terms(g, kUG)), terms(r, kUR)), chromaBias), 16);
        const __m128i vv = _mm_srai_epi32(
            _mm_add_epi32(_mm_sub_epi32(_mm_sub_epi32(terms(r, kVR), terms(g, kVG)), terms(b, kVB)), chromaBias), 16);
        const __m128i y16 = _mm_packs_epi32(y, y);
        const int four = _mm_cvtsi128_si32(_mm_packus_epi16(y16, y16));
        std::memcpy(luma + x, &four, 4);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(u + x), uu);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(v + x), vv);
    }
    for (; x < width; ++x) {
        const Yuv c = pixelYuv(src + std::size_t(x) * 4);
        luma[x] = static_cast<std::uint8_t>(c.y);
        u[x] = c.u;
        v[x] = c.v;
    }
}

// Block means of two rows of per-pixel values; `width` pixels, the last odd
// column counted twice.
void blockRow(const std::int32_t* a, const std::int32_t* b, int width, std::uint8_t* out, std::size_t count)
{
    std::size_t i = 0;
    // The first test keeps the four-byte store within `count`, the second keeps the eight values
    // read within the row. At width 10 one pass makes four blocks and the loop below makes the
    // fifth.
    for (; i + 4 <= count && int(2 * i + 8) <= width; i += 4) {
        // The two rows are added column by column first, so each block then needs just its two
        // neighbouring sums.
        const __m128i s0 = _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 2 * i)),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 2 * i)));
        const __m128i s1 = _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 2 * i + 4)),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 2 * i + 4)));
        // Pair sums land in lanes 0 and 2 of each; gather them into one vector.
        const __m128i p0 = _mm_shuffle_epi32(_mm_add_epi32(s0, _mm_srli_epi64(s0, 32)), _MM_SHUFFLE(3, 1, 2, 0));
        const __m128i p1 = _mm_shuffle_epi32(_mm_add_epi32(s1, _mm_srli_epi64(s1, 32)), _MM_SHUFFLE(3, 1, 2, 0));
        // Dividing by four with a shift rounds down: 128 + 129 + 129 + 129 = 515 gives 128, as in
        // the scalar loop.
        const __m128i means = _mm_srai_epi32(_mm_unpacklo_epi64(p0, p1), 2);
        const __m128i m16 = _mm_packs_epi32(means, means);
        const int four = _mm_cvtsi128_si32(_mm_packus_epi16(m16, m16));
        std::memcpy(out + i, &four, 4);
    }
    for (; i < count; ++i) {
        // At width 5 the last block starts at column 4, and the limit makes its second column 4 as
        // well.
        const int x0 = int(2 * i), x1 = std::min(x0 + 1, width - 1);
        out[i] = static_cast<std::uint8_t>((a[x0] + a[x1] + b[x0] + b[x1]) >> 2);
    }
}

} // namespace

void I420Converter::convert(
    const std::uint8_t* pixels, int width, int height, int stride, std::uint8_t* out, std::size_t outSize)
{
    // A buffer too small for the whole image is left untouched.
    if (width <= 0 || height <= 0 || outSize < imageBytes(width, height))
        return;
    const std::size_t lumaBytes = std::size_t(width) * height;
    // Rounded down, so odd sizes can have more blocks than plane bytes: 5 × 3 has 15 / 4 = 3 bytes
    // but 3 × 2 = 6 blocks.
    const std::size_t chromaBytes = lumaBytes / 4;
    const std::size_t blocksPerRow = std::size_t(width + 1) / 2;
    // Room for two rows each, the upper at 0 and the lower at `width`. They are members, so their
    // memory is reused, and one converter must not run two conversions at once.
    u_.resize(std::size_t(width) * 2);
    v_.resize(std::size_t(width) * 2);
    std::uint8_t* uPlane = out + lumaBytes;
    std::uint8_t* vPlane = uPlane + chromaBytes;
    std::size_t written = 0;
    for (int top = 0; top < height; top += 2) {
        // Rows top-down: the picture's top row is the last in memory.
        const int second = std::min(top + 1, height - 1);
        // With 480 rows, output row 0 reads memory row 479 and output row 1 reads 478.
        const std::uint8_t* rowA = pixels + std::size_t(height - 1 - top) * stride;
        const std::uint8_t* rowB = pixels + std::size_t(height - 1 - second) * stride;
        convertRow(rowA, width, out + std::size_t(top) * width, u_.data(), v_.data());
        if (second != top)
            convertRow(rowB, width, out + std::size_t(second) * width, u_.data() + width, v_.data() + width);
        else {
            // An odd height leaves the last row without a partner. Its chroma stands in for both
            // rows of the block, and no second luma row is written.
            std::copy_n(u_.data(), width, u_.data() + width);
            std::copy_n(v_.data(), width, v_.data() + width);
        }
        // Caps the blocks at what is left of the plane; otherwise U would run into V, and V past
        // the end of the image.
        const std::size_t count = std::min(blocksPerRow, chromaBytes - written);
        blockRow(u_.data(), u_.data() + width, width, uPlane + written, count);
        blockRow(v_.data(), v_.data() + width, width, vPlane + written, count);
        written += count;
    }
}
