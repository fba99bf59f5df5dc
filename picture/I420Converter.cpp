#include "picture/I420Converter.h"

#include "picture/VectorUnits.h"

#include <algorithm>
#include <cstring>
#include <immintrin.h>

namespace {

// The coefficients of the product's colour tables; the chroma rows share 112.
constexpr float kYR = 65.481f, kYG = 128.553f, kYB = 24.966f;
constexpr float kUR = 37.797f, kUG = 74.203f;
constexpr float kVG = 93.786f, kVB = 18.214f;
constexpr std::int32_t kLumaBias = 1048576; // 16 << 16
constexpr std::int32_t kChromaBias = 8388608; // 128 << 16

// One table entry: (i × 256) × c in single precision, cut toward zero.
// Multiplying i by 256 × c gives the same single product (256 is exact).
inline std::int32_t term(std::int32_t i, float c)
{
    return static_cast<std::int32_t>(static_cast<float>(i * 256) * c);
}

// The entries for 112 are whole: (i × 256) × 112 = i × 28,672, held exactly
// in single precision, so integer arithmetic gives them.
inline std::int32_t term112(std::int32_t i)
{
    return i * 28672;
}

struct Yuv {
    std::int32_t y, u, v;
};

inline Yuv pixelYuv(const std::uint8_t* p)
{
    const std::int32_t b = p[0], g = p[1], r = p[2];
    return {(term(r, kYR) + term(g, kYG) + term(b, kYB) + kLumaBias) >> 16,
        (term112(b) - term(g, kUG) - term(r, kUR) + kChromaBias) >> 16,
        (term112(r) - term(g, kVG) - term(b, kVB) + kChromaBias) >> 16};
}

// What the vector loops leave: the luma of the pixels from `x` on and the
// blocks from x / 2 on, pixel by pixel.
void pairTail(const std::uint8_t* upper, const std::uint8_t* lower, int width, std::uint8_t* upperLuma,
    std::uint8_t* lowerLuma, std::uint8_t* u, std::uint8_t* v, int blocks, int x)
{
    for (int i = x; i < width; ++i) {
        upperLuma[i] = static_cast<std::uint8_t>(pixelYuv(upper + std::size_t(i) * 4).y);
        if (lowerLuma)
            lowerLuma[i] = static_cast<std::uint8_t>(pixelYuv(lower + std::size_t(i) * 4).y);
    }
    for (int b = x / 2; b < blocks; ++b) {
        const int x0 = 2 * b, x1 = std::min(x0 + 1, width - 1);
        const Yuv a = pixelYuv(upper + std::size_t(x0) * 4), c = pixelYuv(upper + std::size_t(x1) * 4);
        const Yuv d = pixelYuv(lower + std::size_t(x0) * 4), e = pixelYuv(lower + std::size_t(x1) * 4);
        u[b] = static_cast<std::uint8_t>((a.u + c.u + d.u + e.u) >> 2);
        v[b] = static_cast<std::uint8_t>((a.v + c.v + d.v + e.v) >> 2);
    }
}

// ---- SSE2: four pixels of each row, two blocks, per step.

inline __m128i terms4(__m128 i, float c)
{
    return _mm_cvttps_epi32(_mm_mul_ps(i, _mm_set1_ps(c * 256.0f)));
}

inline __m128i times112(__m128i i)
{
    return _mm_sub_epi32(_mm_slli_epi32(i, 15), _mm_slli_epi32(i, 12));
}

// Per-pixel Y (shifted), U and V (shifted) of four pixels.
inline void pixels4(const std::uint8_t* src, __m128i& y, __m128i& u, __m128i& v)
{
    const __m128i byteMask = _mm_set1_epi32(255);
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i bi = _mm_and_si128(p, byteMask);
    const __m128i ri = _mm_and_si128(_mm_srli_epi32(p, 16), byteMask);
    const __m128 b = _mm_cvtepi32_ps(bi);
    const __m128 g = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(p, 8), byteMask));
    const __m128 r = _mm_cvtepi32_ps(ri);
    y = _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(terms4(r, kYR), terms4(g, kYG)),
                           _mm_add_epi32(terms4(b, kYB), _mm_set1_epi32(kLumaBias))),
        16);
    const __m128i bias = _mm_set1_epi32(kChromaBias);
    u = _mm_srai_epi32(
        _mm_add_epi32(_mm_sub_epi32(times112(bi), _mm_add_epi32(terms4(g, kUG), terms4(r, kUR))), bias), 16);
    v = _mm_srai_epi32(
        _mm_add_epi32(_mm_sub_epi32(times112(ri), _mm_add_epi32(terms4(g, kVG), terms4(b, kVB))), bias), 16);
}

