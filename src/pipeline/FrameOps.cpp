#include "src/pipeline/FrameOps.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr std::uint32_t kAlpha = 0xFF000000u;
constexpr std::uint64_t kLaneMask = 0x00FF00FF00FF00FFull;
constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;

// Four bytes of a pixel in four 16-bit lanes, so that one multiply weighs
// all channels at once without carrying into the next lane.
inline std::uint64_t spread(std::uint32_t p)
{
    const std::uint64_t v = p;
    return (v & 0xFFu) | ((v & 0xFF00u) << 8) | ((v & 0xFF0000u) << 16) | ((v & 0xFF000000u) << 24);
}

inline std::uint32_t pack(std::uint64_t v)
{
    return static_cast<std::uint32_t>(
        (v & 0xFFu) | ((v >> 8) & 0xFF00u) | ((v >> 16) & 0xFF0000u) | ((v >> 24) & 0xFF000000u));
}

// (a * 256 + (b - a) * w) >> 8 per lane; a * (256 - w) + b * w never leaves
// 0..65280, so the lanes stay apart.
inline std::uint64_t mix(std::uint64_t a, std::uint64_t b, std::uint32_t w)
{
    return ((a * (256u - w) + b * w) >> 8) & kLaneMask;
}

inline std::uint32_t load(const std::uint8_t* row, int x)
{
    std::uint32_t p;
    std::memcpy(&p, row + std::size_t(x) * 4, 4);
    return p;
}

inline void store(std::uint8_t* row, int x, std::uint32_t p)
{
    std::memcpy(row + std::size_t(x) * 4, &p, 4);
}

struct Tap {
    int near;
    int far;
    std::uint32_t nearOutside; // alpha forced opaque when the neighbour lies outside
    std::uint32_t farOutside;
    std::uint32_t weight;
};

// Where destination column or row i samples its source.
inline Tap tapFor(std::int64_t i, std::int64_t step, std::int64_t offset, int sourceSize)
{
    const std::int64_t s = i * step + offset;
    const std::int64_t p0 = s >> 16;
    const std::int64_t p1 = p0 + 1;
    Tap t;
    t.weight = static_cast<std::uint32_t>((s >> 8) & 255);
    t.nearOutside = (p0 < 0 || p0 >= sourceSize) ? kAlpha : 0;
    t.farOutside = (p1 < 0 || p1 >= sourceSize) ? kAlpha : 0;
    t.near = static_cast<int>(std::clamp<std::int64_t>(p0, 0, sourceSize - 1));
    t.far = static_cast<int>(std::clamp<std::int64_t>(p1, 0, sourceSize - 1));
    return t;
}

PictureView viewOver(std::uint8_t* buffer, int width, int height)
{
    return PictureView {buffer, width, height, width * 4};
}

bool fitsBuffer(int width, int height)
{
    return width > 0 && height > 0 && std::size_t(width) * std::size_t(height) * 4 <= FrameOps::kScalerBufferBytes;
}

} // namespace

namespace {

// One destination pixel by the rule above, with edge clamping.
inline std::uint32_t samplePixel(const std::uint8_t* row0, const std::uint8_t* row1, const Tap& r, const Tap& c)
{
    const std::uint64_t p00 = spread(load(row0, c.near) | r.nearOutside | c.nearOutside);
    const std::uint64_t p01 = spread(load(row0, c.far) | r.nearOutside | c.farOutside);
    const std::uint64_t p10 = spread(load(row1, c.near) | r.farOutside | c.nearOutside);
    const std::uint64_t p11 = spread(load(row1, c.far) | r.farOutside | c.farOutside);
    return pack(mix(mix(p00, p01, c.weight), mix(p10, p11, c.weight), r.weight));
}

#if defined(__SSE2__)
// The same arithmetic for a pixel whose four neighbours all lie inside: the
// two neighbours of a row are adjacent in memory, so one 64-bit load brings
// both, and each 16-bit lane weighs one byte.
inline std::uint32_t sampleInside(
    const std::uint8_t* row0, const std::uint8_t* row1, int x0, __m128i columnWeights, __m128i rowWeights)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i top2 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row0 + x0 * 4)), zero);
    const __m128i bottom2 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row1 + x0 * 4)), zero);
    __m128i top = _mm_mullo_epi16(top2, columnWeights);
    __m128i bottom = _mm_mullo_epi16(bottom2, columnWeights);
    top = _mm_srli_epi16(_mm_add_epi16(top, _mm_srli_si128(top, 8)), 8);
    bottom = _mm_srli_epi16(_mm_add_epi16(bottom, _mm_srli_si128(bottom, 8)), 8);
    __m128i both = _mm_mullo_epi16(_mm_unpacklo_epi64(top, bottom), rowWeights);
    both = _mm_srli_epi16(_mm_add_epi16(both, _mm_srli_si128(both, 8)), 8);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(both, zero)));
}

inline __m128i pairWeights(std::uint32_t w)
{
    const short a = static_cast<short>(256 - w), b = static_cast<short>(w);
    return _mm_set_epi16(b, b, b, b, a, a, a, a);
}
#endif

} // namespace

