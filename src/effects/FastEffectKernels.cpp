// The fast processor runner's row kernels. This file is compiled once per
// instruction set by Highway (it includes itself through foreach_target.h);
// the loops are written over planes with x innermost and without clamps, so
// the compiler vectorises them for each set. Every step does the integer and
// float operations of the effect maths in the same order as the reference,
// which is what keeps the output byte-identical: the file is built without
// fused multiply-adds.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "src/effects/FastEffectKernels.cpp"
#ifndef HWY_DISABLED_TARGETS
// Fewer copies to build; machines with SSSE3 but no SSE4 take the baseline.
#define HWY_DISABLED_TARGETS (HWY_SSSE3 | HWY_AVX3_DL)
#endif
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "src/effects/FastEffectKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if HWY_ARCH_X86
#include <immintrin.h>
#endif

HWY_BEFORE_NAMESPACE();
namespace fast_effects {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Pixels per inner run: the scratch rows live on the stack.
constexpr int kChunk = 256;

using DF = hn::ScalableTag<float>;
using DI = hn::RebindToSigned<DF>;
using DU = hn::RebindToUnsigned<DF>;
using D8 = hn::Rebind<uint8_t, DI>;
using VF = hn::Vec<DF>;
using VI = hn::Vec<DI>;

HWY_INLINE VI loadLevels(const uint8_t* p)
{
    return hn::BitCast(DI(), hn::PromoteTo(DU(), hn::LoadU(D8(), p)));
}

HWY_INLINE void storeLevels(VI v, uint8_t* p)
{
    hn::StoreU(hn::DemoteTo(D8(), v), D8(), p);
}

inline float clamp01(float x)
{
    return std::clamp(x, 0.0f, 1.0f);
}

// Repeats the first and last pixel of a plane row into its side borders.
inline void edgeRow(uint8_t* row, int width)
{
    for (int i = 1; i <= FastPlanes::kBorder; ++i) {
        row[-i] = row[0];
        row[width - 1 + i] = row[width - 1];
    }
}

void Split(const uint8_t* packed, ptrdiff_t stride, int width, const FastPlanes& out, int y0, int y1)
{
    for (int y = y0; y < y1; ++y) {
        const uint8_t* src = packed + y * stride;
        uint8_t* HWY_RESTRICT r = out.row(0, y);
        uint8_t* HWY_RESTRICT g = out.row(1, y);
        uint8_t* HWY_RESTRICT b = out.row(2, y);
        for (int x = 0; x < width; ++x) {
            uint32_t p;
            std::memcpy(&p, src + 4 * x, 4);
            r[x] = static_cast<uint8_t>(p >> 16);
            g[x] = static_cast<uint8_t>(p >> 8);
            b[x] = static_cast<uint8_t>(p);
        }
        edgeRow(r, width);
        edgeRow(g, width);
        edgeRow(b, width);
    }
}

void Join(const FastPlanes& in, int width, uint8_t* packed, ptrdiff_t stride, int y0, int y1)
{
    for (int y = y0; y < y1; ++y) {
        uint8_t* dst = packed + y * stride;
        const uint8_t* HWY_RESTRICT r = in.row(0, y);
        const uint8_t* HWY_RESTRICT g = in.row(1, y);
        const uint8_t* HWY_RESTRICT b = in.row(2, y);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = static_cast<uint32_t>(b[x]) | static_cast<uint32_t>(g[x]) << 8
                | static_cast<uint32_t>(r[x]) << 16 | 0xFF000000u;
            std::memcpy(dst + 4 * x, &p, 4);
        }
    }
}

// Frames mostly come opaque already: only what is not gets written, so a
// frame with nothing to do costs one read.
void Opaque(uint8_t* packed, ptrdiff_t stride, int width, int y0, int y1)
{
    const DU du;
    const int lanes = static_cast<int>(hn::Lanes(du));
    const auto alpha = hn::Set(du, 0xFF000000u);
    for (int y = y0; y < y1; ++y) {
        uint8_t* row = packed + y * stride;
        int x = 0;
        for (; x + lanes <= width; x += lanes) {
            auto* at = reinterpret_cast<uint32_t*>(row + 4 * x);
            const auto v = hn::LoadU(du, at);
            if (!hn::AllTrue(du, hn::Eq(hn::And(v, alpha), alpha))) {
                hn::StoreU(hn::Or(v, alpha), du, at);
            }
        }
        for (; x < width; ++x) {
            row[4 * x + 3] = 0xFF;
        }
    }
}

// GCC 12's 512-bit intrinsics start some results from a deliberately
// undefined register, which its own flow analysis then reports.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
void Stretch(const FastPlanes& in, const FastPlanes& out, int width, const int32_t* columns,
    const FastStretchGroups& groups, int y0, int y1)
{
    const DI di;
    const int lanes = static_cast<int>(hn::Lanes(di));
    const VI low = hn::Set(di, 0xFF);
    const VI one = hn::Set(di, 65536);
#if HWY_TARGET == HWY_AVX2
    // Eight lanes shuffle the neighbours out of 16 bytes where a group's lie
    // that close together (nearly everywhere): gathers are slow on many
    // processors of this set.
    static_assert(FastStretchGroups::kPixels == 8);
    const hn::Full128<uint8_t> d16;
#elif HWY_TARGET == HWY_AVX3
    // Sixteen lanes take two groups at once the same way: each 128-bit half
    // shuffles its group's neighbours out of its own 16 bytes.
    static_assert(FastStretchGroups::kPixels * 2 == 16);
#else
    (void)groups;
#endif
    for (int y = y0; y < y1; ++y) {
        for (int c = 0; c < 3; ++c) {
            const uint8_t* HWY_RESTRICT src = in.row(c, y);
            uint8_t* HWY_RESTRICT dst = out.row(c, y);
            int x = 0;
            // Each gather reads the two neighbours as the low bytes of one
            // word; the bytes past them lie in the row's border or padding
            // (and the shuffle's 16 bytes at worst in the rows below, which
            // every plane has).
            for (; x + lanes <= width; x += lanes) {
                const VI at = hn::LoadU(di, columns + x);
                const VI f = hn::And(at, hn::Set(di, 0xFFFF));
                VI a;
                VI b;
#if HWY_TARGET == HWY_AVX2
                const int32_t start = groups.start[x / FastStretchGroups::kPixels];
                if (start >= 0) {
                    const auto picked = hn::TableLookupBytes(
                        hn::LoadU(d16, src + start), hn::LoadU(d16, groups.picks + 2 * x));
                    a = hn::BitCast(di, hn::PromoteTo(DU(), hn::LowerHalf(picked)));
                    b = hn::BitCast(di, hn::PromoteTo(DU(), hn::UpperHalf(hn::Half<decltype(d16)>(), picked)));
                } else
#elif HWY_TARGET == HWY_AVX3
                const int32_t first = groups.start[x / FastStretchGroups::kPixels];
                const int32_t second = groups.start[x / FastStretchGroups::kPixels + 1];
                if ((first | second) >= 0) {
                    const __m256i windows = _mm256_inserti128_si256(
                        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + first))),
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + second)), 1);
                    // Each half: its group's left neighbours, then its right
                    // ones; the 64-bit lanes reordered, all left ones first.
                    const __m256i picked = _mm256_permute4x64_epi64(
                        _mm256_shuffle_epi8(
                            windows, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(groups.picks + 2 * x))),
                        0xD8);
                    a = VI {_mm512_cvtepu8_epi32(_mm256_castsi256_si128(picked))};
                    b = VI {_mm512_cvtepu8_epi32(_mm256_extracti128_si256(picked, 1))};
                } else
#endif
                {
                    const VI pair
                        = hn::GatherOffset(di, reinterpret_cast<const int32_t*>(src), hn::ShiftRight<16>(at));
                    a = hn::And(pair, low);
                    b = hn::And(hn::ShiftRight<8>(pair), low);
                }
                storeLevels(hn::ShiftRight<16>(hn::Add(hn::Mul(a, hn::Sub(one, f)), hn::Mul(b, f))), dst + x);
            }
            for (; x < width; ++x) {
                const int at = columns[x];
                const int x0 = at >> 16;
                const int f = at & 0xFFFF;
                dst[x] = static_cast<uint8_t>((src[x0] * (65536 - f) + src[x0 + 1] * f) >> 16);
            }
            edgeRow(dst, width);
        }
    }
}
#pragma GCC diagnostic pop

// Exact integer quotient of non-negative sums (below 2^28) by weights
// (1..2^20): a float estimate, then one correction each way.
inline int32_t divide(int32_t sum, int32_t weights)
{
    int32_t q = static_cast<int32_t>(static_cast<float>(sum) * (1.0f / static_cast<float>(weights)));
    q -= (q * weights > sum) ? 1 : 0;
    q += ((q + 1) * weights <= sum) ? 1 : 0;
    return q;
}

HWY_INLINE VI divideVector(VI sum, VI weights, VF inverse)
{
    const DI di;
    const VI one = hn::Set(di, 1);
    VI q = hn::ConvertTo(di, hn::Mul(hn::ConvertTo(DF(), sum), inverse));
    q = hn::IfThenElse(hn::Gt(hn::Mul(q, weights), sum), hn::Sub(q, one), q);
    const VI next = hn::Add(q, one);
    return hn::IfThenElse(hn::Gt(hn::Mul(next, weights), sum), q, next);
}

// The twelve offsets "ahead" of a pixel; the twelve behind are their
// mirrors. The weight between two pixels depends only on their distance in
// colour and place, so each pair's weight is looked up once: as pixel p's
// weight of offset (i, j) ahead, and as the weight of (-i, -j) behind for the
// pixel at p + (i, j).
constexpr int kAhead = 12;
constexpr int kAheadOffsets[kAhead][2]
    = {{1, 0}, {2, 0}, {-2, 1}, {-1, 1}, {0, 1}, {1, 1}, {2, 1}, {-2, 2}, {-1, 2}, {0, 2}, {1, 2}, {2, 2}};