int pairNarrow(const std::uint8_t* upper, const std::uint8_t* lower, int width, std::uint8_t* upperLuma,
    std::uint8_t* lowerLuma, std::uint8_t* u, std::uint8_t* v, int blocks)
{
    int b = 0;
    for (; b + 2 <= blocks && 2 * b + 4 <= width; b += 2) {
        const int x = 2 * b;
        __m128i ya, ua, va, yb, ub, vb;
        pixels4(upper + std::size_t(x) * 4, ya, ua, va);
        pixels4(lower + std::size_t(x) * 4, yb, ub, vb);
        const __m128i y16 = _mm_packs_epi32(ya, yb);
        const __m128i y8 = _mm_packus_epi16(y16, y16); // upper 0-3, lower 0-3
        const int up = _mm_cvtsi128_si32(y8);
        std::memcpy(upperLuma + x, &up, 4);
        if (lowerLuma) {
            const int low = _mm_cvtsi128_si32(_mm_srli_si128(y8, 4));
            std::memcpy(lowerLuma + x, &low, 4);
        }
        // Column pairs: the sums land in lanes 0 and 2.
        __m128i su = _mm_add_epi32(ua, ub);
        __m128i sv = _mm_add_epi32(va, vb);
        su = _mm_shuffle_epi32(_mm_add_epi32(su, _mm_srli_epi64(su, 32)), _MM_SHUFFLE(3, 1, 2, 0));
        sv = _mm_shuffle_epi32(_mm_add_epi32(sv, _mm_srli_epi64(sv, 32)), _MM_SHUFFLE(3, 1, 2, 0));
        const __m128i means = _mm_srai_epi32(_mm_unpacklo_epi64(su, sv), 2); // U0 U1 V0 V1
        const __m128i m16 = _mm_packs_epi32(means, means);
        const int four = _mm_cvtsi128_si32(_mm_packus_epi16(m16, m16));
        const std::uint16_t uu = static_cast<std::uint16_t>(four), vv = static_cast<std::uint16_t>(four >> 16);
        std::memcpy(u + b, &uu, 2);
        std::memcpy(v + b, &vv, 2);
    }
    return 2 * b;
}

// ---- AVX2: eight pixels of each row, four blocks, per step.

__attribute__((target("avx2"))) inline __m256i terms8(__m256 i, float c)
{
    return _mm256_cvttps_epi32(_mm256_mul_ps(i, _mm256_set1_ps(c * 256.0f)));
}