namespace {

struct ScaleJob {
    PictureView src, dst;
    std::int64_t yr, ey;
    const Tap* columns;
    int firstInside, endInside;
};

// The row loop comes in a VEX-encoded copy too: on processors with wide
// vector registers, legacy-encoded vector code that runs after a library
// left their upper halves in use pays a penalty on every instruction. The
// copy is chosen by a plain test rather than by the loader (an indirect
// function), whose resolver runs before a sanitizer's run-time is ready.
__attribute__((always_inline)) inline void scaleRowsBody(const ScaleJob& job)
{
    const Tap* const columns = job.columns;
    const int dw = job.dst.width;
#if defined(__SSE2__)
    thread_local std::vector<std::uint64_t> weightTable;
    if (weightTable.size() < std::size_t(dw) * 2)
        weightTable.resize(std::max<std::size_t>(dw, FrameOps::kMaxScalerWidth) * 2);
    std::uint64_t* const weights = weightTable.data();
    for (int x = job.firstInside; x < job.endInside; ++x)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(weights + 2 * x), pairWeights(columns[x].weight));
#endif
    for (int y = 0; y < job.dst.height; ++y) {
        const Tap r = tapFor(y, job.yr, job.ey, job.src.height);
        const std::uint8_t* row0 = job.src.row(r.near);
        const std::uint8_t* row1 = job.src.row(r.far);
        std::uint8_t* out = job.dst.row(y);
        int x = 0;
#if defined(__SSE2__)
        if (!r.nearOutside && !r.farOutside) {
            for (; x < job.firstInside; ++x)
                store(out, x, samplePixel(row0, row1, r, columns[x]));
            const __m128i rowWeights = pairWeights(r.weight);
            for (; x < job.endInside; ++x) {
                const __m128i columnWeights = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + 2 * x));
                store(out, x, sampleInside(row0, row1, columns[x].near, columnWeights, rowWeights));
            }
        }
#endif
        for (; x < dw; ++x)
            store(out, x, samplePixel(row0, row1, r, columns[x]));
    }
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void scaleRowsVex(const ScaleJob& job)
{
    scaleRowsBody(job);
}
#endif

void scaleRows(const ScaleJob& job)
{
#if defined(__x86_64__)
    static const bool vex = __builtin_cpu_supports("avx2");
    if (vex) {
        scaleRowsVex(job);
        return;
    }
#endif
    scaleRowsBody(job);
}