// Weights ahead of the pixels of one row: for offset (i, j), columns from
// min(0, -i) to width + max(0, -i), as far as the rows behind will read them.
template <typename Weight> struct AheadWeights {
    std::vector<Weight> values; // three rows (by row mod 3) of kAhead runs
    ptrdiff_t run = 0; // entries per offset, column -2 first

    void prepare(int width)
    {
        run = (width + 4 + 15) / 16 * 16;
        if (values.size() < static_cast<size_t>(3 * kAhead * run)) {
            values.resize(static_cast<size_t>(3 * kAhead * run));
        }
    }
    Weight* row(int y, int t) { return values.data() + ((((y % 3) + 3) % 3) * kAhead + t) * run + 2; }
    // For each offset ahead of row y and its mirror: the weights and the
    // columns they are read at.
    void runs(int y, const Weight** forward, const Weight** backward)
    {
        for (int t = 0; t < kAhead; ++t) {
            forward[t] = row(y, t);
            backward[t] = row(y - kAheadOffsets[t][1], t) - kAheadOffsets[t][0];
        }
    }
};

// The five rows around row y of each plane.
inline void neighbourRows(const FastPlanes& in, int y, const uint8_t* (&rows)[3][5])
{
    for (int c = 0; c < 3; ++c) {
        for (int j = -2; j <= 2; ++j) {
            rows[c][j + 2] = in.row(c, y + j);
        }
    }
}

HWY_INLINE VI weightOf(VI d2, const int32_t* table)
{
    const DI di;
    const VI last = hn::Set(di, FastEffectKernels::kWeightTableSize - 1);
#if HWY_TARGET == HWY_AVX3
    // Sixteen lanes compute the weight faster than they gather it: the range
    // weight's integer steps, times the offset's spatial weight (the table's
    // first entry, at distance 0).
    const VI t = hn::Mul(hn::Min(d2, last), hn::Set(di, 18612));
    const VI whole = hn::ShiftRight<24>(t);
    const VI x = hn::And(hn::ShiftRight<9>(t), hn::Set(di, 0x7FFF));
    const VI half = hn::Set(di, 16384);
    VI p = hn::Add(hn::Set(di, -1744), hn::ShiftRight<15>(hn::Add(hn::Mul(hn::Set(di, 224), x), half)));
    p = hn::Add(hn::Set(di, 7846), hn::ShiftRight<15>(hn::Add(hn::Mul(p, x), half)));
    p = hn::Add(hn::Set(di, -22710), hn::ShiftRight<15>(hn::Add(hn::Mul(p, x), half)));
    p = hn::Add(hn::Set(di, 32768), hn::ShiftRight<15>(hn::Add(hn::Mul(p, x), half)));
    return hn::ShiftRight<15>(hn::Mul(p >> whole, hn::Set(di, table[0])));
#elif HWY_TARGET == HWY_AVX2
    // Eight lanes compute it too, as fast as they gather it here and without
    // the gathers that are slow on many processors of this set: the steps run
    // on 16-bit lanes, whose rounding multiply is each step's
    // (p * x + 16384) >> 15 in one instruction (every p and x of the steps
    // fits in 16 bits).
    using D16 = hn::Rebind<int16_t, DI>;
    const D16 d16;
    const VI t = hn::Mul(hn::Min(d2, last), hn::Set(di, 18612));
    const VI whole = hn::ShiftRight<24>(t);
    const auto x = hn::DemoteTo(d16, hn::And(hn::ShiftRight<9>(t), hn::Set(di, 0x7FFF)));
    auto p = hn::Add(hn::Set(d16, -1744), hn::MulFixedPoint15(hn::Set(d16, 224), x));
    p = hn::Add(hn::Set(d16, 7846), hn::MulFixedPoint15(p, x));
    p = hn::Add(hn::Set(d16, -22710), hn::MulFixedPoint15(p, x));
    const VI p32 = hn::Add(hn::Set(di, 32768), hn::PromoteTo(di, hn::MulFixedPoint15(p, x)));
    return hn::ShiftRight<15>(hn::Mul(p32 >> whole, hn::Set(di, table[0])));
#else
    return hn::GatherIndex(di, table, hn::Min(d2, last));
#endif
}

// What weighing the pixels of row y against those ahead reads and writes:
// each offset's table, its neighbours in the three planes, its weight run.
template <typename Weight> struct AheadRow {
    static constexpr int kLast = FastEffectKernels::kWeightTableSize - 1;
    const int32_t* tables[kAhead];
    const uint8_t* near[kAhead][3];
    Weight* weights[kAhead];
    const uint8_t* centre[3];
    int firstOffset;

    AheadRow(const FastPlanes& in, const int32_t* weightTables, AheadWeights<Weight>& ahead, int y, int first)
        : firstOffset(first)
    {
        for (int t = firstOffset; t < kAhead; ++t) {
            const int i = kAheadOffsets[t][0];
            const int j = kAheadOffsets[t][1];
            tables[t] = weightTables + (j * 3 + std::abs(i)) * FastEffectKernels::kWeightTableSize;
            for (int c = 0; c < 3; ++c) {
                near[t][c] = in.row(c, y + j) + i;
            }
            weights[t] = ahead.row(y, t);
        }
        for (int c = 0; c < 3; ++c) {
            centre[c] = in.row(c, y);
        }
    }

    // The columns [x, end) one by one, from the tables.
    void weighRest(int x, int end)
    {
        for (; x < end; ++x) {
            for (int t = firstOffset; t < kAhead; ++t) {
                const int32_t dr = near[t][0][x] - centre[0][x];
                const int32_t dg = near[t][1][x] - centre[1][x];
                const int32_t db = near[t][2][x] - centre[2][x];
                weights[t][x] = static_cast<Weight>(tables[t][std::min(dr * dr + dg * dg + db * db, kLast)]);
            }
        }
    }
};

// The weights ahead of every pixel of row y, columns -2 to width + 2 (the
// border pixels' too: the rows below read their mirrors there).
void weighAhead(
    const FastPlanes& in, int width, const int32_t* weightTables, AheadWeights<int32_t>& ahead, int y, int firstOffset)
{
    const DI di;
    const int lanes = static_cast<int>(hn::Lanes(di));
    AheadRow<int32_t> row(in, weightTables, ahead, y, firstOffset);
    const int end = width + 2;
    int x = -2;
    for (; x + lanes <= end; x += lanes) {
        const VI r = loadLevels(row.centre[0] + x);
        const VI g = loadLevels(row.centre[1] + x);
        const VI b = loadLevels(row.centre[2] + x);
        for (int t = firstOffset; t < kAhead; ++t) {
            const VI dr = hn::Sub(loadLevels(row.near[t][0] + x), r);
            const VI dg = hn::Sub(loadLevels(row.near[t][1] + x), g);
            const VI db = hn::Sub(loadLevels(row.near[t][2] + x), b);
            const VI d2 = hn::Add(hn::Add(hn::Mul(dr, dr), hn::Mul(dg, dg)), hn::Mul(db, db));
            hn::StoreU(weightOf(d2, row.tables[t]), di, row.weights[t] + x);
        }
    }
    row.weighRest(x, end);
}

void BilateralWide(const FastPlanes& in, const FastPlanes& out, int width, const int32_t* weightTables, int y0, int y1)
{
    const DI di;
    const DF df;
    const int lanes = static_cast<int>(hn::Lanes(di));
    thread_local AheadWeights<int32_t> ahead;
    ahead.prepare(width);
    // The two rows above the first: only their weights reaching down matter.
    weighAhead(in, width, weightTables, ahead, y0 - 2, 2);
    weighAhead(in, width, weightTables, ahead, y0 - 1, 2);
    const int32_t centreWeight = weightTables[0];
    for (int y = y0; y < y1; ++y) {
        weighAhead(in, width, weightTables, ahead, y, 0);
        const uint8_t* rows[3][5];
        neighbourRows(in, y, rows);
        const int32_t* forward[kAhead];
        const int32_t* backward[kAhead];
        ahead.runs(y, forward, backward);
        uint8_t* HWY_RESTRICT outR = out.row(0, y);
        uint8_t* HWY_RESTRICT outG = out.row(1, y);
        uint8_t* HWY_RESTRICT outB = out.row(2, y);
        int x = 0;
        for (; x + lanes <= width; x += lanes) {
            const VI w0 = hn::Set(di, centreWeight);
            VI weights = w0;
            VI sumR = hn::Mul(w0, loadLevels(rows[0][2] + x));
            VI sumG = hn::Mul(w0, loadLevels(rows[1][2] + x));
            VI sumB = hn::Mul(w0, loadLevels(rows[2][2] + x));
            for (int t = 0; t < kAhead; ++t) {
                const int i = kAheadOffsets[t][0];
                const int j = kAheadOffsets[t][1];
                const VI wf = hn::LoadU(di, forward[t] + x);
                sumR = hn::Add(sumR, hn::Mul(wf, loadLevels(rows[0][2 + j] + x + i)));
                sumG = hn::Add(sumG, hn::Mul(wf, loadLevels(rows[1][2 + j] + x + i)));
                sumB = hn::Add(sumB, hn::Mul(wf, loadLevels(rows[2][2 + j] + x + i)));
                const VI wb = hn::LoadU(di, backward[t] + x);
                sumR = hn::Add(sumR, hn::Mul(wb, loadLevels(rows[0][2 - j] + x - i)));
                sumG = hn::Add(sumG, hn::Mul(wb, loadLevels(rows[1][2 - j] + x - i)));
                sumB = hn::Add(sumB, hn::Mul(wb, loadLevels(rows[2][2 - j] + x - i)));
                weights = hn::Add(weights, hn::Add(wf, wb));
            }
            const VF inverse = hn::Div(hn::Set(df, 1.0f), hn::ConvertTo(df, weights));
            storeLevels(divideVector(sumR, weights, inverse), outR + x);
            storeLevels(divideVector(sumG, weights, inverse), outG + x);
            storeLevels(divideVector(sumB, weights, inverse), outB + x);
        }
        for (; x < width; ++x) {
            int32_t weights = centreWeight;
            int32_t sumR = centreWeight * rows[0][2][x];
            int32_t sumG = centreWeight * rows[1][2][x];
            int32_t sumB = centreWeight * rows[2][2][x];
            for (int t = 0; t < kAhead; ++t) {
                const int i = kAheadOffsets[t][0];
                const int j = kAheadOffsets[t][1];
                const int32_t wf = forward[t][x];
                const int32_t wb = backward[t][x];
                sumR += wf * rows[0][2 + j][x + i] + wb * rows[0][2 - j][x - i];
                sumG += wf * rows[1][2 + j][x + i] + wb * rows[1][2 - j][x - i];
                sumB += wf * rows[2][2 + j][x + i] + wb * rows[2][2 - j][x - i];
                weights += wf + wb;
            }
            outR[x] = static_cast<uint8_t>(divide(sumR, weights));
            outG[x] = static_cast<uint8_t>(divide(sumG, weights));
            outB[x] = static_cast<uint8_t>(divide(sumB, weights));
        }
        edgeRow(outR, width);
        edgeRow(outG, width);
        edgeRow(outB, width);
    }
}