__attribute__((target("avx2"))) inline void pixels8(const std::uint8_t* src, __m256i& y, __m256i& u, __m256i& v)
{
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
    // Each channel byte into its own 32-bit lane.
    const __m256i bi = _mm256_shuffle_epi8(p,
        _mm256_setr_epi8(0, -1, -1, -1, 4, -1, -1, -1, 8, -1, -1, -1, 12, -1, -1, -1, 0, -1, -1, -1, 4, -1, -1, -1, 8,
            -1, -1, -1, 12, -1, -1, -1));
    const __m256i gi = _mm256_shuffle_epi8(p,
        _mm256_setr_epi8(1, -1, -1, -1, 5, -1, -1, -1, 9, -1, -1, -1, 13, -1, -1, -1, 1, -1, -1, -1, 5, -1, -1, -1, 9,
            -1, -1, -1, 13, -1, -1, -1));
    const __m256i ri = _mm256_shuffle_epi8(p,
        _mm256_setr_epi8(2, -1, -1, -1, 6, -1, -1, -1, 10, -1, -1, -1, 14, -1, -1, -1, 2, -1, -1, -1, 6, -1, -1, -1, 10,
            -1, -1, -1, 14, -1, -1, -1));
    const __m256 b = _mm256_cvtepi32_ps(bi);
    const __m256 g = _mm256_cvtepi32_ps(gi);
    const __m256 r = _mm256_cvtepi32_ps(ri);
    y = _mm256_srai_epi32(_mm256_add_epi32(_mm256_add_epi32(terms8(r, kYR), terms8(g, kYG)),
                              _mm256_add_epi32(terms8(b, kYB), _mm256_set1_epi32(kLumaBias))),
        16);
    const __m256i bias = _mm256_set1_epi32(kChromaBias);
    const __m256i b112 = _mm256_sub_epi32(_mm256_slli_epi32(bi, 15), _mm256_slli_epi32(bi, 12));
    const __m256i r112 = _mm256_sub_epi32(_mm256_slli_epi32(ri, 15), _mm256_slli_epi32(ri, 12));
    u = _mm256_srai_epi32(
        _mm256_add_epi32(_mm256_sub_epi32(b112, _mm256_add_epi32(terms8(g, kUG), terms8(r, kUR))), bias), 16);
    v = _mm256_srai_epi32(
        _mm256_add_epi32(_mm256_sub_epi32(r112, _mm256_add_epi32(terms8(g, kVG), terms8(b, kVB))), bias), 16);
}

// The same values for most pixels with fewer steps: each sum taken in one
// chain of fused multiply-adds instead of from cut products. From the
// roundings alone the chain could lie up to 4.5 below and 6 above the sum
// of table entries; run over every colour, the truncated chain lies 0 to 3
// above it for Y and 2 below to 0 above for U and V. With 2 added to the
// chroma bias, that sum lies in [e - 3, e] for the truncated chain e, and
// e >> 16 is the value unless a multiple of 65,536 falls in that range, that
// is unless the low 16 bits of e are below 3 (see `sure`). The tests run
// every colour through each loop, which keeps this true.
constexpr float kLumaNearBias = kLumaBias;
constexpr float kChromaNearBias = kChromaBias + 2;
constexpr int kUnsureBelow = 3;

__attribute__((target("avx2,fma"))) inline void pixels8Near(
    const std::uint8_t* src, __m256i& ey, __m256i& eu, __m256i& ev)
{
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
    const __m256 b = _mm256_cvtepi32_ps(_mm256_shuffle_epi8(p,
        _mm256_setr_epi8(0, -1, -1, -1, 4, -1, -1, -1, 8, -1, -1, -1, 12, -1, -1, -1, 0, -1, -1, -1, 4, -1, -1, -1, 8,
            -1, -1, -1, 12, -1, -1, -1)));
    const __m256 g = _mm256_cvtepi32_ps(_mm256_shuffle_epi8(p,
        _mm256_setr_epi8(1, -1, -1, -1, 5, -1, -1, -1, 9, -1, -1, -1, 13, -1, -1, -1, 1, -1, -1, -1, 5, -1, -1, -1, 9,
            -1, -1, -1, 13, -1, -1, -1)));
    const __m256 r = _mm256_cvtepi32_ps(_mm256_shuffle_epi8(p,
        _mm256_setr_epi8(2, -1, -1, -1, 6, -1, -1, -1, 10, -1, -1, -1, 14, -1, -1, -1, 2, -1, -1, -1, 6, -1, -1, -1, 10,
            -1, -1, -1, 14, -1, -1, -1)));
    ey = _mm256_cvttps_epi32(_mm256_fmadd_ps(r, _mm256_set1_ps(kYR * 256.0f),
        _mm256_fmadd_ps(g, _mm256_set1_ps(kYG * 256.0f),
            _mm256_fmadd_ps(b, _mm256_set1_ps(kYB * 256.0f), _mm256_set1_ps(kLumaNearBias)))));
    eu = _mm256_cvttps_epi32(_mm256_fnmadd_ps(r, _mm256_set1_ps(kUR * 256.0f),
        _mm256_fnmadd_ps(g, _mm256_set1_ps(kUG * 256.0f),
            _mm256_fmadd_ps(b, _mm256_set1_ps(112.0f * 256.0f), _mm256_set1_ps(kChromaNearBias)))));
    ev = _mm256_cvttps_epi32(_mm256_fnmadd_ps(b, _mm256_set1_ps(kVB * 256.0f),
        _mm256_fnmadd_ps(g, _mm256_set1_ps(kVG * 256.0f),
            _mm256_fmadd_ps(r, _mm256_set1_ps(112.0f * 256.0f), _mm256_set1_ps(kChromaNearBias)))));
}