#if defined(__x86_64__)
// The near and far neighbours of four destination pixels, 8 bytes each.
__attribute__((target("avx2"))) inline __m256i neighbourPairs(const std::uint8_t* row, const Tap* c)
{
    const __m128i low
        = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + std::size_t(c[0].near) * 4)),
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + std::size_t(c[1].near) * 4)));
    const __m128i high
        = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + std::size_t(c[2].near) * 4)),
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + std::size_t(c[3].near) * 4)));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// Four destination pixels at a time in 256-bit registers, with exactly the
// arithmetic of the one-pixel loop. Each register holds, per 128-bit lane,
// the near neighbours of two pixels and then their far neighbours; unpacking
// against zero gives one 16-bit lane per byte. When the eight neighbours of
// a group lie within eight adjacent source pixels (any shrink up to about
// half), one load and one lane permutation bring them; otherwise four 64-bit
// loads of adjacent pairs and a byte shuffle do.
__attribute__((target("avx2"))) void scaleRowsWide(const ScaleJob& job)
{
    const Tap* const columns = job.columns;
    const int dw = job.dst.width;
    const int first = job.firstInside;
    const int groups = std::max(0, (job.endInside - first) / 4);
    // Per destination pixel, its near and far weights repeated in four 16-bit
    // lanes; per group, where its window starts (-1: none) and the eight
    // lanes it picks. Grown once per thread.
    thread_local std::vector<std::uint64_t> nearTable, farTable;
    thread_local std::vector<std::int32_t> windowStarts, windowPicks;
    if (nearTable.size() < std::size_t(dw)) {
        nearTable.resize(std::max<std::size_t>(dw, FrameOps::kMaxScalerWidth));
        farTable.resize(nearTable.size());
        windowStarts.resize(nearTable.size() / 4 + 1);
        windowPicks.resize(windowStarts.size() * 8);
    }
    // Plain pointers: the stores to the destination could alias the tables'
    // own bookkeeping, which would be fetched again on every group.
    std::uint64_t* const nearWeights = nearTable.data();
    std::uint64_t* const farWeights = farTable.data();
    std::int32_t* const starts = windowStarts.data();
    std::int32_t* const lanePicks = windowPicks.data();
    for (int x = first; x < job.endInside; ++x) {
        nearWeights[x] = (256u - columns[x].weight) * 0x0001000100010001ull;
        farWeights[x] = columns[x].weight * 0x0001000100010001ull;
    }
    for (int g = 0; g < groups; ++g) {
        const Tap* c = columns + first + 4 * g;
        const int start = c[0].near;
        const bool fits = c[3].near + 1 - start < 8 && start + 8 <= job.src.width;
        starts[g] = fits ? start : -1;
        const int picks[8]
            = {c[0].near, c[1].near, c[0].near + 1, c[1].near + 1, c[2].near, c[3].near, c[2].near + 1, c[3].near + 1};
        for (int i = 0; i < 8; ++i)
            lanePicks[std::size_t(g) * 8 + i] = picks[i] - start;
    }
    const __m256i zero = _mm256_setzero_si256();
    const __m256i nearFirst = _mm256_setr_epi8(
        0, 1, 2, 3, 8, 9, 10, 11, 4, 5, 6, 7, 12, 13, 14, 15, 0, 1, 2, 3, 8, 9, 10, 11, 4, 5, 6, 7, 12, 13, 14, 15);
    for (int y = 0; y < job.dst.height; ++y) {
        const Tap r = tapFor(y, job.yr, job.ey, job.src.height);
        const std::uint8_t* row0 = job.src.row(r.near);
        const std::uint8_t* row1 = job.src.row(r.far);
        std::uint8_t* out = job.dst.row(y);
        int x = 0;
        if (!r.nearOutside && !r.farOutside) {
            for (; x < first; ++x)
                store(out, x, samplePixel(row0, row1, r, columns[x]));
            const __m256i rowNear = _mm256_set1_epi16(static_cast<short>(256 - r.weight));
            const __m256i rowFar = _mm256_set1_epi16(static_cast<short>(r.weight));
            for (int g = 0; g < groups; ++g, x += 4) {
                __m256i t, b;
                const int start = starts[g];
                if (start >= 0) {
                    const __m256i picks
                        = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanePicks + std::size_t(g) * 8));
                    t = _mm256_permutevar8x32_epi32(
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row0 + std::size_t(start) * 4)), picks);
                    b = _mm256_permutevar8x32_epi32(
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row1 + std::size_t(start) * 4)), picks);
                } else {
                    t = _mm256_shuffle_epi8(neighbourPairs(row0, columns + x), nearFirst);
                    b = _mm256_shuffle_epi8(neighbourPairs(row1, columns + x), nearFirst);
                }
                const __m256i wNear = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(nearWeights + x));
                const __m256i wFar = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(farWeights + x));
                const __m256i top
                    = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(t, zero), wNear),
                                            _mm256_mullo_epi16(_mm256_unpackhi_epi8(t, zero), wFar)),
                        8);
                const __m256i bottom
                    = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(b, zero), wNear),
                                            _mm256_mullo_epi16(_mm256_unpackhi_epi8(b, zero), wFar)),
                        8);
                const __m256i mixed = _mm256_srli_epi16(
                    _mm256_add_epi16(_mm256_mullo_epi16(top, rowNear), _mm256_mullo_epi16(bottom, rowFar)), 8);
                // Lane 0 holds pixels 0 and 1, lane 1 pixels 2 and 3.
                const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(mixed, mixed), 0x08);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + std::size_t(x) * 4), _mm256_castsi256_si128(packed));
            }
        }
        for (; x < dw; ++x)
            store(out, x, samplePixel(row0, row1, r, columns[x]));
    }
}