#if HWY_TARGET == HWY_AVX2 || HWY_TARGET == HWY_AVX3
// The columns [x, width) of a row one by one, from the 16-bit weights.
inline void smoothRest(const uint8_t* const (&rows)[3][5], const int16_t* const (&forward)[kAhead],
    const int16_t* const (&backward)[kAhead], int32_t centreWeight, uint8_t* HWY_RESTRICT const (&outs)[3], int x,
    int width)
{
    for (; x < width; ++x) {
        int32_t weights = centreWeight;
        int32_t sums[3];
        for (int c = 0; c < 3; ++c) {
            sums[c] = centreWeight * rows[c][2][x];
        }
        for (int t = 0; t < kAhead; ++t) {
            const int i = kAheadOffsets[t][0];
            const int j = kAheadOffsets[t][1];
            const int32_t wf = forward[t][x];
            const int32_t wb = backward[t][x];
            for (int c = 0; c < 3; ++c) {
                sums[c] += wf * rows[c][2 + j][x + i] + wb * rows[c][2 - j][x - i];
            }
            weights += wf + wb;
        }
        for (int c = 0; c < 3; ++c) {
            outs[c][x] = static_cast<uint8_t>(divide(sums[c], weights));
        }
    }
}
#endif

#if HWY_TARGET == HWY_AVX2
// Eight 32-bit lanes spend most of the smoothing on multiplies and
// conversions between lane widths. Sixteen 16-bit lanes do the same integer
// steps on twice the pixels: every weight but the centre's fits in 15 bits,
// so the weights ahead are kept as 16-bit values, and each offset and its
// mirror are weighed together by one multiply-add of word pairs into 32-bit
// sums. The centre weight and the sums stay 32-bit.

// Sixteen levels from p as 16-bit lanes.
HWY_INLINE __m256i wordLevels(const uint8_t* p)
{
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// The weights ahead of every pixel of row y, columns -2 to width + 2, as the
// tables give them: min(d2, last) through the range weight's integer steps,
// times the offset's spatial weight (`twiceSpatial`: twice it, below 2^16).
void weighAheadNarrow(const FastPlanes& in, int width, const int32_t* weightTables, const uint16_t* twiceSpatial,
    AheadWeights<int16_t>& ahead, int y, int firstOffset)
{
    AheadRow<int16_t> row(in, weightTables, ahead, y, firstOffset);
    __m256i spatial[kAhead];
    for (int t = firstOffset; t < kAhead; ++t) {
        spatial[t] = _mm256_set1_epi16(static_cast<int16_t>(twiceSpatial[t]));
    }
    const __m256i last = _mm256_set1_epi16(AheadRow<int16_t>::kLast);
    const __m256i scale = _mm256_set1_epi16(18612);
    const __m256i fraction = _mm256_set1_epi16(0x7FFF);
    const __m256i c224 = _mm256_set1_epi16(224);
    const __m256i c1744 = _mm256_set1_epi16(-1744);
    const __m256i c7846 = _mm256_set1_epi16(7846);
    const __m256i c22710 = _mm256_set1_epi16(-22710);
    const __m256i c32768 = _mm256_set1_epi16(static_cast<int16_t>(0x8000));
    const __m256i wholeOne = _mm256_set1_epi16(0x0100);
    const __m256i highByte = _mm256_set1_epi16(static_cast<int16_t>(0xFF00));
    // 2^(15 - k) for k = whole - 1 (0..15), its low and its high byte; an
    // index with its top bit set (whole 0) gives 0.
    const __m256i powerLow = _mm256_setr_epi8(
        0, 0, 0, 0, 0, 0, 0, 0, -128, 64, 32, 16, 8, 4, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, -128, 64, 32, 16, 8, 4, 2, 1);
    const __m256i powerHigh = _mm256_setr_epi8(
        -128, 64, 32, 16, 8, 4, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, -128, 64, 32, 16, 8, 4, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    const int end = width + 2;
    int x = -2;
    for (; x + 16 <= end; x += 16) {
        const __m256i r = wordLevels(row.centre[0] + x);
        const __m256i g = wordLevels(row.centre[1] + x);
        const __m256i b = wordLevels(row.centre[2] + x);
        for (int t = firstOffset; t < kAhead; ++t) {
            const __m256i dr = _mm256_sub_epi16(wordLevels(row.near[t][0] + x), r);
            const __m256i dg = _mm256_sub_epi16(wordLevels(row.near[t][1] + x), g);
            const __m256i db = _mm256_sub_epi16(wordLevels(row.near[t][2] + x), b);
            // Each square fits 16 unsigned bits; their sum saturates, which
            // the cap at the last table entry hides.
            __m256i d2 = _mm256_adds_epu16(_mm256_mullo_epi16(dr, dr), _mm256_mullo_epi16(dg, dg));
            d2 = _mm256_min_epu16(_mm256_adds_epu16(d2, _mm256_mullo_epi16(db, db)), last);
            // t = d2 * 18612 (below 2^28) as its high and low words: whole =
            // t >> 24 is the high word's high byte, x = (t >> 9) & 0x7FFF.
            const __m256i high = _mm256_mulhi_epu16(d2, scale);
            const __m256i low = _mm256_mullo_epi16(d2, scale);
            const __m256i f
                = _mm256_and_si256(_mm256_or_si256(_mm256_slli_epi16(high, 7), _mm256_srli_epi16(low, 9)), fraction);
            __m256i p = _mm256_add_epi16(c1744, _mm256_mulhrs_epi16(c224, f));
            p = _mm256_add_epi16(c7846, _mm256_mulhrs_epi16(p, f));
            p = _mm256_add_epi16(c22710, _mm256_mulhrs_epi16(p, f));
            // 16384..32768, an unsigned word.
            p = _mm256_add_epi16(c32768, _mm256_mulhrs_epi16(p, f));
            // p >> whole as p * 2^(16 - whole) >> 16; whole 0 keeps p.
            const __m256i index = _mm256_sub_epi16(high, wholeOne);
            const __m256i power = _mm256_or_si256(_mm256_srli_epi16(_mm256_shuffle_epi8(powerLow, index), 8),
                _mm256_and_si256(_mm256_shuffle_epi8(powerHigh, index), highByte));
            const __m256i noWhole = _mm256_cmpgt_epi16(wholeOne, high);
            const __m256i range = _mm256_blendv_epi8(_mm256_mulhi_epu16(p, power), p, noWhole);
            // range * spatial >> 15.
            const __m256i weight = _mm256_mulhi_epu16(range, spatial[t]);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(row.weights[t] + x), weight);
        }
    }
    row.weighRest(x, end);
}

// The exact quotients of eight 32-bit sums by their weights, as divide().
HWY_INLINE __m256i divideNarrow(__m256i sum, __m256i weights, __m256 inverse)
{
    const __m256i one = _mm256_set1_epi32(1);
    __m256i q = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(sum), inverse));
    q = _mm256_sub_epi32(q, _mm256_and_si256(_mm256_cmpgt_epi32(_mm256_mullo_epi32(q, weights), sum), one));
    const __m256i next = _mm256_add_epi32(q, one);
    return _mm256_add_epi32(q, _mm256_andnot_si256(_mm256_cmpgt_epi32(_mm256_mullo_epi32(next, weights), sum), one));
}