// Whether every one of the six chains gives its value. Taken as unsigned
// 16-bit lanes, the high halves hold the values (16 to 240), so the least
// lane is below kUnsureBelow only where some low half is.
__attribute__((target("avx2"))) inline bool sure(__m256i a, __m256i b, __m256i c, __m256i d, __m256i e, __m256i f)
{
    const __m256i least
        = _mm256_min_epu16(_mm256_min_epu16(_mm256_min_epu16(a, b), _mm256_min_epu16(c, d)), _mm256_min_epu16(e, f));
    const __m256i unsure = _mm256_cmpeq_epi16(_mm256_min_epu16(least, _mm256_set1_epi16(kUnsureBelow - 1)), least);
    return _mm256_testz_si256(unsure, unsure);
}

__attribute__((target("avx2,fma"))) int pairWide(const std::uint8_t* upper, const std::uint8_t* lower, int width,
    std::uint8_t* upperLuma, std::uint8_t* lowerLuma, std::uint8_t* u, std::uint8_t* v, int blocks)
{
    // The values sit in the high 16 bits of each lane, the luma byte in the
    // third byte: gather one row's to bytes 0-3, the other's to 4-7.
    const __m256i upperBytes = _mm256_setr_epi8(2, 6, 10, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, 6, 10,
        14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i lowerBytes = _mm256_setr_epi8(-1, -1, -1, -1, 2, 6, 10, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
        -1, -1, 2, 6, 10, 14, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i lumaOrder = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    // Block means as below: U at bytes 0 and 8 of each half, V at 2 and 10;
    // the first half's go to bytes 0-1 (U) and 4-5 (V), the second's to 2-3
    // and 6-7, so that or-ing the halves gives U 0-3 and V 0-3.
    const __m256i chromaBytes = _mm256_setr_epi8(0, 8, -1, -1, 2, 10, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0,
        8, -1, -1, 2, 10, -1, -1, -1, -1, -1, -1, -1, -1);
    int b = 0;
    for (; b + 4 <= blocks && 2 * b + 8 <= width; b += 4) {
        const int x = 2 * b;
        __m256i ya, ua, va, yb, ub, vb;
        pixels8Near(upper + std::size_t(x) * 4, ya, ua, va);
        pixels8Near(lower + std::size_t(x) * 4, yb, ub, vb);
        if (!sure(ya, ua, va, yb, ub, vb)) {
            pixels8(upper + std::size_t(x) * 4, ya, ua, va);
            pixels8(lower + std::size_t(x) * 4, yb, ub, vb);
            ya = _mm256_slli_epi32(ya, 16);
            ua = _mm256_slli_epi32(ua, 16);
            va = _mm256_slli_epi32(va, 16);
            yb = _mm256_slli_epi32(yb, 16);
            ub = _mm256_slli_epi32(ub, 16);
            vb = _mm256_slli_epi32(vb, 16);
        }
        const __m256i y8 = _mm256_permutevar8x32_epi32(
            _mm256_or_si256(_mm256_shuffle_epi8(ya, upperBytes), _mm256_shuffle_epi8(yb, lowerBytes)), lumaOrder);
        const __m128i rows = _mm256_castsi256_si128(y8); // upper 0-7, lower 0-7
        _mm_storel_epi64(reinterpret_cast<__m128i*>(upperLuma + x), rows);
        if (lowerLuma)
            _mm_storel_epi64(reinterpret_cast<__m128i*>(lowerLuma + x), _mm_unpackhi_epi64(rows, rows));
        // 16-bit sums keep the high halves apart from the low ones: the
        // column sums of the two rows, U in the low half of a lane, V in the
        // high; then each pixel pair added, and the means.
        const __m256i su = _mm256_srli_epi32(_mm256_add_epi16(ua, ub), 16);
        const __m256i both = _mm256_blend_epi16(su, _mm256_add_epi16(va, vb), 0xAA);
        const __m256i means = _mm256_srli_epi16(_mm256_add_epi16(both, _mm256_srli_epi64(both, 32)), 2);
        const __m256i spread = _mm256_shuffle_epi8(means, chromaBytes);
        const __m128i uv = _mm_or_si128(_mm256_castsi256_si128(spread), _mm256_extracti128_si256(spread, 1));
        const int uu = _mm_cvtsi128_si32(uv);
        const int vv = _mm_cvtsi128_si32(_mm_srli_si128(uv, 4));
        std::memcpy(u + b, &uu, 4);
        std::memcpy(v + b, &vv, 4);
    }
    return 2 * b;
}

// ---- AVX-512: sixteen pixels of each row, eight blocks, per step; the same
// two ways to the values as above.

#define OV_AVX512 __attribute__((target("avx2,fma,avx512f,avx512bw")))
// GCC 12's AVX-512 shift intrinsics start from an undefined vector, which it
// then reports as maybe used uninitialised.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

OV_AVX512 inline __m512i terms16(__m512 i, float c)
{
    return _mm512_cvttps_epi32(_mm512_mul_ps(i, _mm512_set1_ps(c * 256.0f)));
}

struct Channels16 {
    __m512i b, g, r;
};

OV_AVX512 inline Channels16 channels16(const std::uint8_t* src)
{
    const __m512i p = _mm512_loadu_si512(src);
    // Each channel byte into its own lane (index bytes with the top bit set
    // give zero).
    return {_mm512_and_si512(p, _mm512_set1_epi32(255)),
        _mm512_shuffle_epi8(p, _mm512_set4_epi32(0x8080800D, 0x80808009, 0x80808005, 0x80808001)),
        _mm512_shuffle_epi8(p, _mm512_set4_epi32(0x8080800E, 0x8080800A, 0x80808006, 0x80808002))};
}

// A pixel's Y, U and V for sixteen pixels, each in the high half of its
// lane (the low halves matter only to the near values).
struct Values16 {
    __m512i y, u, v;
};

// The values themselves, from the table products.
OV_AVX512 inline Values16 exact16(const Channels16& c)
{
    const __m512 b = _mm512_cvtepi32_ps(c.b);
    const __m512 g = _mm512_cvtepi32_ps(c.g);
    const __m512 r = _mm512_cvtepi32_ps(c.r);
    const __m512i high = _mm512_set1_epi32(static_cast<int>(0xFFFF0000u));
    const __m512i bias = _mm512_set1_epi32(kChromaBias);
    const __m512i b112 = _mm512_sub_epi32(_mm512_slli_epi32(c.b, 15), _mm512_slli_epi32(c.b, 12));
    const __m512i r112 = _mm512_sub_epi32(_mm512_slli_epi32(c.r, 15), _mm512_slli_epi32(c.r, 12));
    return {_mm512_and_si512(_mm512_add_epi32(_mm512_add_epi32(terms16(r, kYR), terms16(g, kYG)),
                                 _mm512_add_epi32(terms16(b, kYB), _mm512_set1_epi32(kLumaBias))),
                high),
        _mm512_and_si512(
            _mm512_add_epi32(_mm512_sub_epi32(b112, _mm512_add_epi32(terms16(g, kUG), terms16(r, kUR))), bias), high),
        _mm512_and_si512(
            _mm512_add_epi32(_mm512_sub_epi32(r112, _mm512_add_epi32(terms16(g, kVG), terms16(b, kVB))), bias), high)};
}

// The truncated fused chains, as pixels8Near.
OV_AVX512 inline Values16 near16(const Channels16& c)
{
    const __m512 b = _mm512_cvtepi32_ps(c.b);
    const __m512 g = _mm512_cvtepi32_ps(c.g);
    const __m512 r = _mm512_cvtepi32_ps(c.r);
    return {_mm512_cvttps_epi32(_mm512_fmadd_ps(r, _mm512_set1_ps(kYR * 256.0f),
                _mm512_fmadd_ps(g, _mm512_set1_ps(kYG * 256.0f),
                    _mm512_fmadd_ps(b, _mm512_set1_ps(kYB * 256.0f), _mm512_set1_ps(kLumaNearBias))))),
        _mm512_cvttps_epi32(_mm512_fnmadd_ps(r, _mm512_set1_ps(kUR * 256.0f),
            _mm512_fnmadd_ps(g, _mm512_set1_ps(kUG * 256.0f),
                _mm512_fmadd_ps(b, _mm512_set1_ps(112.0f * 256.0f), _mm512_set1_ps(kChromaNearBias))))),
        _mm512_cvttps_epi32(_mm512_fnmadd_ps(b, _mm512_set1_ps(kVB * 256.0f),
            _mm512_fnmadd_ps(g, _mm512_set1_ps(kVG * 256.0f),
                _mm512_fmadd_ps(r, _mm512_set1_ps(112.0f * 256.0f), _mm512_set1_ps(kChromaNearBias)))))};
}

// The 16-bit halves of two rows' near values where some chain may not give
// its value (see `sure`).
OV_AVX512 inline __mmask32 unsure16(const Values16& a, const Values16& b)
{
    const __m512i least = _mm512_min_epu16(
        _mm512_min_epu16(_mm512_min_epu16(a.y, b.y), _mm512_min_epu16(a.u, b.u)), _mm512_min_epu16(a.v, b.v));
    return _mm512_cmplt_epu16_mask(least, _mm512_set1_epi16(kUnsureBelow));
}

// The means of the 2 x 2 blocks of per-pixel values of two rows (held in
// the high halves of the lanes), one byte per block. 16-bit sums keep the
// high halves apart from the low ones.
OV_AVX512 inline __m128i blockMeans16(__m512i upper, __m512i lower)
{
    const __m512i columns = _mm512_srli_epi32(_mm512_add_epi16(upper, lower), 16);
    const __m512i pairs = _mm512_add_epi32(columns, _mm512_srli_epi64(columns, 32));
    return _mm512_cvtepi64_epi8(_mm512_srli_epi32(pairs, 2));
}

OV_AVX512 int pairWide512(const std::uint8_t* upper, const std::uint8_t* lower, int width, std::uint8_t* upperLuma,
    std::uint8_t* lowerLuma, std::uint8_t* u, std::uint8_t* v, int blocks)
{
    int b = 0;
    for (; b + 8 <= blocks && 2 * b + 16 <= width; b += 8) {
        const int x = 2 * b;
        const Channels16 top = channels16(upper + std::size_t(x) * 4);
        const Channels16 bottom = channels16(lower + std::size_t(x) * 4);
        Values16 a = near16(top), c = near16(bottom);
        if (unsure16(a, c)) {
            a = exact16(top);
            c = exact16(bottom);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(upperLuma + x), _mm512_cvtepi32_epi8(_mm512_srli_epi32(a.y, 16)));
        if (lowerLuma)
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(lowerLuma + x), _mm512_cvtepi32_epi8(_mm512_srli_epi32(c.y, 16)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(u + b), blockMeans16(a.u, c.u));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(v + b), blockMeans16(a.v, c.v));
    }
    return 2 * b;
}

// ---- AVX-512 with VBMI: the same values, two steps per turn so that
// enough independent work is in flight to hide the chains' latency; steps
// with a value not sure are noted and done again exactly after each run (a
// branch on each step is mispredicted at every unsure step and throws away
// the work in flight); the bytes picked out with permutes.

#define OV_VBMI __attribute__((target("avx2,fma,avx512f,avx512bw,avx512vbmi")))

struct ByteOrder {
    __m512i luma, chroma;
};

// The luma byte is the third of each lane, taken from both rows at once;
// the chroma column sums (16-bit, so the low halves stay apart) of U and V
// are gathered into one vector of words.
struct ByteOrderTables {
    alignas(64) std::uint8_t luma[64];
    alignas(64) std::uint16_t chroma[32];
};

constexpr ByteOrderTables makeByteOrderTables()
{
    ByteOrderTables t {};
    for (int j = 0; j < 32; ++j) {
        t.luma[j] = static_cast<std::uint8_t>(j < 16 ? 4 * j + 2 : 64 + 4 * (j - 16) + 2);
        t.chroma[j] = static_cast<std::uint16_t>(j < 16 ? 2 * j + 1 : 32 + 2 * (j - 16) + 1);
    }
    return t;
}

constexpr ByteOrderTables kByteOrder = makeByteOrderTables();

OV_VBMI inline ByteOrder byteOrder()
{
    return {_mm512_load_si512(kByteOrder.luma), _mm512_load_si512(kByteOrder.chroma)};
}

OV_VBMI inline void storeStep(const Values16& top, const Values16& bottom, const ByteOrder& order,
    std::uint8_t* upperLuma, std::uint8_t* lowerLuma, std::uint8_t* u, std::uint8_t* v)
{
    const __m512i luma = _mm512_permutex2var_epi8(top.y, order.luma, bottom.y);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(upperLuma), _mm512_castsi512_si128(luma));
    if (lowerLuma)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lowerLuma), _mm512_extracti32x4_epi32(luma, 1));
    const __m512i columns
        = _mm512_permutex2var_epi16(_mm512_add_epi16(top.u, bottom.u), order.chroma, _mm512_add_epi16(top.v, bottom.v));
    // Pixel pairs added and halved twice: U of eight blocks, then V.
    const __m128i means = _mm512_cvtepi32_epi8(_mm512_srli_epi32(_mm512_madd_epi16(columns, _mm512_set1_epi16(1)), 2));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(u), means);
    // The high half moved down and stored as bytes: the row of V has no
    // alignment a store of a double could count on.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(v), _mm_unpackhi_epi64(means, means));
}