// GCC 12's 512-bit intrinsics start some results from a deliberately
// undefined register, which its own flow analysis then reports.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// Eight destination pixels at a time in 512-bit registers, the same
// arithmetic and the same lane layout per 128-bit lane. A group's sixteen
// neighbours come from one 16-pixel window, or from two adjacent windows
// (shrinks up to about a quarter), or else from eight gathered pairs.
__attribute__((target("avx512f,avx512bw"))) void scaleRowsWidest(const ScaleJob& job)
{
    const Tap* const columns = job.columns;
    const int dw = job.dst.width;
    const int first = job.firstInside;
    const int groups = std::max(0, (job.endInside - first) / 8);
    enum : std::int32_t { kGather = 0, kOneWindow = 1, kTwoWindows = 2 };
    thread_local std::vector<std::uint64_t> nearTable, farTable;
    thread_local std::vector<std::int32_t> nearTaps, windowStarts, windowKinds, windowPicks;
    if (nearTable.size() < std::size_t(dw)) {
        nearTable.resize(std::max<std::size_t>(dw, FrameOps::kMaxScalerWidth));
        farTable.resize(nearTable.size());
        nearTaps.resize(nearTable.size());
        windowStarts.resize(nearTable.size() / 8 + 1);
        windowKinds.resize(windowStarts.size());
        windowPicks.resize(windowStarts.size() * 16);
    }
    std::uint64_t* const nearWeights = nearTable.data();
    std::uint64_t* const farWeights = farTable.data();
    std::int32_t* const nears = nearTaps.data();
    std::int32_t* const starts = windowStarts.data();
    std::int32_t* const kinds = windowKinds.data();
    std::int32_t* const lanePicks = windowPicks.data();
    for (int x = first; x < job.endInside; ++x) {
        nearWeights[x] = (256u - columns[x].weight) * 0x0001000100010001ull;
        farWeights[x] = columns[x].weight * 0x0001000100010001ull;
        nears[x] = columns[x].near;
    }
    for (int g = 0; g < groups; ++g) {
        const Tap* c = columns + first + 8 * g;
        const int start = c[0].near;
        const int span = c[7].near + 2 - start;
        kinds[g] = span <= 16 && start + 16 <= job.src.width ? kOneWindow
            : span <= 32 && start + 32 <= job.src.width      ? kTwoWindows
                                                             : kGather;
        starts[g] = start;
        for (int k = 0; k < 4; ++k) {
            std::int32_t* picks = lanePicks + std::size_t(g) * 16 + k * 4;
            picks[0] = c[2 * k].near - start;
            picks[1] = c[2 * k + 1].near - start;
            picks[2] = c[2 * k].near + 1 - start;
            picks[3] = c[2 * k + 1].near + 1 - start;
        }
    }
    const __m512i zero = _mm512_setzero_si512();
    const __m512i nearFirst
        = _mm512_broadcast_i32x4(_mm_setr_epi8(0, 1, 2, 3, 8, 9, 10, 11, 4, 5, 6, 7, 12, 13, 14, 15));
    const __m512i lowHalves = _mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7);
    for (int y = 0; y < job.dst.height; ++y) {
        const Tap r = tapFor(y, job.yr, job.ey, job.src.height);
        const std::uint8_t* row0 = job.src.row(r.near);
        const std::uint8_t* row1 = job.src.row(r.far);
        std::uint8_t* out = job.dst.row(y);
        int x = 0;
        if (!r.nearOutside && !r.farOutside) {
            for (; x < first; ++x)
                store(out, x, samplePixel(row0, row1, r, columns[x]));
            const __m512i rowNear = _mm512_set1_epi16(static_cast<short>(256 - r.weight));
            const __m512i rowFar = _mm512_set1_epi16(static_cast<short>(r.weight));
            for (int g = 0; g < groups; ++g, x += 8) {
                __m512i t, b;
                const std::uint8_t* at0 = row0 + std::size_t(starts[g]) * 4;
                const std::uint8_t* at1 = row1 + std::size_t(starts[g]) * 4;
                const __m512i picks = _mm512_loadu_si512(lanePicks + std::size_t(g) * 16);
                if (kinds[g] == kOneWindow) {
                    t = _mm512_permutexvar_epi32(picks, _mm512_loadu_si512(at0));
                    b = _mm512_permutexvar_epi32(picks, _mm512_loadu_si512(at1));
                } else if (kinds[g] == kTwoWindows) {
                    t = _mm512_permutex2var_epi32(_mm512_loadu_si512(at0), picks, _mm512_loadu_si512(at0 + 64));
                    b = _mm512_permutex2var_epi32(_mm512_loadu_si512(at1), picks, _mm512_loadu_si512(at1 + 64));
                } else {
                    const __m256i index = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(nears + x));
                    t = _mm512_shuffle_epi8(_mm512_i32gather_epi64(index, row0, 4), nearFirst);
                    b = _mm512_shuffle_epi8(_mm512_i32gather_epi64(index, row1, 4), nearFirst);
                }
                const __m512i wNear = _mm512_loadu_si512(nearWeights + x);
                const __m512i wFar = _mm512_loadu_si512(farWeights + x);
                const __m512i top
                    = _mm512_srli_epi16(_mm512_add_epi16(_mm512_mullo_epi16(_mm512_unpacklo_epi8(t, zero), wNear),
                                            _mm512_mullo_epi16(_mm512_unpackhi_epi8(t, zero), wFar)),
                        8);
                const __m512i bottom
                    = _mm512_srli_epi16(_mm512_add_epi16(_mm512_mullo_epi16(_mm512_unpacklo_epi8(b, zero), wNear),
                                            _mm512_mullo_epi16(_mm512_unpackhi_epi8(b, zero), wFar)),
                        8);
                const __m512i mixed = _mm512_srli_epi16(
                    _mm512_add_epi16(_mm512_mullo_epi16(top, rowNear), _mm512_mullo_epi16(bottom, rowFar)), 8);
                // Lane k holds pixels 2k and 2k + 1 in its low half.
                const __m512i packed = _mm512_permutexvar_epi64(lowHalves, _mm512_packus_epi16(mixed, mixed));
                _mm256_storeu_si256(
                    reinterpret_cast<__m256i*>(out + std::size_t(x) * 4), _mm512_castsi512_si256(packed));
            }
        }
        for (; x < dw; ++x)
            store(out, x, samplePixel(row0, row1, r, columns[x]));
    }
}
// A copy of the source's rows back to back and its scale to half its width
// and height in one pass (the 640 x 360 preview of a 1280 x 720 frame): each
// 64-byte load of a source row is stored to the copy and weighs the eight
// destination pixels whose neighbours it holds. The source is read once for
// both, and the arithmetic runs while the copy waits for memory, so it is
// kept short: each lane's four source pixels are the near and far
// neighbours of two destination pixels, which one byte shuffle interleaves
// channel by channel (near blue, far blue, near green, ...), and one
// multiply-add of byte pairs then weighs a channel's two neighbours. A weight
// pair (256 - w, w) does not fit signed bytes, so it is split in two that
// do: (p, q) = ((256 - w) / 2, w / 2), at most (127, 127) here (w is near
// 128), whose sums cannot saturate and are doubled, and the remainders
// (256 - w - 2p, w - 2q), 0 or 1. The sums are those of the loops above, so
// are the pixels.
__attribute__((target("avx512f,avx512bw"))) void copyAndHalveWidest(
    const PictureView& src, std::uint8_t* copy, const PictureView& dst)
{
    const int dw = dst.width, dh = dst.height;
    const int groups = dw / 8;
    const std::size_t rowBytes = std::size_t(src.width) * 4;
    const std::int64_t xr = (std::int64_t(src.width) * 65536) / dw + 1;
    const std::int64_t yr = (std::int64_t(src.height) * 65536) / dh + 1;
    const std::int64_t ex = (xr >> 1) - 32768;
    const std::int64_t ey = (yr >> 1) - 32768;
    thread_local std::vector<std::uint64_t> halfTable, restTable;
    if (halfTable.size() < std::size_t(dw)) {
        halfTable.resize(std::max<std::size_t>(dw, FrameOps::kMaxScalerWidth));
        restTable.resize(halfTable.size());
    }
    std::uint64_t* const halves = halfTable.data();
    std::uint64_t* const rests = restTable.data();
    // Destination pixel x weighs source pixels 2x and 2x + 1.
    for (int x = 0; x < dw; ++x) {
        const std::uint32_t w = tapFor(x, xr, ex, src.width).weight;
        const std::uint32_t p = std::min<std::uint32_t>((256 - w) / 2, 127), q = w / 2;
        halves[x] = (p | q << 8) * 0x0001000100010001ull;
        rests[x] = ((256 - w - 2 * p) | (w - 2 * q) << 8) * 0x0001000100010001ull;
    }
    const __m512i pairChannels
        = _mm512_broadcast_i32x4(_mm_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15));
    // The copy's rows start `lead` bytes before a 64-byte line (the shared
    // area's pixels lie 48 bytes into a line): each line but a row's first
    // and last is written whole, from two loads put together, rather than
    // as halves of two lines. The first and last are written with bytes of
    // their neighbours, which are written again the same.
    const unsigned misalignment = unsigned(reinterpret_cast<std::uintptr_t>(copy) % 64);
    const unsigned lead = misalignment % 4 == 0 ? (64 - misalignment) % 64 : 0;
    // Dwords lead / 4 to lead / 4 + 15 of two loads put together.
    const __m512i joined = _mm512_add_epi32(
        _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15), _mm512_set1_epi32(int(lead / 4)));
    for (int y = 0; y < dh; ++y) {
        // Rows 2y and 2y + 1.
        const std::uint32_t rowWeight = tapFor(y, yr, ey, src.height).weight;
        const std::uint8_t* row0 = src.row(2 * y);
        const std::uint8_t* row1 = src.row(2 * y + 1);
        std::uint8_t* copy0 = copy + std::size_t(2 * y) * rowBytes;
        std::uint8_t* copy1 = copy0 + rowBytes;
        std::uint8_t* out = dst.row(y);
        const __m512i rowNear = _mm512_set1_epi16(static_cast<short>(256 - rowWeight));
        const __m512i rowFar = _mm512_set1_epi16(static_cast<short>(rowWeight));
        __m512i upperBefore = _mm512_setzero_si512(), lowerBefore = _mm512_setzero_si512();
        for (int g = 0; g < groups; ++g) {
            const __m512i upper = _mm512_loadu_si512(row0 + std::size_t(g) * 64);
            const __m512i lower = _mm512_loadu_si512(row1 + std::size_t(g) * 64);
            if (g == 0 || lead == 0) {
                _mm512_storeu_si512(copy0 + std::size_t(g) * 64, upper);
                _mm512_storeu_si512(copy1 + std::size_t(g) * 64, lower);
            } else {
                // The line from byte lead + 64 (g - 1): the end of the last
                // load and the start of this one.
                _mm512_store_si512(
                    copy0 + lead + std::size_t(g - 1) * 64, _mm512_permutex2var_epi32(upperBefore, joined, upper));
                _mm512_store_si512(
                    copy1 + lead + std::size_t(g - 1) * 64, _mm512_permutex2var_epi32(lowerBefore, joined, lower));
            }
            upperBefore = upper;
            lowerBefore = lower;
            const __m512i t = _mm512_shuffle_epi8(upper, pairChannels);
            const __m512i b = _mm512_shuffle_epi8(lower, pairChannels);
            const int x = 8 * g;
            const __m512i half = _mm512_loadu_si512(halves + x);
            const __m512i rest = _mm512_loadu_si512(rests + x);
            // Sums up to 65280: exact in unsigned 16-bit lanes.
            const __m512i topHalf = _mm512_maddubs_epi16(t, half);
            const __m512i top = _mm512_srli_epi16(
                _mm512_add_epi16(_mm512_add_epi16(topHalf, topHalf), _mm512_maddubs_epi16(t, rest)), 8);
            const __m512i bottomHalf = _mm512_maddubs_epi16(b, half);
            const __m512i bottom = _mm512_srli_epi16(
                _mm512_add_epi16(_mm512_add_epi16(bottomHalf, bottomHalf), _mm512_maddubs_epi16(b, rest)), 8);
            const __m512i mixed = _mm512_srli_epi16(
                _mm512_add_epi16(_mm512_mullo_epi16(top, rowNear), _mm512_mullo_epi16(bottom, rowFar)), 8);
            // Lane k holds destination pixels 2k and 2k + 1 as words below 256.
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + std::size_t(x) * 4), _mm512_cvtepi16_epi8(mixed));
        }
        if (lead != 0 && groups > 1) {
            // The row's last bytes after its last whole line (with bytes
            // already there again).
            _mm512_storeu_si512(copy0 + std::size_t(groups - 1) * 64, upperBefore);
            _mm512_storeu_si512(copy1 + std::size_t(groups - 1) * 64, lowerBefore);
        }
    }
}
#pragma GCC diagnostic pop
#endif

} // namespace