void BilateralNarrow(const FastPlanes& in, const FastPlanes& out, int width, const int32_t* weightTables,
    const uint16_t* twiceSpatial, int y0, int y1)
{
    thread_local AheadWeights<int16_t> ahead;
    ahead.prepare(width);
    // The two rows above the first: only their weights reaching down matter.
    weighAheadNarrow(in, width, weightTables, twiceSpatial, ahead, y0 - 2, 2);
    weighAheadNarrow(in, width, weightTables, twiceSpatial, ahead, y0 - 1, 2);
    const int32_t centreWeight = weightTables[0];
    const __m256i centre = _mm256_set1_epi32(centreWeight);
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256i zero = _mm256_setzero_si256();
    for (int y = y0; y < y1; ++y) {
        weighAheadNarrow(in, width, weightTables, twiceSpatial, ahead, y, 0);
        const uint8_t* rows[3][5];
        neighbourRows(in, y, rows);
        const int16_t* forward[kAhead];
        const int16_t* backward[kAhead];
        ahead.runs(y, forward, backward);
        uint8_t* HWY_RESTRICT outs[3] = {out.row(0, y), out.row(1, y), out.row(2, y)};
        int x = 0;
        // The word pairs interleave within each 128-bit half, so the low
        // sums hold pixels 0-3 and 8-11, the high ones 4-7 and 12-15; the
        // saturating pack of the quotients puts them back in order.
        for (; x + 16 <= width; x += 16) {
            __m256i weightsLow = centre;
            __m256i weightsHigh = centre;
            __m256i sumLow[3];
            __m256i sumHigh[3];
            for (int c = 0; c < 3; ++c) {
                const __m256i level = wordLevels(rows[c][2] + x);
                sumLow[c] = _mm256_mullo_epi32(_mm256_unpacklo_epi16(level, zero), centre);
                sumHigh[c] = _mm256_mullo_epi32(_mm256_unpackhi_epi16(level, zero), centre);
            }
            for (int t = 0; t < kAhead; ++t) {
                const int i = kAheadOffsets[t][0];
                const int j = kAheadOffsets[t][1];
                const __m256i wf = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(forward[t] + x));
                const __m256i wb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(backward[t] + x));
                const __m256i pairLow = _mm256_unpacklo_epi16(wf, wb);
                const __m256i pairHigh = _mm256_unpackhi_epi16(wf, wb);
                weightsLow = _mm256_add_epi32(weightsLow, _mm256_madd_epi16(pairLow, ones));
                weightsHigh = _mm256_add_epi32(weightsHigh, _mm256_madd_epi16(pairHigh, ones));
                for (int c = 0; c < 3; ++c) {
                    const __m256i ahead16 = wordLevels(rows[c][2 + j] + x + i);
                    const __m256i behind16 = wordLevels(rows[c][2 - j] + x - i);
                    sumLow[c] = _mm256_add_epi32(
                        sumLow[c], _mm256_madd_epi16(pairLow, _mm256_unpacklo_epi16(ahead16, behind16)));
                    sumHigh[c] = _mm256_add_epi32(
                        sumHigh[c], _mm256_madd_epi16(pairHigh, _mm256_unpackhi_epi16(ahead16, behind16)));
                }
            }
            const __m256 one = _mm256_set1_ps(1.0f);
            const __m256 inverseLow = _mm256_div_ps(one, _mm256_cvtepi32_ps(weightsLow));
            const __m256 inverseHigh = _mm256_div_ps(one, _mm256_cvtepi32_ps(weightsHigh));
            for (int c = 0; c < 3; ++c) {
                const __m256i words = _mm256_packus_epi32(divideNarrow(sumLow[c], weightsLow, inverseLow),
                    divideNarrow(sumHigh[c], weightsHigh, inverseHigh));
                const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), 0x08);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(outs[c] + x), _mm256_castsi256_si128(bytes));
            }
        }
        smoothRest(rows, forward, backward, centreWeight, outs, x, width);
        for (int c = 0; c < 3; ++c) {
            edgeRow(outs[c], width);
        }
    }
}
#endif

#if HWY_TARGET == HWY_AVX3
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// The narrow smoothing on 512-bit registers, thirty-two pixels a vector:
// the same integer steps as the eight-lane form above, where AVX-512 shifts
// each 16-bit lane by its own count (no power table) and narrows words to
// bytes with unsigned saturation in one instruction.

HWY_INLINE __m512i wordLevelsWidest(const uint8_t* p)
{
    return _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
}

void weighAheadWidest(const FastPlanes& in, int width, const int32_t* weightTables, const uint16_t* twiceSpatial,
    AheadWeights<int16_t>& ahead, int y, int firstOffset)
{
    AheadRow<int16_t> row(in, weightTables, ahead, y, firstOffset);
    __m512i spatial[kAhead];
    for (int t = firstOffset; t < kAhead; ++t) {
        spatial[t] = _mm512_set1_epi16(static_cast<int16_t>(twiceSpatial[t]));
    }
    const __m512i last = _mm512_set1_epi16(AheadRow<int16_t>::kLast);
    const __m512i scale = _mm512_set1_epi16(18612);
    const __m512i fraction = _mm512_set1_epi16(0x7FFF);
    const __m512i c224 = _mm512_set1_epi16(224);
    const __m512i c1744 = _mm512_set1_epi16(-1744);
    const __m512i c7846 = _mm512_set1_epi16(7846);
    const __m512i c22710 = _mm512_set1_epi16(-22710);
    const __m512i c32768 = _mm512_set1_epi16(static_cast<int16_t>(0x8000));
    const int end = width + 2;
    int x = -2;
    for (; x + 32 <= end; x += 32) {
        const __m512i r = wordLevelsWidest(row.centre[0] + x);
        const __m512i g = wordLevelsWidest(row.centre[1] + x);
        const __m512i b = wordLevelsWidest(row.centre[2] + x);
        for (int t = firstOffset; t < kAhead; ++t) {
            const __m512i dr = _mm512_sub_epi16(wordLevelsWidest(row.near[t][0] + x), r);
            const __m512i dg = _mm512_sub_epi16(wordLevelsWidest(row.near[t][1] + x), g);
            const __m512i db = _mm512_sub_epi16(wordLevelsWidest(row.near[t][2] + x), b);
            __m512i d2 = _mm512_adds_epu16(_mm512_mullo_epi16(dr, dr), _mm512_mullo_epi16(dg, dg));
            d2 = _mm512_min_epu16(_mm512_adds_epu16(d2, _mm512_mullo_epi16(db, db)), last);
            const __m512i high = _mm512_mulhi_epu16(d2, scale);
            const __m512i low = _mm512_mullo_epi16(d2, scale);
            const __m512i f
                = _mm512_and_si512(_mm512_or_si512(_mm512_slli_epi16(high, 7), _mm512_srli_epi16(low, 9)), fraction);
            __m512i p = _mm512_add_epi16(c1744, _mm512_mulhrs_epi16(c224, f));
            p = _mm512_add_epi16(c7846, _mm512_mulhrs_epi16(p, f));
            p = _mm512_add_epi16(c22710, _mm512_mulhrs_epi16(p, f));
            p = _mm512_add_epi16(c32768, _mm512_mulhrs_epi16(p, f));
            // p >> whole (0..16), whole being the high word's high byte.
            const __m512i range = _mm512_srlv_epi16(p, _mm512_srli_epi16(high, 8));
            const __m512i weight = _mm512_mulhi_epu16(range, spatial[t]);
            _mm512_storeu_si512(row.weights[t] + x, weight);
        }
    }
    row.weighRest(x, end);
}

// The exact quotients of sixteen 32-bit sums by their weights, as divide().
HWY_INLINE __m512i divideWidest(__m512i sum, __m512i weights, __m512 inverse)
{
    const __m512i one = _mm512_set1_epi32(1);
    __m512i q = _mm512_cvttps_epi32(_mm512_mul_ps(_mm512_cvtepi32_ps(sum), inverse));
    q = _mm512_mask_sub_epi32(q, _mm512_cmpgt_epi32_mask(_mm512_mullo_epi32(q, weights), sum), q, one);
    const __m512i next = _mm512_add_epi32(q, one);
    return _mm512_mask_mov_epi32(q, _mm512_cmple_epi32_mask(_mm512_mullo_epi32(next, weights), sum), next);
}

void BilateralWidest(const FastPlanes& in, const FastPlanes& out, int width, const int32_t* weightTables,
    const uint16_t* twiceSpatial, int y0, int y1)
{
    thread_local AheadWeights<int16_t> ahead;
    ahead.prepare(width);
    weighAheadWidest(in, width, weightTables, twiceSpatial, ahead, y0 - 2, 2);
    weighAheadWidest(in, width, weightTables, twiceSpatial, ahead, y0 - 1, 2);
    const int32_t centreWeight = weightTables[0];
    const __m512i centre = _mm512_set1_epi32(centreWeight);
    const __m512i ones = _mm512_set1_epi16(1);
    const __m512i zero = _mm512_setzero_si512();
    const __m512 one = _mm512_set1_ps(1.0f);
    for (int y = y0; y < y1; ++y) {
        weighAheadWidest(in, width, weightTables, twiceSpatial, ahead, y, 0);
        const uint8_t* rows[3][5];
        neighbourRows(in, y, rows);
        const int16_t* forward[kAhead];
        const int16_t* backward[kAhead];
        ahead.runs(y, forward, backward);
        uint8_t* HWY_RESTRICT outs[3] = {out.row(0, y), out.row(1, y), out.row(2, y)};
        int x = 0;
        // Within each 128-bit quarter the low sums hold its first four
        // pixels, the high ones its last four; the pack of the quotients
        // puts every quarter back in order.
        for (; x + 32 <= width; x += 32) {
            __m512i weightsLow = centre;
            __m512i weightsHigh = centre;
            __m512i sumLow[3];
            __m512i sumHigh[3];
            for (int c = 0; c < 3; ++c) {
                const __m512i level = wordLevelsWidest(rows[c][2] + x);
                sumLow[c] = _mm512_mullo_epi32(_mm512_unpacklo_epi16(level, zero), centre);
                sumHigh[c] = _mm512_mullo_epi32(_mm512_unpackhi_epi16(level, zero), centre);
            }
            for (int t = 0; t < kAhead; ++t) {
                const int i = kAheadOffsets[t][0];
                const int j = kAheadOffsets[t][1];
                const __m512i wf = _mm512_loadu_si512(forward[t] + x);
                const __m512i wb = _mm512_loadu_si512(backward[t] + x);
                const __m512i pairLow = _mm512_unpacklo_epi16(wf, wb);
                const __m512i pairHigh = _mm512_unpackhi_epi16(wf, wb);
                weightsLow = _mm512_add_epi32(weightsLow, _mm512_madd_epi16(pairLow, ones));
                weightsHigh = _mm512_add_epi32(weightsHigh, _mm512_madd_epi16(pairHigh, ones));
                for (int c = 0; c < 3; ++c) {
                    const __m512i ahead16 = wordLevelsWidest(rows[c][2 + j] + x + i);
                    const __m512i behind16 = wordLevelsWidest(rows[c][2 - j] + x - i);
                    sumLow[c] = _mm512_add_epi32(
                        sumLow[c], _mm512_madd_epi16(pairLow, _mm512_unpacklo_epi16(ahead16, behind16)));
                    sumHigh[c] = _mm512_add_epi32(
                        sumHigh[c], _mm512_madd_epi16(pairHigh, _mm512_unpackhi_epi16(ahead16, behind16)));
                }
            }
            const __m512 inverseLow = _mm512_div_ps(one, _mm512_cvtepi32_ps(weightsLow));
            const __m512 inverseHigh = _mm512_div_ps(one, _mm512_cvtepi32_ps(weightsHigh));
            for (int c = 0; c < 3; ++c) {
                const __m512i words = _mm512_packus_epi32(divideWidest(sumLow[c], weightsLow, inverseLow),
                    divideWidest(sumHigh[c], weightsHigh, inverseHigh));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(outs[c] + x), _mm512_cvtusepi16_epi8(words));
            }
        }
        smoothRest(rows, forward, backward, centreWeight, outs, x, width);
        for (int c = 0; c < 3; ++c) {
            edgeRow(outs[c], width);
        }
    }
}
#pragma GCC diagnostic pop
#endif