// Two steps side by side, 32 pixels of each row: a row's luma in one
// permute and one store, the 16 blocks' U and V each in one vector.
OV_VBMI inline void storeTwoSteps(const Values16& top0, const Values16& bottom0, const Values16& top1,
    const Values16& bottom1, const ByteOrder& order, std::uint8_t* upperLuma, std::uint8_t* lowerLuma, std::uint8_t* u,
    std::uint8_t* v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(upperLuma),
        _mm512_castsi512_si256(_mm512_permutex2var_epi8(top0.y, order.luma, top1.y)));
    if (lowerLuma)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(lowerLuma),
            _mm512_castsi512_si256(_mm512_permutex2var_epi8(bottom0.y, order.luma, bottom1.y)));
    const __m512i ones = _mm512_set1_epi16(1);
    const __m512i uSums = _mm512_madd_epi16(_mm512_permutex2var_epi16(_mm512_add_epi16(top0.u, bottom0.u), order.chroma,
                                                _mm512_add_epi16(top1.u, bottom1.u)),
        ones);
    const __m512i vSums = _mm512_madd_epi16(_mm512_permutex2var_epi16(_mm512_add_epi16(top0.v, bottom0.v), order.chroma,
                                                _mm512_add_epi16(top1.v, bottom1.v)),
        ones);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(u), _mm512_cvtepi32_epi8(_mm512_srli_epi32(uSums, 2)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(v), _mm512_cvtepi32_epi8(_mm512_srli_epi32(vSums, 2)));
}