namespace {
std::atomic<int> vectorLimit {512};
} // namespace

void FrameOps::limitVectorBits(int bits)
{
    vectorLimit.store(bits, std::memory_order_relaxed);
}

void FrameOps::scale(const PictureView& src, const PictureView& dst)
{
    const int sw = src.width, sh = src.height, dw = dst.width, dh = dst.height;
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || !src.pixels || !dst.pixels)
        return;
    const std::int64_t xr = (std::int64_t(sw) * 65536) / dw + 1;
    const std::int64_t yr = (std::int64_t(sh) * 65536) / dh + 1;
    const std::int64_t ex = (xr >> 1) - 32768;
    const std::int64_t ey = (yr >> 1) - 32768;

    // A table per thread, grown once: the fits must not allocate per frame.
    thread_local std::vector<Tap> columnTable;
    if (columnTable.size() < std::size_t(dw))
        columnTable.resize(std::max<std::size_t>(dw, kMaxScalerWidth));
    Tap* const columns = columnTable.data();
    int firstInside = dw, endInside = dw;
    for (int x = 0; x < dw; ++x) {
        columns[x] = tapFor(x, xr, ex, sw);
        const bool inside = !columns[x].nearOutside && !columns[x].farOutside;
        if (inside && firstInside == dw)
            firstInside = x;
        if (inside)
            endInside = x + 1;
    }
    const ScaleJob job {src, dst, yr, ey, columns, firstInside, endInside};