void Bilateral(const FastPlanes& in, const FastPlanes& out, int width, const int32_t* weightTables, int y0, int y1)
{
#if HWY_TARGET == HWY_AVX2 || HWY_TARGET == HWY_AVX3
    // The narrow lanes hold every weight but the centre's when each
    // offset's spatial weight (its table's first entry) is below 2^15.
    uint16_t twiceSpatial[kAhead];
    bool narrow = true;
    for (int t = 0; t < kAhead; ++t) {
        const int k = kAheadOffsets[t][1] * 3 + std::abs(kAheadOffsets[t][0]);
        const int32_t spatial = weightTables[k * FastEffectKernels::kWeightTableSize];
        narrow = narrow && spatial >= 0 && spatial < 32768;
        twiceSpatial[t] = static_cast<uint16_t>(2 * spatial);
    }
    if (narrow) {
#if HWY_TARGET == HWY_AVX3
        BilateralWidest(in, out, width, weightTables, twiceSpatial, y0, y1);
#else
        BilateralNarrow(in, out, width, weightTables, twiceSpatial, y0, y1);
#endif
        return;
    }
#endif
    BilateralWide(in, out, width, weightTables, y0, y1);
}

constexpr int kMaxTaps = 32;

// The sharpening's walk over the rows: every row copied, then the inner
// pixels of inner rows from `vectors(src, dst, sources)`, which returns
// where it stopped, and the rest one by one.
template <typename Vectors>
void sharpenRows(const FastPlanes& in, const FastPlanes& out, int width, int height, const FastTap* taps, int tapCount,
    int y0, int y1, Vectors&& vectors)
{
    // One more for a pair's partner where the count is odd.
    const uint8_t* sources[kMaxTaps + 1];
    for (int y = y0; y < y1; ++y) {
        const bool inner = y >= 3 && y < height - 3 && width > 6;
        for (int c = 0; c < 3; ++c) {
            const uint8_t* HWY_RESTRICT src = in.row(c, y);
            uint8_t* HWY_RESTRICT dst = out.row(c, y);
            std::memcpy(dst, src, static_cast<size_t>(width));
            if (inner) {
                for (int t = 0; t < tapCount; ++t) {
                    sources[t] = in.row(c, y + taps[t].dy) + taps[t].dx;
                }
                sources[tapCount] = src;
                for (int x = vectors(src, dst, sources); x < width - 3; ++x) {
                    int32_t acc = 0;
                    for (int t = 0; t < tapCount; ++t) {
                        acc += taps[t].weight * sources[t][x];
                    }
                    dst[x] = static_cast<uint8_t>(std::clamp(2 * src[x] - ((acc + 0x7FFFFF) >> 23), 0, 255));
                }
            }
            edgeRow(dst, width);
        }
    }
}

void SharpenWide(const FastPlanes& in, const FastPlanes& out, int width, int height, const FastTap* taps, int tapCount,
    int y0, int y1)
{
    const DI di;
    const int lanes = static_cast<int>(hn::Lanes(di));
    const VI round = hn::Set(di, 0x7FFFFF);
    const VI top = hn::Set(di, 255);
    sharpenRows(in, out, width, height, taps, tapCount, y0, y1,
        [&](const uint8_t* src, uint8_t* dst, const uint8_t* const* sources) {
            int x = 3;
            for (; x + lanes <= width - 3; x += lanes) {
                VI acc = hn::Zero(di);
                for (int t = 0; t < tapCount; ++t) {
                    acc = hn::Add(acc, hn::Mul(hn::Set(di, taps[t].weight), loadLevels(sources[t] + x)));
                }
                const VI centre = loadLevels(src + x);
                const VI level = hn::Sub(hn::Add(centre, centre), hn::ShiftRight<23>(hn::Add(acc, round)));
                storeLevels(hn::Min(hn::Max(level, hn::Zero(di)), top), dst + x);
            }
            return x;
        });
}

#if HWY_TARGET == HWY_AVX2
// Sixteen pixels a vector: each tap's weight (below 2^24) split into its
// high and low twelve bits, so that two taps at a time are weighed by one
// multiply-add of word pairs; the two sums, put together, are the exact
// 32-bit sum of the wide form.
void SharpenNarrow(const FastPlanes& in, const FastPlanes& out, int width, int height, const FastTap* taps,
    int tapCount, int y0, int y1)
{
    constexpr int kMaxPairs = (kMaxTaps + 1) / 2;
    const int pairCount = (tapCount + 1) / 2;
    __m256i high[kMaxPairs];
    __m256i low[kMaxPairs];
    for (int p = 0; p < pairCount; ++p) {
        // An odd last tap pairs with the centre at weight 0.
        const int32_t first = taps[2 * p].weight;
        const int32_t second = 2 * p + 1 < tapCount ? taps[2 * p + 1].weight : 0;
        high[p] = _mm256_set1_epi32((first >> 12) | (second >> 12) << 16);
        low[p] = _mm256_set1_epi32((first & 0xFFF) | (second & 0xFFF) << 16);
    }
    const __m256i round = _mm256_set1_epi32(0x7FFFFF);
    const __m256i zero = _mm256_setzero_si256();
    sharpenRows(in, out, width, height, taps, tapCount, y0, y1,
        [&](const uint8_t* src, uint8_t* dst, const uint8_t* const* sources) {
            int x = 3;
            for (; x + 16 <= width - 3; x += 16) {
                __m256i highLow = zero;
                __m256i highHigh = zero;
                __m256i lowLow = zero;
                __m256i lowHigh = zero;
                for (int p = 0; p < pairCount; ++p) {
                    const __m256i first = wordLevels(sources[2 * p] + x);
                    const __m256i second = wordLevels(sources[2 * p + 1] + x);
                    const __m256i pairLow = _mm256_unpacklo_epi16(first, second);
                    const __m256i pairHigh = _mm256_unpackhi_epi16(first, second);
                    highLow = _mm256_add_epi32(highLow, _mm256_madd_epi16(pairLow, high[p]));
                    highHigh = _mm256_add_epi32(highHigh, _mm256_madd_epi16(pairHigh, high[p]));
                    lowLow = _mm256_add_epi32(lowLow, _mm256_madd_epi16(pairLow, low[p]));
                    lowHigh = _mm256_add_epi32(lowHigh, _mm256_madd_epi16(pairHigh, low[p]));
                }
                // Pixels 0-3 and 8-11 in the low sums, 4-7 and 12-15 in the
                // high ones, as the pairs interleave.
                const __m256i centre = wordLevels(src + x);
                const __m256i centreLow = _mm256_unpacklo_epi16(centre, zero);
                const __m256i centreHigh = _mm256_unpackhi_epi16(centre, zero);
                const __m256i accLow = _mm256_add_epi32(_mm256_slli_epi32(highLow, 12), lowLow);
                const __m256i accHigh = _mm256_add_epi32(_mm256_slli_epi32(highHigh, 12), lowHigh);
                const __m256i levelLow = _mm256_sub_epi32(
                    _mm256_add_epi32(centreLow, centreLow), _mm256_srai_epi32(_mm256_add_epi32(accLow, round), 23));
                const __m256i levelHigh = _mm256_sub_epi32(
                    _mm256_add_epi32(centreHigh, centreHigh), _mm256_srai_epi32(_mm256_add_epi32(accHigh, round), 23));
                // The saturating packs clamp to 0..255 and restore the order.
                const __m256i words = _mm256_packus_epi32(levelLow, levelHigh);
                const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), 0x08);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm256_castsi256_si128(bytes));
            }
            return x;
        });
}
#endif