OV_VBMI int pairWideVbmi(const std::uint8_t* upper, const std::uint8_t* lower, int width, std::uint8_t* upperLuma,
    std::uint8_t* lowerLuma, std::uint8_t* u, std::uint8_t* v, int blocks)
{
    const ByteOrder order = byteOrder();
    constexpr int kRun = 256;
    __mmask32 unsure[kRun];
    const int steps = std::min(blocks / 8, width / 16);
    for (int first = 0; first < steps; first += kRun) {
        const int last = std::min(steps, first + kRun);
        int s = first;
        for (; s + 2 <= last; s += 2) {
            const int x = 16 * s;
            const Values16 a0 = near16(channels16(upper + std::size_t(x) * 4));
            const Values16 a1 = near16(channels16(upper + std::size_t(x) * 4 + 64));
            const Values16 b0 = near16(channels16(lower + std::size_t(x) * 4));
            const Values16 b1 = near16(channels16(lower + std::size_t(x) * 4 + 64));
            unsure[s - first] = unsure16(a0, b0);
            unsure[s - first + 1] = unsure16(a1, b1);
            storeTwoSteps(
                a0, b0, a1, b1, order, upperLuma + x, lowerLuma ? lowerLuma + x : nullptr, u + 8 * s, v + 8 * s);
        }
        if (s < last) {
            const int x = 16 * s;
            const Values16 a0 = near16(channels16(upper + std::size_t(x) * 4));
            const Values16 b0 = near16(channels16(lower + std::size_t(x) * 4));
            unsure[s - first] = unsure16(a0, b0);
            storeStep(a0, b0, order, upperLuma + x, lowerLuma ? lowerLuma + x : nullptr, u + 8 * s, v + 8 * s);
        }
        for (s = first; s < last; ++s) {
            if (!unsure[s - first])
                continue;
            const int x = 16 * s;
            storeStep(exact16(channels16(upper + std::size_t(x) * 4)), exact16(channels16(lower + std::size_t(x) * 4)),
                order, upperLuma + x, lowerLuma ? lowerLuma + x : nullptr, u + 8 * s, v + 8 * s);
        }
    }
    return 16 * steps;
}