#if defined(__x86_64__)
    static const bool widest = __builtin_cpu_supports("avx512bw");
    static const bool wide = __builtin_cpu_supports("avx2");
    const int limit = vectorLimit.load(std::memory_order_relaxed);
    if (widest && limit >= 512) {
        scaleRowsWidest(job);
        return;
    }
    if (wide && limit >= 256) {
        scaleRowsWide(job);
        return;
    }
#endif
    scaleRows(job);
}

void FrameOps::fillOpaqueBlack(const PictureView& dst)
{
    if (dst.width <= 0 || dst.height <= 0)
        return;
    // One row pixel by pixel, the others copied from it.
    const std::size_t rowBytes = std::size_t(dst.width) * 4;
    std::uint8_t* const first = dst.row(0);
    for (int x = 0; x < dst.width; ++x)
        store(first, x, kOpaqueBlack);
    for (int y = 1; y < dst.height; ++y)
        std::memcpy(dst.row(y), first, rowBytes);
}

void FrameOps::centredRowCopy(const PictureView& src, const PictureView& dst)
{
    const int n = src.height, m = dst.height;
    const int d = n - m;
    const int first = d / 2;
    const int end = n - d / 2 - (d % 2 != 0 ? 1 : 0);
    const std::size_t bytes = std::size_t(std::min(src.width, dst.width)) * 4;
    for (int y = first, out = 0; y < end && out < m; ++y, ++out)
        std::memcpy(dst.row(out), src.row(y), bytes);
}

void FrameOps::centredColumnCopy(const PictureView& src, const PictureView& dst)
{
    const int start = (src.width - dst.width) / 2;
    const std::size_t bytes = std::size_t(dst.width) * 4;
    const int rows = std::min(src.height, dst.height);
    for (int y = 0; y < rows; ++y)
        std::memcpy(dst.row(y), src.row(y) + std::size_t(start) * 4, bytes);
}

void FrameOps::centredRowPaste(const PictureView& band, const PictureView& dst)
{
    const int e = (dst.height - band.height) / 2;
    const std::size_t bytes = std::size_t(std::min(band.width, dst.width)) * 4;
    for (int y = 0; y < band.height; ++y)
        std::memcpy(dst.row(e + y), band.row(y), bytes);
}

void FrameOps::centredColumnPaste(const PictureView& src, const PictureView& dst)
{
    const int start = (dst.width - src.width) / 2;
    const std::size_t bytes = std::size_t(src.width) * 4;
    const int rows = std::min(src.height, dst.height);
    for (int y = 0; y < rows; ++y)
        std::memcpy(dst.row(y) + std::size_t(start) * 4, src.row(y), bytes);
}