#if HWY_TARGET == HWY_AVX3
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// The narrow sharpening on 512-bit registers, thirty-two pixels a vector,
// with the same split weights and word pairs as the form above.
void SharpenWidest(const FastPlanes& in, const FastPlanes& out, int width, int height, const FastTap* taps,
    int tapCount, int y0, int y1)
{
    constexpr int kMaxPairs = (kMaxTaps + 1) / 2;
    const int pairCount = (tapCount + 1) / 2;
    __m512i high[kMaxPairs];
    __m512i low[kMaxPairs];
    for (int p = 0; p < pairCount; ++p) {
        const int32_t first = taps[2 * p].weight;
        const int32_t second = 2 * p + 1 < tapCount ? taps[2 * p + 1].weight : 0;
        high[p] = _mm512_set1_epi32((first >> 12) | (second >> 12) << 16);
        low[p] = _mm512_set1_epi32((first & 0xFFF) | (second & 0xFFF) << 16);
    }
    const __m512i round = _mm512_set1_epi32(0x7FFFFF);
    const __m512i zero = _mm512_setzero_si512();
    sharpenRows(in, out, width, height, taps, tapCount, y0, y1,
        [&](const uint8_t* src, uint8_t* dst, const uint8_t* const* sources) {
            int x = 3;
            for (; x + 32 <= width - 3; x += 32) {
                __m512i highLow = zero;
                __m512i highHigh = zero;
                __m512i lowLow = zero;
                __m512i lowHigh = zero;
                for (int p = 0; p < pairCount; ++p) {
                    const __m512i first = wordLevelsWidest(sources[2 * p] + x);
                    const __m512i second = wordLevelsWidest(sources[2 * p + 1] + x);
                    const __m512i pairLow = _mm512_unpacklo_epi16(first, second);
                    const __m512i pairHigh = _mm512_unpackhi_epi16(first, second);
                    highLow = _mm512_add_epi32(highLow, _mm512_madd_epi16(pairLow, high[p]));
                    highHigh = _mm512_add_epi32(highHigh, _mm512_madd_epi16(pairHigh, high[p]));
                    lowLow = _mm512_add_epi32(lowLow, _mm512_madd_epi16(pairLow, low[p]));
                    lowHigh = _mm512_add_epi32(lowHigh, _mm512_madd_epi16(pairHigh, low[p]));
                }
                const __m512i centre = wordLevelsWidest(src + x);
                const __m512i centreLow = _mm512_unpacklo_epi16(centre, zero);
                const __m512i centreHigh = _mm512_unpackhi_epi16(centre, zero);
                const __m512i accLow = _mm512_add_epi32(_mm512_slli_epi32(highLow, 12), lowLow);
                const __m512i accHigh = _mm512_add_epi32(_mm512_slli_epi32(highHigh, 12), lowHigh);
                const __m512i levelLow = _mm512_sub_epi32(
                    _mm512_add_epi32(centreLow, centreLow), _mm512_srai_epi32(_mm512_add_epi32(accLow, round), 23));
                const __m512i levelHigh = _mm512_sub_epi32(
                    _mm512_add_epi32(centreHigh, centreHigh), _mm512_srai_epi32(_mm512_add_epi32(accHigh, round), 23));
                // Clamped to 0..255 by the two saturating narrowings.
                const __m512i words = _mm512_packus_epi32(levelLow, levelHigh);
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x), _mm512_cvtusepi16_epi8(words));
            }
            return x;
        });
}
#pragma GCC diagnostic pop
#endif

void Sharpen(const FastPlanes& in, const FastPlanes& out, int width, int height, const FastTap* taps, int tapCount,
    int y0, int y1)
{
    tapCount = std::min(tapCount, kMaxTaps);
#if HWY_TARGET == HWY_AVX2 || HWY_TARGET == HWY_AVX3
    // The split weights fit the word pairs while every weight is below 2^24.
    bool narrow = true;
    for (int t = 0; t < tapCount; ++t) {
        narrow = narrow && taps[t].weight >= 0 && taps[t].weight < (1 << 24);
    }
    if (narrow) {
#if HWY_TARGET == HWY_AVX3
        SharpenWidest(in, out, width, height, taps, tapCount, y0, y1);
#else
        SharpenNarrow(in, out, width, height, taps, tapCount, y0, y1);
#endif
        return;
    }
#endif
    SharpenWide(in, out, width, height, taps, tapCount, y0, y1);
}

inline float keyDistanceOf(float r, float g, float b, const std::array<float, 2>& key)
{
    const float cb = -0.100644f * r - 0.338572f * g + 0.439216f * b + 0.501961f;
    const float cr = 0.439216f * r - 0.398942f * g - 0.040274f * b + 0.501961f;
    const float dcb = cb - key[0];
    const float dcr = cr - key[1];
    return std::sqrt(dcb * dcb + dcr * dcr);
}

void KeyDistance(const FastPlanes& in, float* distance, ptrdiff_t distanceStride, int width,
    const std::array<float, 2>& chromaKey, int y0, int y1)
{
    const std::array<float, 2> key = chromaKey;
    for (int y = y0; y < y1; ++y) {
        const uint8_t* HWY_RESTRICT r = in.row(0, y);
        const uint8_t* HWY_RESTRICT g = in.row(1, y);
        const uint8_t* HWY_RESTRICT b = in.row(2, y);
        float* HWY_RESTRICT d = distance + y * distanceStride;
        for (int x = 0; x < width; ++x) {
            d[x] = keyDistanceOf(static_cast<float>(r[x]) / 255.0f, static_cast<float>(g[x]) / 255.0f,
                static_cast<float>(b[x]) / 255.0f, key);
        }
        d[-1] = d[0];
        d[width] = d[width - 1];
    }
}

// atan(a) for 0 <= a <= 1 within 0.3 degrees: enough for an estimate that
// the exact integer tests correct by at most one degree either way.
inline float atanEstimate(float a)
{
    return a * (0.78539816f + 0.273f * (1.0f - a));
}

// The whole degrees of hue of (u100, v100) with u100 != 0, as the binary
// search over the boundary directions finds them: an estimate from the
// angle, then the boundary tests of the degree and the next.
inline int32_t hueOf(int32_t u, int32_t v, const int* directions)
{
    const int32_t au = u < 0 ? -u : u;
    const int32_t av = v < 0 ? -v : v;
    const float small = static_cast<float>(std::min(au, av));
    const float large = static_cast<float>(std::max(au, av));
    float angle = atanEstimate(small / large);
    angle = au > av ? 1.5707963f - angle : angle;
    angle = v < 0 ? 3.1415927f - angle : angle;
    int32_t k = static_cast<int32_t>(angle * 57.29578f);
    k = std::min(std::max(k, 0), 179);
    const int32_t* here = directions + 2 * k;
    const bool atK = here[0] * au - here[1] * v >= 0;
    const bool atNext = here[2] * au - here[3] * v >= 0;
    k = atNext ? k + 1 : (atK ? k : k - 1);
    return u >= 0 ? k : 360 - k;
}

inline float filterChannel(float x, float f)
{
    const float low = x + 0.3f * (2.0f * x - 1.0f) * (x - x * x);
    const float high = x + 0.3f * (2.0f * x - 1.0f) * (std::sqrt(x) - x);
    x = x <= 0.5f ? low : high;
    const float low2 = x + 0.3f * (2.0f * x * f - x);
    const float high2 = x + 0.3f * (1.0f - 2.0f * (1.0f - f) * (1.0f - x) - x);
    return x <= 0.5f ? low2 : high2;
}

inline float power15(float x)
{
    return x * std::sqrt(x);
}

inline uint8_t levelOf(float x)
{
    // A NaN gives the processor's integer indefinite, whose low byte is 0,
    // as in the packed reference output.
    const int32_t level = static_cast<int32_t>(std::floor(clamp01(clamp01(x)) * 255.0f + 0.001f));
    return static_cast<uint8_t>(static_cast<uint32_t>(level));
}

HWY_INLINE VI levelsOf(VF v)
{
    const DF df;
    const DI di;
    const VF c = hn::Min(hn::Max(v, hn::Zero(df)), hn::Set(df, 1.0f));
    const VI level = hn::ConvertTo(di, hn::Floor(hn::Add(hn::Mul(c, hn::Set(df, 255.0f)), hn::Set(df, 0.001f))));
    return hn::IfThenZeroElse(hn::RebindMask(di, hn::IsNaN(v)), level);
}

HWY_INLINE VI notBelowZero(VI v)
{
    return hn::IfThenElseZero(hn::Not(hn::Lt(v, hn::Zero(DI()))), hn::Set(DI(), 1));
}