#undef OV_VBMI

#pragma GCC diagnostic pop
#undef OV_AVX512

} // namespace

int I420Converter::blocksInRow(int width, int height, int blockRow)
{
    const std::size_t chromaBytes = (std::size_t(width) * height) / 4;
    const std::size_t perRow = std::size_t(width + 1) / 2;
    const std::size_t before = perRow * blockRow;
    return before >= chromaBytes ? 0 : static_cast<int>(std::min(perRow, chromaBytes - before));
}

void I420Converter::convertPair(const std::uint8_t* upper, const std::uint8_t* lower, int width,
    std::uint8_t* upperLuma, std::uint8_t* lowerLuma, std::uint8_t* u, std::uint8_t* v, int blocks)
{
    int x = VectorUnits::vbmi() ? pairWideVbmi(upper, lower, width, upperLuma, lowerLuma, u, v, blocks)
        : VectorUnits::avx512() ? pairWide512(upper, lower, width, upperLuma, lowerLuma, u, v, blocks)
                                : 0;
    if (VectorUnits::avx2()) {
        const int done = x / 2;
        x += pairWide(upper + std::size_t(x) * 4, lower + std::size_t(x) * 4, width - x, upperLuma + x,
            lowerLuma ? lowerLuma + x : nullptr, u + done, v + done, blocks - done);
    }
    const int b = x / 2;
    x += pairNarrow(upper + std::size_t(x) * 4, lower + std::size_t(x) * 4, width - x, upperLuma + x,
        lowerLuma ? lowerLuma + x : nullptr, u + b, v + b, blocks - b);
    pairTail(upper, lower, width, upperLuma, lowerLuma, u, v, blocks, x);
}

void I420Converter::convert(
    const std::uint8_t* pixels, int width, int height, int stride, std::uint8_t* out, std::size_t outSize)
{
    convertRows(width, height, out, outSize, [&](int r) { return pixels + std::size_t(r) * stride; });
}