FitArea FrameOps::letterboxArea(int srcWidth, int srcHeight, int targetWidth, int targetHeight)
{
    if (srcWidth <= 0 || srcHeight <= 0)
        return {0, 0, targetWidth, targetHeight};
    const double sourceRatio = double(srcWidth) / srcHeight;
    const double targetRatio = double(targetWidth) / targetHeight;
    if (sourceRatio == targetRatio)
        return {0, 0, targetWidth, targetHeight};
    if (sourceRatio < targetRatio) {
        const int b = static_cast<int>(double(targetHeight) * srcWidth / srcHeight);
        return {(targetWidth - b) / 2, 0, b, targetHeight};
    }
    const int b = static_cast<int>(double(srcHeight) * targetWidth / srcWidth);
    return {0, (targetHeight - b) / 2, targetWidth, b};
}

void FrameOps::letterboxInto(const PictureView& source, const PictureView& target)
{
    scale(source, letterboxBars(source, target, true));
}

PictureView FrameOps::letterboxBars(const PictureView& source, const PictureView& target, bool paint)
{
    if (source.isNull() || target.isNull())
        return {};
    const int targetWidth = target.width, targetHeight = target.height;
    const FitArea area = letterboxArea(source.width, source.height, targetWidth, targetHeight);
    if (area.width == targetWidth && area.height == targetHeight)
        return target;
    // Only the bars are painted black, and the scaled picture is written
    // straight into its place between them: the same pixels as scaling into
    // an intermediate and pasting, without the extra copy.
    if (area.width < targetWidth) {
        const int b = area.width;
        const int start = area.x;
        if (paint) {
            fillOpaqueBlack(PictureView {target.pixels, start, targetHeight, target.stride});
            fillOpaqueBlack(PictureView {
                target.pixels + std::size_t(start + b) * 4, targetWidth - start - b, targetHeight, target.stride});
        }
        return PictureView {target.pixels + std::size_t(start) * 4, b, targetHeight, target.stride};
    }
    const int b = area.height;
    const int start = area.y;
    if (paint) {
        fillOpaqueBlack(PictureView {target.pixels, targetWidth, start, target.stride});
        fillOpaqueBlack(PictureView {target.row(start + b), targetWidth, targetHeight - start - b, target.stride});
    }
    return PictureView {target.row(start), targetWidth, b, target.stride};
}

bool FrameOps::copyAndLetterboxShareARead(
    int srcWidth, int srcHeight, std::size_t copyBytes, int targetWidth, int targetHeight)
{
#if defined(__x86_64__)
    static const bool widest = __builtin_cpu_supports("avx512bw");
    if (!widest || vectorLimit.load(std::memory_order_relaxed) < 512 || srcWidth <= 0 || srcHeight <= 0
        || targetWidth <= 0 || targetHeight <= 0)
        return false;
    const FitArea picture = letterboxArea(srcWidth, srcHeight, targetWidth, targetHeight);
    return srcWidth == 2 * picture.width && srcHeight == 2 * picture.height && picture.width % 8 == 0
        && picture.width < 32768 && picture.height < 32768 && copyBytes == std::size_t(srcWidth) * 4 * srcHeight;
#else
    (void)srcWidth, (void)srcHeight, (void)copyBytes, (void)targetWidth, (void)targetHeight;
    return false;
#endif
}

void FrameOps::copyAndLetterbox(
    const PictureView& source, std::uint8_t* copy, std::size_t copyBytes, const PictureView& target, bool paintBars)
{
    const PictureView picture = letterboxBars(source, target, paintBars);
    if (source.isNull())
        return;
#if defined(__x86_64__)
    if (!picture.isNull()
        && copyAndLetterboxShareARead(source.width, source.height, copyBytes, target.width, target.height)) {
        copyAndHalveWidest(source, copy, picture);
        return;
    }
#endif
    const std::size_t rowBytes = std::size_t(source.width) * 4;
    for (std::size_t done = 0, y = 0; done < copyBytes && int(y) < source.height; done += rowBytes, ++y)
        std::memcpy(copy + done, source.row(int(y)), std::min(rowBytes, copyBytes - done));
    scale(source, picture);
}

PictureView FrameOps::letterboxFit(const std::uint8_t* src, int srcWidth, int srcHeight, int srcStride, int targetWidth,
    int targetHeight, const ScalerBufferPair& buffers)
{
    if (srcWidth <= 0 || srcHeight <= 0 || !fitsBuffer(targetWidth, targetHeight))
        return {};
    const PictureView source {const_cast<std::uint8_t*>(src), srcWidth, srcHeight, srcStride};
    const bool sameShape = double(srcWidth) / srcHeight == double(targetWidth) / targetHeight;
    const PictureView result = viewOver(sameShape ? buffers.first : buffers.second, targetWidth, targetHeight);
    letterboxInto(source, result);
    return result;
}