// The hue, lightness and saturation step over whole vectors; the same
// operations as the scalar form below.
HWY_INLINE void hlsVector(
    const FastColourJob& job, const uint8_t* sr, const uint8_t* sg, const uint8_t* sb, float* cr, float* cg, float* cb)
{
    const DF df;
    const DI di;
    const VI zero = hn::Zero(di);
    const VI one = hn::Set(di, 1);
    VI r = loadLevels(sr);
    VI g = loadLevels(sg);
    VI b = loadLevels(sb);
    if (!job.roundedIsLevel) {
        r = hn::GatherIndex(di, job.rounded, r);
        g = hn::GatherIndex(di, job.rounded, g);
        b = hn::GatherIndex(di, job.rounded, b);
    }
    const VI y100
        = hn::Add(hn::Add(hn::Mul(hn::Set(di, 30), r), hn::Mul(hn::Set(di, 59), g)), hn::Mul(hn::Set(di, 11), b));
    const VI u100
        = hn::Sub(hn::Sub(hn::Mul(hn::Set(di, 70), r), hn::Mul(hn::Set(di, 59), g)), hn::Mul(hn::Set(di, 11), b));
    const VI v100
        = hn::Add(hn::Sub(hn::Mul(hn::Set(di, -30), r), hn::Mul(hn::Set(di, 59), g)), hn::Mul(hn::Set(di, 89), b));
    // Whole square root: the float root is within one of it.
    const VI nn = hn::Add(hn::Mul(u100, u100), hn::Mul(v100, v100));
    VI q = hn::ConvertTo(di, hn::Sqrt(hn::ConvertTo(df, nn)));
    q = hn::IfThenElse(hn::Gt(hn::Mul(q, q), nn), hn::Sub(q, one), q);
    const VI next = hn::Add(q, one);
    q = hn::IfThenElse(hn::Gt(hn::Mul(next, next), nn), q, next);
    const VI s = hn::ShiftRight<19>(hn::Mul(q, hn::Set(di, 5243))); // q / 100 for q < 43699

    const VI au = hn::Abs(u100);
    const VI av = hn::Abs(v100);
    const VF a = hn::Div(hn::ConvertTo(df, hn::Min(au, av)), hn::ConvertTo(df, hn::Max(au, av)));
    VF angle
        = hn::Mul(a, hn::Add(hn::Set(df, 0.78539816f), hn::Mul(hn::Set(df, 0.273f), hn::Sub(hn::Set(df, 1.0f), a))));
    angle = hn::IfThenElse(hn::RebindMask(df, hn::Gt(au, av)), hn::Sub(hn::Set(df, 1.5707963f), angle), angle);
    angle = hn::IfThenElse(hn::RebindMask(df, hn::Lt(v100, zero)), hn::Sub(hn::Set(df, 3.1415927f), angle), angle);
    VI k = hn::ConvertTo(di, hn::Mul(angle, hn::Set(df, 57.29578f)));
    k = hn::Min(hn::Max(k, zero), hn::Set(di, 179));
#if HWY_TARGET == HWY_AVX2 || HWY_TARGET == HWY_AVX3
    // Half the gathers (slow on many processors of these sets): each fetches
    // a direction's x and y as one word.
    const VI here = hn::GatherIndex(di, job.directionWords, k);
    const VI following = hn::GatherIndex(di, job.directionWords, hn::Add(k, one));
    const VI x0 = hn::ShiftRight<16>(hn::ShiftLeft<16>(here));
    const VI y0 = hn::ShiftRight<16>(here);
    const VI x1 = hn::ShiftRight<16>(hn::ShiftLeft<16>(following));
    const VI y1 = hn::ShiftRight<16>(following);
#else
    const VI at = hn::Add(k, k);
    const VI x0 = hn::GatherIndex(di, job.directions, at);
    const VI y0 = hn::GatherIndex(di, job.directions, hn::Add(at, one));
    const VI x1 = hn::GatherIndex(di, job.directions, hn::Add(at, hn::Set(di, 2)));
    const VI y1 = hn::GatherIndex(di, job.directions, hn::Add(at, hn::Set(di, 3)));
#endif
    const VI atK = notBelowZero(hn::Sub(hn::Mul(x0, au), hn::Mul(y0, v100)));
    const VI atNext = notBelowZero(hn::Sub(hn::Mul(x1, au), hn::Mul(y1, v100)));
    // k + 1 past the boundary of the next degree, k - 1 short of k's own.
    k = hn::Add(k, hn::Sub(hn::Add(atNext, atK), one));
    VI h = hn::IfThenElse(hn::Lt(u100, zero), hn::Sub(hn::Set(di, 360), k), k);
    h = hn::IfThenElse(hn::Eq(u100, zero), hn::IfThenElse(hn::Gt(v100, zero), zero, hn::Set(di, 180)), h);
    h = hn::IfThenElseZero(hn::Gt(s, zero), h);

    // The lightness and saturation tables' entries, computed as they were
    // made: cheaper than gathering them, on 16 lanes too.
    const VF y = hn::Div(hn::ConvertTo(df, y100), hn::Set(df, 100.0f));
    const VF change = hn::Set(df, job.lightnessChange);
    const VF half = hn::Set(df, 0.5f);
    const VF lighter = hn::Add(y, hn::Mul(hn::Mul(hn::Sub(hn::Set(df, 255.0f), y), change), half));
    const VF darker = hn::Add(y, hn::Mul(hn::Mul(y, change), half));
    VF Y = hn::IfThenElse(hn::RebindMask(df, hn::Gt(y100, hn::Set(di, 12800))), lighter, darker);
    Y = hn::IfThenElse(hn::Lt(Y, hn::Zero(df)), hn::Zero(df), Y);
    Y = hn::IfThenElse(hn::Lt(hn::Set(df, 255.0f), Y), hn::Set(df, 255.0f), Y);
    const VF s2
        = hn::ConvertTo(df, hn::ConvertTo(di, hn::Mul(hn::ConvertTo(df, s), hn::Set(df, job.saturationFactor))));
    const VF U = hn::Mul(s2, hn::GatherIndex(df, job.sine, h));
    const VF V = hn::Mul(s2, hn::GatherIndex(df, job.cosine, h));
    const VF red = hn::Add(Y, U);
    const VF green = hn::Sub(hn::Sub(Y, hn::Mul(hn::Set(df, 0.3f / 0.59f), U)), hn::Mul(hn::Set(df, 0.11f / 0.59f), V));
    const VF blue = hn::Add(Y, V);
    const VF top = hn::Set(df, 255.0f);
    hn::Store(hn::Div(hn::Min(hn::Max(red, hn::Zero(df)), top), top), df, cr);
    hn::Store(hn::Div(hn::Min(hn::Max(green, hn::Zero(df)), top), top), df, cg);
    hn::Store(hn::Div(hn::Min(hn::Max(blue, hn::Zero(df)), top), top), df, cb);
}

// The tests of std::clamp, so that a NaN goes through as it does there.
HWY_INLINE VF clamp01Vector(VF x)
{
    const DF df;
    const VF zero = hn::Zero(df);
    const VF one = hn::Set(df, 1.0f);
    x = hn::IfThenElse(hn::Lt(x, zero), zero, x);
    return hn::IfThenElse(hn::Lt(one, x), one, x);
}

// The level table's entries (each level / 255) for a vector of levels,
// divided as the table was made: cheaper than gathering them, on 16 lanes
// too.
HWY_INLINE VF levelVector(const uint8_t* p)
{
    return hn::Div(hn::ConvertTo(DF(), loadLevels(p)), hn::Set(DF(), 255.0f));
}

// filterChannel over whole vectors, in the same order of operations.
HWY_INLINE VF filterVector(VF x, VF f)
{
    const DF df;
    const VF c03 = hn::Set(df, 0.3f);
    const VF two = hn::Set(df, 2.0f);
    const VF one = hn::Set(df, 1.0f);
    const VF half = hn::Set(df, 0.5f);
    const VF slope = hn::Mul(c03, hn::Sub(hn::Mul(two, x), one));
    const VF low = hn::Add(x, hn::Mul(slope, hn::Sub(x, hn::Mul(x, x))));
    const VF high = hn::Add(x, hn::Mul(slope, hn::Sub(hn::Sqrt(x), x)));
    x = hn::IfThenElse(hn::Le(x, half), low, high);
    const VF low2 = hn::Add(x, hn::Mul(c03, hn::Sub(hn::Mul(hn::Mul(two, x), f), x)));
    const VF high2
        = hn::Add(x, hn::Mul(c03, hn::Sub(hn::Sub(one, hn::Mul(hn::Mul(two, hn::Sub(one, f)), hn::Sub(one, x))), x)));
    return hn::IfThenElse(hn::Le(x, half), low2, high2);
}

// The filter blend of one chunk of a row: whole vectors, then the rest.
void filterRun(const FastColourJob& job, int y, int x0, int n, float* cr, float* cg, float* cb)
{
    const float* level = job.level;
    const uint8_t* HWY_RESTRICT fr = job.filterPlanes.row(0, y) + x0;
    const uint8_t* HWY_RESTRICT fg = job.filterPlanes.row(1, y) + x0;
    const uint8_t* HWY_RESTRICT fb = job.filterPlanes.row(2, y) + x0;
    const DF df;
    const int lanes = static_cast<int>(hn::Lanes(df));
    int x = 0;
    for (; x + lanes <= n; x += lanes) {
        hn::Store(filterVector(hn::Load(df, cr + x), levelVector(fr + x)), df, cr + x);
        hn::Store(filterVector(hn::Load(df, cg + x), levelVector(fg + x)), df, cg + x);
        hn::Store(filterVector(hn::Load(df, cb + x), levelVector(fb + x)), df, cb + x);
    }
    for (; x < n; ++x) {
        cr[x] = filterChannel(cr[x], level[fr[x]]);
        cg[x] = filterChannel(cg[x], level[fg[x]]);
        cb[x] = filterChannel(cb[x], level[fb[x]]);
    }
}

HWY_INLINE VF keyDistanceVector(VF r, VF g, VF b, const std::array<float, 2>& key)
{
    const DF df;
    const VF cb = hn::Add(hn::Add(hn::Sub(hn::Mul(hn::Set(df, -0.100644f), r), hn::Mul(hn::Set(df, 0.338572f), g)),
                              hn::Mul(hn::Set(df, 0.439216f), b)),
        hn::Set(df, 0.501961f));
    const VF cr = hn::Add(hn::Sub(hn::Sub(hn::Mul(hn::Set(df, 0.439216f), r), hn::Mul(hn::Set(df, 0.398942f), g)),
                              hn::Mul(hn::Set(df, 0.040274f), b)),
        hn::Set(df, 0.501961f));
    const VF dcb = hn::Sub(cb, hn::Set(df, key[0]));
    const VF dcr = hn::Sub(cr, hn::Set(df, key[1]));
    return hn::Sqrt(hn::Add(hn::Mul(dcb, dcb), hn::Mul(dcr, dcr)));
}

HWY_INLINE VF power15Vector(VF x)
{
    return hn::Mul(x, hn::Sqrt(x));
}

// One pixel of the colour key, as the vectors below do it.
inline void keyPixel(const FastColourJob& job, const float* up, const float* mid, const float* down, float lr,
    float lg, float lb, float& cr, float& cg, float& cb)
{
    float d = keyDistanceOf(cr, cg, cb, job.chromaKey);
    d += up[-1];
    d += up[0];
    d += up[1];
    d += mid[-1];
    d += mid[1];
    d += down[-1];
    d += down[0];
    d += down[1];
    d /= 9.0f;
    const float base = d - job.similarity;
    const float full = power15(clamp01(base / job.broderSmooth));
    const float spill = power15(clamp01(base / job.reduceFlow));
    const float grey = 0.2126f * cr + 0.7152f * cg + 0.0722f * cb;
    const float gr = clamp01(grey);
    const float r = gr * (1.0f - spill) + cr * spill;
    const float g = gr * (1.0f - spill) + cg * spill;
    const float b = gr * (1.0f - spill) + cb * spill;
    const float alpha = full * (1.0f - job.blend);
    cr = lr * (1.0f - alpha) + r * alpha;
    cg = lg * (1.0f - alpha) + g * alpha;
    cb = lb * (1.0f - alpha) + b * alpha;
}