PictureView FrameOps::coverFit(const std::uint8_t* src, int srcWidth, int srcHeight, int srcStride, int targetWidth,
    int targetHeight, const ScalerBufferPair& buffers)
{
    if (srcWidth <= 0 || srcHeight <= 0 || !fitsBuffer(targetWidth, targetHeight))
        return {};
    const PictureView source {const_cast<std::uint8_t*>(src), srcWidth, srcHeight, srcStride};
    const double sourceRatio = double(srcWidth) / srcHeight;
    const double targetRatio = double(targetWidth) / targetHeight;
    const PictureView result = viewOver(buffers.second, targetWidth, targetHeight);
    if (sourceRatio == targetRatio) {
        scale(source, result);
        return result;
    }
    if (sourceRatio < targetRatio) {
        const int b = static_cast<int>(double(targetWidth) * srcHeight / srcWidth);
        if (!fitsBuffer(targetWidth, b)) {
            // An extreme shape would overrun the intermediate: scale only the
            // middle rows that the cut keeps.
            const int keep = std::max(1, static_cast<int>(double(srcWidth) * targetHeight / targetWidth));
            const PictureView middle {source.row((srcHeight - keep) / 2), srcWidth, keep, srcStride};
            scale(middle, result);
            return result;
        }
        const PictureView scaled = viewOver(buffers.first, targetWidth, b);
        scale(source, scaled);
        centredRowCopy(scaled, result);
    } else {
        const int b = static_cast<int>(double(srcWidth) * targetHeight / srcHeight);
        if (!fitsBuffer(b, targetHeight)) {
            const int keep = std::max(1, static_cast<int>(double(srcHeight) * targetWidth / targetHeight));
            const PictureView middle {
                source.pixels + std::size_t((srcWidth - keep) / 2) * 4, keep, srcHeight, srcStride};
            scale(middle, result);
            return result;
        }
        const PictureView scaled = viewOver(buffers.first, b, targetHeight);
        scale(source, scaled);
        centredColumnCopy(scaled, result);
    }
    return result;
}

void FrameOps::horizontalWarp(const PictureView& picture, float k)
{
    const int w = picture.width, h = picture.height;
    if (picture.isNull())
        return;
    const std::size_t rowBytes = std::size_t(w) * 4;
    std::vector<std::uint8_t> copy(rowBytes * h);
    for (int y = 0; y < h; ++y)
        std::memcpy(copy.data() + rowBytes * y, picture.row(y), rowBytes);
    const PictureView source {copy.data(), w, h, int(rowBytes)};

    const float half = float(w) * 0.5f;
    const int centre = w / 2;
    // A picture one pixel wide or high has no second column or row to blend
    // with: the sample stays on the last one instead of reading outside.
    const float maxX = float(std::max(w - 2, 0));
    const float maxY = float(std::max(h - 2, 0));
    for (int i = 0; i < h; ++i) {
        std::uint8_t* out = picture.row(i);
        for (int j = 0; j < w; ++j) {
            const int f = j - centre;
            const float r = float(std::abs(f));
            const float theta = f < 0 ? 3.1415925f : 0.0f;
            const float a = r / half * 1.5707963f;
            const float m = std::sin(a) * half;
            const float r2 = r + (m - r) * k;
            float x = std::cos(theta) * r2 + float(centre);
            float y = float(i);
            if (x < 0)
                x = 0;
            if (x >= float(w - 1))
                x = maxX;
            if (y < 0)
                y = 0;
            if (y >= float(h - 1))
                y = maxY;
            const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
            const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
            const float fx = x - float(x0), fy = y - float(y0);
            const std::uint8_t* p00 = source.row(y0) + std::size_t(x0) * 4;
            const std::uint8_t* p01 = source.row(y0) + std::size_t(x1) * 4;
            const std::uint8_t* p10 = source.row(y1) + std::size_t(x0) * 4;
            const std::uint8_t* p11 = source.row(y1) + std::size_t(x1) * 4;
            for (int c = 0; c < 3; ++c) {
                const float v
                    = (1 - fx) * (1 - fy) * p00[c] + fx * (1 - fy) * p01[c] + (1 - fx) * fy * p10[c] + fx * fy * p11[c];
                out[std::size_t(j) * 4 + c] = static_cast<std::uint8_t>(v);
            }
            out[std::size_t(j) * 4 + 3] = 255;
        }
    }
}

void FrameOps::filterBlend(const PictureView& frame, const PictureView& pendant)
{
    const int w = std::min(frame.width, pendant.width);
    const int h = std::min(frame.height, pendant.height);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = frame.row(y);
        for (int x = 0; x < w * 4; ++x) {
            if (x % 4 == 3)
                continue;
            const float v = row[x] / 255.0f;
            const float d = v <= 0.5f ? v - v * v : std::sqrt(v) - v;
            const float soft = v + 0.3f * (2 * v - 1) * d;
            row[x] = static_cast<std::uint8_t>(soft * 255);
        }
    }
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = frame.row(y);
        const std::uint8_t* over = pendant.row(y);
        for (int x = 0; x < w * 4; ++x) {
            if (x % 4 == 3)
                continue;
            const int c = row[x], p = over[x];
            const int o = c > 128 ? 255 - ((255 - p) * (255 - c)) / 128 - c : (p * c) / 128 - c;
            row[x] = static_cast<std::uint8_t>(static_cast<int>(o * 0.3f + c));
        }
    }
}

void FrameOps::colourTransform(const float matrix[4][4], const float vector[4], float result[4])
{
    for (int r = 0; r < 4; ++r) {
        float sum = 0;
        for (int c = 0; c < 4; ++c)
            sum += matrix[r][c] * vector[c];
        result[r] = sum;
    }
}