// The colour key of one chunk of a row: whole vectors, then the rest.
void keyRun(const FastColourJob& job, int y, int x0, int n, float* cr, float* cg, float* cb)
{
    const float* level = job.level;
    const float* up = job.distance + (y - 1) * job.distanceStride + x0;
    const float* mid = job.distance + y * job.distanceStride + x0;
    const float* down = job.distance + (y + 1) * job.distanceStride + x0;
    const uint8_t* HWY_RESTRICT br = job.backPlanes.row(0, y) + x0;
    const uint8_t* HWY_RESTRICT bg = job.backPlanes.row(1, y) + x0;
    const uint8_t* HWY_RESTRICT bb = job.backPlanes.row(2, y) + x0;
    const DF df;
    const int lanes = static_cast<int>(hn::Lanes(df));
    const VF similarity = hn::Set(df, job.similarity);
    const VF broderSmooth = hn::Set(df, job.broderSmooth);
    const VF reduceFlow = hn::Set(df, job.reduceFlow);
    const VF keep = hn::Sub(hn::Set(df, 1.0f), hn::Set(df, job.blend));
    const VF one = hn::Set(df, 1.0f);
    int x = 0;
    for (; x + lanes <= n; x += lanes) {
        const VF r0 = hn::Load(df, cr + x);
        const VF g0 = hn::Load(df, cg + x);
        const VF b0 = hn::Load(df, cb + x);
        VF d = keyDistanceVector(r0, g0, b0, job.chromaKey);
        d = hn::Add(d, hn::LoadU(df, up + x - 1));
        d = hn::Add(d, hn::LoadU(df, up + x));
        d = hn::Add(d, hn::LoadU(df, up + x + 1));
        d = hn::Add(d, hn::LoadU(df, mid + x - 1));
        d = hn::Add(d, hn::LoadU(df, mid + x + 1));
        d = hn::Add(d, hn::LoadU(df, down + x - 1));
        d = hn::Add(d, hn::LoadU(df, down + x));
        d = hn::Add(d, hn::LoadU(df, down + x + 1));
        d = hn::Div(d, hn::Set(df, 9.0f));
        const VF base = hn::Sub(d, similarity);
        const VF full = power15Vector(clamp01Vector(hn::Div(base, broderSmooth)));
        const VF spill = power15Vector(clamp01Vector(hn::Div(base, reduceFlow)));
        const VF grey = hn::Add(hn::Add(hn::Mul(hn::Set(df, 0.2126f), r0), hn::Mul(hn::Set(df, 0.7152f), g0)),
            hn::Mul(hn::Set(df, 0.0722f), b0));
        const VF gr = clamp01Vector(grey);
        const VF rest = hn::Mul(gr, hn::Sub(one, spill));
        const VF alpha = hn::Mul(full, keep);
        const VF behind = hn::Sub(one, alpha);
        hn::Store(hn::Add(hn::Mul(levelVector(br + x), behind), hn::Mul(hn::Add(rest, hn::Mul(r0, spill)), alpha)),
            df, cr + x);
        hn::Store(hn::Add(hn::Mul(levelVector(bg + x), behind), hn::Mul(hn::Add(rest, hn::Mul(g0, spill)), alpha)),
            df, cg + x);
        hn::Store(hn::Add(hn::Mul(levelVector(bb + x), behind), hn::Mul(hn::Add(rest, hn::Mul(b0, spill)), alpha)),
            df, cb + x);
    }
    for (; x < n; ++x) {
        keyPixel(job, up + x, mid + x, down + x, level[br[x]], level[bg[x]], level[bb[x]], cr[x], cg[x], cb[x]);
    }
}

void Colour(const FastPlanes& in, const FastPlanes& out, const FastColourJob& job, int y0, int y1)
{
    alignas(64) float cr[kChunk];
    alignas(64) float cg[kChunk];
    alignas(64) float cb[kChunk];
    const float* level = job.level;
    const int width = job.width;
    for (int y = y0; y < y1; ++y) {
        for (int x0 = 0; x0 < width; x0 += kChunk) {
            const int n = std::min(kChunk, width - x0);
            const uint8_t* HWY_RESTRICT sr = in.row(0, y) + x0;
            const uint8_t* HWY_RESTRICT sg = in.row(1, y) + x0;
            const uint8_t* HWY_RESTRICT sb = in.row(2, y) + x0;
            if (job.hls) {
                const int lanes = static_cast<int>(hn::Lanes(DF()));
                int x = 0;
                for (; x + lanes <= n; x += lanes) {
                    hlsVector(job, sr + x, sg + x, sb + x, cr + x, cg + x, cb + x);
                }
                for (; x < n; ++x) {
                    const int32_t r = job.rounded[sr[x]];
                    const int32_t g = job.rounded[sg[x]];
                    const int32_t b = job.rounded[sb[x]];
                    const int32_t y100 = 30 * r + 59 * g + 11 * b;
                    const int32_t u100 = 70 * r - 59 * g - 11 * b;
                    const int32_t v100 = -30 * r - 59 * g + 89 * b;
                    const int32_t s
                        = static_cast<int32_t>(std::sqrt(static_cast<double>(u100 * u100 + v100 * v100))) / 100;
                    const int32_t h
                        = s > 0 ? (u100 == 0 ? (v100 > 0 ? 0 : 180) : hueOf(u100, v100, job.directions)) : 0;
                    const float Y = job.lightness[y100];
                    const int32_t s2 = job.saturated[s];
                    const float U = static_cast<float>(s2) * job.sine[h];
                    const float V = static_cast<float>(s2) * job.cosine[h];
                    const float red = Y + U;
                    const float green = Y - (0.3f / 0.59f) * U - (0.11f / 0.59f) * V;
                    const float blue = Y + V;
                    cr[x] = std::clamp(red, 0.0f, 255.0f) / 255.0f;
                    cg[x] = std::clamp(green, 0.0f, 255.0f) / 255.0f;
                    cb[x] = std::clamp(blue, 0.0f, 255.0f) / 255.0f;
                }
            } else {
                const DF df;
                const int lanes = static_cast<int>(hn::Lanes(df));
                int x = 0;
                for (; x + lanes <= n; x += lanes) {
                    hn::Store(levelVector(sr + x), df, cr + x);
                    hn::Store(levelVector(sg + x), df, cg + x);
                    hn::Store(levelVector(sb + x), df, cb + x);
                }
                for (; x < n; ++x) {
                    cr[x] = level[sr[x]];
                    cg[x] = level[sg[x]];
                    cb[x] = level[sb[x]];
                }
            }
            if (job.contrast) {
                const float k = job.contrastFactor;
                for (int x = 0; x < n; ++x) {
                    cr[x] = 0.5f + (cr[x] - 0.5f) * k;
                    cg[x] = 0.5f + (cg[x] - 0.5f) * k;
                    cb[x] = 0.5f + (cb[x] - 0.5f) * k;
                }
            }
            if (job.balance) {
                const float dr = job.shift[0];
                const float dg = job.shift[1];
                const float db = job.shift[2];
                for (int x = 0; x < n; ++x) {
                    cr[x] = clamp01(cr[x] + dr);
                    cg[x] = clamp01(cg[x] + dg);
                    cb[x] = clamp01(cb[x] + db);
                }
            }
            if (job.filter) {
                filterRun(job, y, x0, n, cr, cg, cb);
            }
            if (job.key) {
                keyRun(job, y, x0, n, cr, cg, cb);
            }
            uint8_t* HWY_RESTRICT outR = out.row(0, y) + x0;
            uint8_t* HWY_RESTRICT outG = out.row(1, y) + x0;
            uint8_t* HWY_RESTRICT outB = out.row(2, y) + x0;
            const DF df;
            const int lanes = static_cast<int>(hn::Lanes(df));
            int x = 0;
            for (; x + lanes <= n; x += lanes) {
                storeLevels(levelsOf(hn::Load(df, cr + x)), outR + x);
                storeLevels(levelsOf(hn::Load(df, cg + x)), outG + x);
                storeLevels(levelsOf(hn::Load(df, cb + x)), outB + x);
            }
            for (; x < n; ++x) {
                outR[x] = levelOf(cr[x]);
                outG[x] = levelOf(cg[x]);
                outB[x] = levelOf(cb[x]);
            }
        }
        edgeRow(out.row(0, y), width);
        edgeRow(out.row(1, y), width);
        edgeRow(out.row(2, y), width);
    }
}

const FastEffectKernels* Kernels()
{
    static const FastEffectKernels kernels {
        hwy::TargetName(HWY_TARGET), &Split, &Join, &Opaque, &Stretch, &Bilateral, &Sharpen, &KeyDistance, &Colour};
    return &kernels;
}

} // namespace HWY_NAMESPACE
} // namespace fast_effects
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

namespace {

struct KernelEntry {
    int64_t target;
    const FastEffectKernels* (*kernels)();
};

// Best first; the last one runs anywhere.
constexpr KernelEntry kEntries[] = {
#if HWY_TARGETS & HWY_AVX3
    {HWY_AVX3, &fast_effects::N_AVX3::Kernels},
#endif
#if HWY_TARGETS & HWY_AVX2
    {HWY_AVX2, &fast_effects::N_AVX2::Kernels},
#endif
#if HWY_TARGETS & HWY_SSE4
    {HWY_SSE4, &fast_effects::N_SSE4::Kernels},
#endif
#if HWY_TARGETS & HWY_EMU128
    {HWY_EMU128, &fast_effects::N_EMU128::Kernels},
#endif
#if HWY_TARGETS & HWY_SCALAR
    {HWY_SCALAR, &fast_effects::N_SCALAR::Kernels},
#endif
};

} // namespace

std::vector<int64_t> FastEffectKernels::targets()
{
    std::vector<int64_t> list;
    const int64_t supported = hwy::SupportedTargets();
    for (const KernelEntry& entry : kEntries) {
        if ((entry.target & supported) != 0 || entry.target == HWY_SCALAR || entry.target == HWY_EMU128) {
            list.push_back(entry.target);
        }
    }
    return list;
}

const FastEffectKernels& FastEffectKernels::forTarget(int64_t target)
{
    for (const KernelEntry& entry : kEntries) {
        if (entry.target == target) {
            return *entry.kernels();
        }
    }
    return best();
}

const FastEffectKernels& FastEffectKernels::best()
{
    static const FastEffectKernels& chosen = forTarget(targets().front());
    return chosen;
}

#endif // HWY_ONCE
