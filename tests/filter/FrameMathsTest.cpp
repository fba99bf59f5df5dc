#include "filter/FrameDelivery.h"
#include "filter/FrameFitter.h"
#include "filter/SplashPicture.h"
#include "picture/VectorUnits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace {

// ---- A plain restatement of the delivery maths, pixel by pixel, scaling the
// whole picture before cutting it. The fitter must match it byte for byte.

std::uint8_t channel(const std::vector<std::uint8_t>& p, int w, int h, int x, int y, int c, bool& outside)
{
    outside = x < 0 || y < 0 || x >= w || y >= h;
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    return (outside && c == 3) ? 0 : p[(std::size_t(y) * w + x) * 4 + c];
}

std::vector<std::uint8_t> referenceScale(const std::vector<std::uint8_t>& src, int sw, int sh, int dw, int dh)
{
    std::vector<std::uint8_t> out(std::size_t(dw) * dh * 4);
    const int xr = (sw * 65536) / dw + 1, yr = (sh * 65536) / dh + 1;
    const int ex = (xr >> 1) - 32768, ey = (yr >> 1) - 32768;
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
            const int sx = x * xr + ex, sy = y * yr + ey;
            const int x0 = sx >> 16, y0 = sy >> 16, u = (sx >> 8) & 255, v = (sy >> 8) & 255;
            for (int c = 0; c < 4; ++c) {
                bool o;
                const std::uint16_t p00 = channel(src, sw, sh, x0, y0, c, o);
                const std::uint16_t p01 = channel(src, sw, sh, x0 + 1, y0, c, o);
                const std::uint16_t p10 = channel(src, sw, sh, x0, y0 + 1, c, o);
                const std::uint16_t p11 = channel(src, sw, sh, x0 + 1, y0 + 1, c, o);
                const std::uint16_t top = std::uint16_t(p00 * 256 + (p01 - p00) * u) >> 8;
                const std::uint16_t bottom = std::uint16_t(p10 * 256 + (p11 - p10) * u) >> 8;
                out[(std::size_t(y) * dw + x) * 4 + c] = std::uint16_t(top * 256 + (bottom - top) * v) >> 8;
            }
        }
    return out;
}

std::vector<std::uint8_t> referenceI420(const std::vector<std::uint8_t>& p, int w, int h)
{
    static std::int32_t t[9][256];
    const float coef[9] = {65.481f, 128.553f, 24.966f, 37.797f, 74.203f, 112.0f, 112.0f, 93.786f, 18.214f};
    for (int c = 0; c < 9; ++c)
        for (int i = 0; i < 256; ++i)
            t[c][i] = static_cast<std::int32_t>(static_cast<float>(i * 256) * coef[c]);
    std::vector<int> ys(std::size_t(w) * h), us(ys.size()), vs(ys.size());
    for (int row = 0; row < h; ++row) {
        const std::uint8_t* src = p.data() + std::size_t(h - 1 - row) * w * 4; // top-down
        for (int x = 0; x < w; ++x) {
            const int b = src[x * 4], g = src[x * 4 + 1], r = src[x * 4 + 2];
            const std::size_t i = std::size_t(row) * w + x;
            ys[i] = (t[0][r] + t[1][g] + t[2][b] + 1048576) >> 16;
            us[i] = (t[5][b] - t[4][g] - t[3][r] + 8388608) >> 16;
            vs[i] = (t[6][r] - t[7][g] - t[8][b] + 8388608) >> 16;
        }
    }
    std::vector<std::uint8_t> out(std::size_t(w) * h * 3 / 2);
    for (std::size_t i = 0; i < ys.size(); ++i)
        out[i] = std::uint8_t(ys[i]);
    std::size_t k = 0;
    for (int j = 0; j < h / 2; ++j)
        for (int i = 0; i < w / 2; ++i, ++k) {
            auto sum = [&](const std::vector<int>& v) {
                return (v[2 * j * w + 2 * i] + v[2 * j * w + 2 * i + 1] + v[(2 * j + 1) * w + 2 * i]
                           + v[(2 * j + 1) * w + 2 * i + 1])
                    >> 2;
            };
            out[std::size_t(w) * h + k] = std::uint8_t(sum(us));
            out[std::size_t(w) * h * 5 / 4 + k] = std::uint8_t(sum(vs));
        }
    return out;
}

std::vector<std::uint8_t> referenceFit(
    const std::vector<std::uint8_t>& src, int sw, int sh, int W, int H, FrameFitter::Format format)
{
    std::vector<std::uint8_t> kept(std::size_t(W) * H * 4);
    const double outAspect = double(W) / H, srcAspect = double(sw) / sh;
    if (outAspect > srcAspect) {
        const int h2 = int(double(sh) * W / sw);
        auto full = referenceScale(src, sw, sh, W, h2);
        std::memcpy(kept.data(), full.data() + std::size_t((h2 - H) / 2) * W * 4, kept.size());
    } else if (outAspect < srcAspect) {
        const int w2 = int(double(sw) * H / sh);
        auto full = referenceScale(src, sw, sh, w2, H);
        for (int y = 0; y < H; ++y)
            std::memcpy(kept.data() + std::size_t(y) * W * 4, full.data() + (std::size_t(y) * w2 + (w2 - W) / 2) * 4,
                std::size_t(W) * 4);
    } else {
        kept = referenceScale(src, sw, sh, W, H);
    }
    if (format == FrameFitter::Format::Rgb32)
        return kept;
    if (format == FrameFitter::Format::I420)
        return referenceI420(kept, W, H);
    std::vector<std::uint8_t> rgb;
    for (std::size_t i = 0; i < kept.size(); i += 4)
        rgb.insert(rgb.end(), {kept[i], kept[i + 1], kept[i + 2]});
    return rgb;
}

// A picture with gradients, hard edges and noise in every byte, alpha included.
std::vector<std::uint8_t> testPicture(int w, int h)
{
    std::vector<std::uint8_t> p(std::size_t(w) * h * 4);
    std::uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525 + 1013904223;
            std::uint8_t* px = &p[(std::size_t(y) * w + x) * 4];
            px[0] = std::uint8_t(x * 255 / w);
            px[1] = std::uint8_t(((x / 37 + y / 29) & 1) ? 250 : 5);
            px[2] = std::uint8_t(seed >> 24);
            px[3] = std::uint8_t(y * 255 / h ^ (seed >> 16));
        }
    return p;
}

struct FitCase {
    int sw, sh, W, H;
    FrameFitter::Format format;
};

class FitGolden : public ::testing::TestWithParam<FitCase> { };

TEST_P(FitGolden, MatchesTheSpecifiedMathsByteForByte)
{
    const FitCase c = GetParam();
    const auto src = testPicture(c.sw, c.sh);
    const auto expected = referenceFit(src, c.sw, c.sh, c.W, c.H, c.format);
    std::vector<std::uint8_t> out(expected.size() + 64, 0xEE);
    FrameFitter fitter;
    fitter.fit({src.data(), c.sw, c.sh, c.sw * 4}, c.W, c.H, c.format, out.data(), expected.size());
    ASSERT_EQ(0, std::memcmp(out.data(), expected.data(), expected.size()));
    EXPECT_EQ(out[expected.size()], 0xEE) << "wrote past the sample";
}

INSTANTIATE_TEST_SUITE_P(Delivery, FitGolden,
    ::testing::Values(FitCase {640, 480, 1280, 720, FrameFitter::Format::Rgb32},
        FitCase {640, 480, 1280, 720, FrameFitter::Format::Rgb24},
        FitCase {640, 480, 1280, 720, FrameFitter::Format::I420},
        FitCase {1280, 720, 720, 1280, FrameFitter::Format::Rgb32},
        FitCase {1280, 720, 720, 1280, FrameFitter::Format::Rgb24},
        FitCase {1280, 720, 720, 1280, FrameFitter::Format::I420},
        FitCase {1920, 1080, 640, 360, FrameFitter::Format::Rgb32},
        FitCase {1920, 1080, 640, 360, FrameFitter::Format::Rgb24},
        FitCase {1920, 1080, 640, 360, FrameFitter::Format::I420},
        FitCase {3, 2, 7, 5, FrameFitter::Format::Rgb32})); // every pixel near an edge

// The AVX-512 loops (with and without the byte permutes), the AVX2 loops
// and the SSE2 loops they fall back to must all give the specified bytes;
// widths that are no multiple of the vector steps leave tails to the
// narrower loops and the pixel-by-pixel code.
enum class Widest { Avx512Vbmi, Avx512, Avx2, Sse2 };

class VectorPaths : public ::testing::TestWithParam<Widest> {
protected:
    void SetUp() override
    {
        VectorUnits::allowVbmi(GetParam() == Widest::Avx512Vbmi);
        VectorUnits::allowAvx512(GetParam() == Widest::Avx512Vbmi || GetParam() == Widest::Avx512);
        VectorUnits::allowAvx2(GetParam() != Widest::Sse2);
    }
    void TearDown() override
    {
        VectorUnits::allowVbmi(true);
        VectorUnits::allowAvx512(true);
        VectorUnits::allowAvx2(true);
    }
};

TEST_P(VectorPaths, FitsMatchTheSpecifiedMaths)
{
    const FitCase cases[] = {{640, 480, 1280, 720, FrameFitter::Format::I420},
        {1280, 720, 720, 1280, FrameFitter::Format::Rgb24}, {1920, 1080, 1280, 720, FrameFitter::Format::I420},
        {1920, 1080, 640, 360, FrameFitter::Format::Rgb32}, {3, 2, 7, 5, FrameFitter::Format::Rgb24},
        {50, 31, 38, 22, FrameFitter::Format::I420}, {17, 40, 46, 10, FrameFitter::Format::Rgb24}};
    for (const FitCase& c : cases) {
        const auto src = testPicture(c.sw, c.sh);
        const auto expected = referenceFit(src, c.sw, c.sh, c.W, c.H, c.format);
        std::vector<std::uint8_t> out(expected.size());
        FrameFitter fitter;
        fitter.fit({src.data(), c.sw, c.sh, c.sw * 4}, c.W, c.H, c.format, out.data(), out.size());
        EXPECT_EQ(out, expected) << c.sw << "x" << c.sh << " to " << c.W << "x" << c.H;
    }
}

TEST_P(VectorPaths, SameSizeI420MatchesTheSpecifiedMaths)
{
    // 48 and 4400 wide: an odd number of 16-pixel steps, and rows longer than
    // one run of steps between the exact redos.
    for (const auto& [w, h] : {std::pair {1920, 1080}, std::pair {38, 22}, std::pair {2, 2}, std::pair {1282, 722},
             std::pair {48, 6}, std::pair {4400, 6}}) {
        const auto src = testPicture(w, h);
        const auto expected = referenceI420(src, w, h);
        std::vector<std::uint8_t> out(expected.size());
        FrameFitter().copySameSize(
            {src.data(), w, h, w * 4}, src.size(), FrameFitter::Format::I420, out.data(), out.size());
        EXPECT_EQ(out, expected) << w << "x" << h;
    }
}

// Every colour: each 2 × 2 block one colour, so that the chroma bytes are
// the per-pixel values themselves.
TEST_P(VectorPaths, EveryColourGivesTheTableValues)
{
    std::int32_t t[9][256];
    const float coef[9] = {65.481f, 128.553f, 24.966f, 37.797f, 74.203f, 112.0f, 112.0f, 93.786f, 18.214f};
    for (int c = 0; c < 9; ++c)
        for (int i = 0; i < 256; ++i)
            t[c][i] = static_cast<std::int32_t>(static_cast<float>(i * 256) * coef[c]);
    const int blocks = 65536; // all green and blue values of one red
    std::vector<std::uint8_t> row(std::size_t(blocks) * 8), luma(std::size_t(blocks) * 4), u(blocks), v(blocks);
    int wrong = 0;
    for (int r = 0; r < 256 && wrong == 0; ++r) {
        for (int i = 0; i < blocks; ++i) {
            const std::uint8_t px[4] = {std::uint8_t(i), std::uint8_t(i >> 8), std::uint8_t(r), std::uint8_t(i * 7)};
            std::memcpy(&row[std::size_t(i) * 8], px, 4);
            std::memcpy(&row[std::size_t(i) * 8 + 4], px, 4);
        }
        I420Converter::convertPair(
            row.data(), row.data(), 2 * blocks, luma.data(), luma.data() + 2 * blocks, u.data(), v.data(), blocks);
        for (int i = 0; i < blocks && wrong < 5; ++i) {
            const int b = i & 255, g = i >> 8;
            const int y = (t[0][r] + t[1][g] + t[2][b] + 1048576) >> 16;
            const int uu = (t[5][b] - t[4][g] - t[3][r] + 8388608) >> 16;
            const int vv = (t[6][r] - t[7][g] - t[8][b] + 8388608) >> 16;
            const bool same = luma[2 * i] == y && luma[2 * i + 1] == y && luma[2 * blocks + 2 * i] == y
                && luma[2 * blocks + 2 * i + 1] == y && u[i] == uu && v[i] == vv;
            if (!same) {
                ++wrong;
                ADD_FAILURE() << "R " << r << " G " << g << " B " << b << ": Y " << int(luma[2 * i]) << "/" << y
                              << " U " << int(u[i]) << "/" << uu << " V " << int(v[i]) << "/" << vv;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(I420AndScaling, VectorPaths,
    ::testing::Values(Widest::Avx512Vbmi, Widest::Avx512, Widest::Avx2, Widest::Sse2), [](const auto& info) {
        return info.param == Widest::Avx512Vbmi ? "Avx512VbmiWhereAvailable"
            : info.param == Widest::Avx512      ? "Avx512WhereAvailable"
            : info.param == Widest::Avx2        ? "Avx2WhereAvailable"
                                                : "Sse2";
    });

TEST(FrameFitter, CutsTheMiddleOfTheScaledPicture)
{
    auto wide = FrameFitter::plan(640, 480, 1280, 720);
    EXPECT_EQ(wide.fullHeight, 960);
    EXPECT_EQ(wide.skipY, 120);
    auto tall = FrameFitter::plan(1280, 720, 720, 1280);
    EXPECT_EQ(tall.fullWidth, 2275);
    EXPECT_EQ(tall.skipX, 777);
    auto same = FrameFitter::plan(1920, 1080, 640, 360);
    EXPECT_EQ(same.fullWidth, 640);
    EXPECT_EQ(same.skipX + same.skipY, 0);
}

TEST(FrameFitter, SameSizeFramesAreCopiedOrConverted)
{
    const int w = 8, h = 2;
    auto src = testPicture(w, h);
    std::vector<std::uint8_t> out(w * h * 4, 0);
    FrameFitter fitter;
    fitter.copySameSize({src.data(), w, h, w * 4}, 20, FrameFitter::Format::Rgb32, out.data(), out.size());
    EXPECT_EQ(0, std::memcmp(out.data(), src.data(), 20));
    EXPECT_EQ(out[20], 0) << "RGB32 copies the payload only";

    fitter.copySameSize({src.data(), w, h, w * 4}, src.size(), FrameFitter::Format::Rgb24, out.data(), out.size());
    for (int i = 0; i < w * h; ++i)
        ASSERT_EQ(0, std::memcmp(&out[i * 3], &src[i * 4], 3));

    // Black and white rows (the tables cut white to 234), the block averaged.
    std::vector<std::uint8_t> grey {255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<std::uint8_t> yuv(6);
    fitter.copySameSize({grey.data(), 2, 2, 8}, 16, FrameFitter::Format::I420, yuv.data(), yuv.size());
    EXPECT_EQ(yuv, (std::vector<std::uint8_t> {16, 16, 234, 234, 128, 128})) << "bottom-up in, top-down out";
}

class SteppingClock final : public FilterClock {
public:
    std::int64_t monotonicNs() const override { return now; }
    std::int32_t msWithinHour() const override { return 0; }
    std::int64_t now = 1'000'000'000;
};

// An area the engine wrote one 640 x 480 frame of 0x40 bytes into.
struct WrittenArea {
    WrittenArea()
    {
        FrameHeader header {};
        header.width = 640;
        header.height = 480;
        header.payloadBytes = 640 * 480 * 4;
        std::memcpy(record.data(), &header, sizeof header);
        access.setFrameData(record.data(), static_cast<std::int32_t>(record.size()));
    }
    ~WrittenArea() { std::free(area); }

    SharedFrameArea* area = static_cast<SharedFrameArea*>(std::calloc(1, sizeof(SharedFrameArea)));
    std::mutex frameLock, flagLock;
    SteppingClock clock;
    SharedAreaAccess access {*area, frameLock, flagLock, clock};
    std::vector<std::uint8_t> record = std::vector<std::uint8_t>(SharedFrameArea::kRecordBytes, 0x40);
};

TEST(FrameDelivery, StaleFramesGiveTheSplashAndStayStale)
{
    WrittenArea written;
    SharedFrameArea* area = written.area;
    SteppingClock& clock = written.clock;
    SharedAreaAccess& access = written.access;

    FrameDelivery delivery(&access);
    FrameDelivery splashOnly(nullptr);
    const std::size_t bytes = 640 * 480 * 3;
    std::vector<std::uint8_t> out(bytes), splash(bytes);
    splashOnly.fill(splash.data(), bytes, 640, 480, FrameFitter::Format::Rgb24);
    ASSERT_NE(splash, std::vector<std::uint8_t>(bytes, 0x40));

    clock.now += 2000'000'000;
    delivery.fill(out.data(), bytes, 640, 480, FrameFitter::Format::Rgb24);
    EXPECT_EQ(out, std::vector<std::uint8_t>(bytes, 0x40)) << "2000 ms: still the engine's frame";

    clock.now += 1'000'000;
    delivery.fill(out.data(), bytes, 640, 480, FrameFitter::Format::Rgb24);
    EXPECT_EQ(out, splash);
    EXPECT_EQ(area->frameValid, 0);
    clock.now -= 5'000'000'000;
    delivery.fill(out.data(), bytes, 640, 480, FrameFitter::Format::Rgb24);
    EXPECT_EQ(out, splash) << "a clock turned back does not revive the frame";
}

// A writer that leaves the count odd (it stalled, died in its write, or
// keeps starting writes it never ends) costs a fill one wait of a few
// milliseconds on the area's clock at most, however slowly the waiting
// thread gets its turns. Meanwhile the last good picture is served while
// its frame is fresh, then the splash.
TEST(FrameDelivery, AWriteThatDoesNotEndCostsABoundedWaitAndServesTheLastGoodPicture)
{
    WrittenArea written;
    SharedFrameArea* area = written.area;
    SharedAreaAccess& access = written.access;
    SteppingClock& clock = written.clock;
    const std::vector<std::uint8_t>& record = written.record;
    auto count = [&] {
        std::uint64_t value = 0;
        std::memcpy(&value, area->header.reserved + 8, sizeof value);
        return value;
    };
    auto setCount = [&](std::uint64_t value) { std::memcpy(area->header.reserved + 8, &value, sizeof value); };

    // Each turn the reader gives the writer takes 0.1 ms of the area's clock.
    int yields = 0;
    std::function<void()> onYield;
    FrameDelivery delivery(&access, [&] {
        ++yields;
        clock.now += 100'000;
        if (onYield)
            onYield();
    });
    const std::size_t bytes = 640 * 480 * 3;
    std::vector<std::uint8_t> out(bytes), splash(bytes);
    FrameDelivery(nullptr).fill(splash.data(), bytes, 640, 480, FrameFitter::Format::Rgb24);
    const std::vector<std::uint8_t> engine(bytes, 0x40);
    auto fill = [&] {
        std::fill(out.begin(), out.end(), 0);
        yields = 0;
        delivery.fill(out.data(), bytes, 640, 480, FrameFitter::Format::Rgb24);
    };

    // A live writer ends its write while the reader waits: its frame is taken.
    setCount(count() + 1);
    onYield = [&] { setCount(count() + 1); };
    fill();
    EXPECT_EQ(out, engine);
    EXPECT_EQ(yields, 1);

    // The writer dies mid-write: one wait of 4 ms, and the picture before it.
    onYield = nullptr;
    setCount(count() + 1);
    fill();
    EXPECT_EQ(yields, 40);
    EXPECT_EQ(out, engine) << "the last good picture stands in for the torn frame";
    fill();
    EXPECT_EQ(yields, 0) << "the same odd count is not waited for again";
    EXPECT_EQ(out, engine);

    // A writer that starts a new write for every fill never makes one wait
    // longer than the bound.
    for (int sample = 0; sample < 3; ++sample) {
        setCount(count() + 2);
        fill();
        EXPECT_EQ(yields, 40) << sample;
        EXPECT_EQ(out, engine) << sample;
    }

    // Another size than the last good picture's has only the splash.
    std::vector<std::uint8_t> small(320 * 240 * 3), smallSplash(small.size());
    FrameDelivery(nullptr).fill(smallSplash.data(), small.size(), 320, 240, FrameFitter::Format::Rgb24);
    delivery.fill(small.data(), small.size(), 320, 240, FrameFitter::Format::Rgb24);
    EXPECT_EQ(small, smallSplash);

    // Once the last good frame is 2 s old it is stale like any other.
    clock.now += 2000'000'000;
    fill();
    EXPECT_EQ(out, splash);

    // A new writer: its write counts on past the dead one and its frame is shown.
    const std::uint64_t dead = count();
    ASSERT_EQ(access.setFrameData(record.data(), static_cast<std::int32_t>(record.size())), S_OK);
    EXPECT_EQ(count() % 2, 0u);
    EXPECT_GT(count(), dead + 1);
    fill();
    EXPECT_EQ(out, engine);
    EXPECT_EQ(yields, 0);
}

// A writer whose writes overlap every copy (each copy sees the count move)
// leaves no whole frame to hand out: the last good picture stands in.
TEST(FrameDelivery, WritesOverlappingEveryCopyGiveTheLastGoodPictureNotAMixedOne)
{
    WrittenArea written;
    SharedFrameArea* area = written.area;
    FrameDelivery delivery(&written.access);
    const FrameDelivery::Output output {640, 480, FrameFitter::Format::Rgb32, 0};
    std::vector<std::uint8_t> out(640 * 480 * 4);
    const std::vector<std::uint8_t> good(out.size(), 0x40);
    ASSERT_TRUE(delivery.deliverFrame(out.data(), out.size(), output, [&](const SharedAreaAccess::Frame&) {
        out = good;
        return true;
    }));

    int copies = 0;
    const bool delivered = delivery.deliverFrame(out.data(), out.size(), output, [&](const SharedAreaAccess::Frame&) {
        ++copies;
        std::fill(out.begin(), out.end(), 0x99);
        std::uint64_t count = 0;
        std::memcpy(&count, area->header.reserved + 8, sizeof count);
        count += 2; // a whole write began and ended during the copy
        std::memcpy(area->header.reserved + 8, &count, sizeof count);
        return true;
    });
    EXPECT_EQ(copies, 4);
    EXPECT_TRUE(delivered);
    EXPECT_EQ(out, good);
}

// A caller that keeps its pictures itself (a PipeWire node's buffers) has no
// copy made of each. When no whole frame can be had, its last picture stands
// in from where it holds it, while its frame is fresh; never a mixed one.
TEST(FrameDelivery, APictureTheCallerHoldsStandsInFromWhereItIs)
{
    enum class Held { Nowhere, InAnotherBuffer, InTheBufferItself };
    struct Case {
        const char* name;
        bool overlapping; // writes overlap every copy; else a write never ends
        Held held;
        std::int64_t laterNs;
        bool standsIn;
    };
    const Case cases[] = {
        {"a write that never ends, held in another buffer", false, Held::InAnotherBuffer, 0, true},
        {"a write that never ends, held in the buffer itself", false, Held::InTheBufferItself, 0, true},
        {"a write that never ends, held nowhere", false, Held::Nowhere, 0, false},
        {"a write that never ends, the held picture's frame stale", false, Held::InAnotherBuffer, 2001'000'000, false},
        {"writes overlapping every copy, held in another buffer", true, Held::InAnotherBuffer, 0, true},
        // Its copies wrote over the picture held there.
        {"writes overlapping every copy, held in the buffer itself", true, Held::InTheBufferItself, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WrittenArea written;
        SharedFrameArea* area = written.area;
        auto moveCount = [&](std::uint64_t by) {
            std::uint64_t count = 0;
            std::memcpy(&count, area->header.reserved + 8, sizeof count);
            count += by;
            std::memcpy(area->header.reserved + 8, &count, sizeof count);
        };
        FrameDelivery delivery(
            &written.access, [&] { written.clock.now += 100'000; }, FrameDelivery::LastPicture::HeldByCaller);
        const FrameDelivery::Output output {640, 480, FrameFitter::Format::Rgb32, 0};
        const std::size_t bytes = 640 * 480 * 4;
        const std::vector<std::uint8_t> good(bytes, 0x40);
        std::vector<std::uint8_t> last(bytes), next(bytes);
        ASSERT_TRUE(delivery.deliverFrame(last.data(), bytes, output, [&](const SharedAreaAccess::Frame&) {
            last = good;
            return true;
        }));

        std::vector<std::uint8_t>& out = c.held == Held::InTheBufferItself ? last : next;
        const std::uint8_t* held = c.held == Held::Nowhere ? nullptr : last.data();
        written.clock.now += c.laterNs;
        if (!c.overlapping)
            moveCount(1);
        const bool delivered = delivery.deliverFrame(
            out.data(), bytes, output,
            [&](const SharedAreaAccess::Frame&) {
                std::fill(out.begin(), out.end(), 0x99);
                moveCount(2); // a whole write began and ended during the copy
                return true;
            },
            held);
        EXPECT_EQ(delivered, c.standsIn);
        if (c.standsIn) {
            EXPECT_EQ(out, good);
        }
    }
}

TEST(FrameDelivery, SplashFollowsTheOutputsOrientation)
{
    SplashPicture landscape, portrait;
    ASSERT_TRUE(landscape.load(105));
    ASSERT_TRUE(portrait.load(108));
    EXPECT_EQ(landscape.picture().width * 1000 + landscape.picture().height, 640480);
    EXPECT_EQ(portrait.picture().width * 1000 + portrait.picture().height, 360640);

    struct Case {
        int width, height;
        const SplashPicture* expected;
    } cases[] = {{640, 480, &landscape}, {360, 640, &portrait}, {64, 64, &portrait}, {65, 64, &landscape}};
    for (const auto& c : cases) {
        const std::size_t bytes = std::size_t(c.width) * c.height * 4;
        std::vector<std::uint8_t> out(bytes), expected(bytes);
        FrameDelivery(nullptr).fill(out.data(), bytes, c.width, c.height, FrameFitter::Format::Rgb32);
        FrameFitter().fit(c.expected->picture(), c.width, c.height, FrameFitter::Format::Rgb32, expected.data(), bytes);
        EXPECT_EQ(out, expected) << c.width << "x" << c.height;
    }

    // Rows come bottom-up: the first row in memory is the lit floor, the
    // last the dark top of the stage.
    const BilinearScaler::Picture p = landscape.picture();
    const std::uint8_t* bottom = p.pixels + 20 * 4;
    const std::uint8_t* top = p.pixels + std::size_t(p.height - 1) * p.stride + 20 * 4;
    EXPECT_GT(int(bottom[0]), int(top[0]) + 20);
}

// With no engine a client sees the splash whole at the sizes it asks for:
// of the logo and the name (the near-white parts of the picture scaled to
// cover the output) nothing lies in what the fit cuts off, and they keep a
// margin from the output's top and bottom.
TEST(FrameDelivery, TheSplashShowsItsLogoWholeAtEverySizeAsked)
{
    // Near-white pixels of the splash delivered at that size, by upright row.
    const auto whiteRows = [](int width, int height) {
        const std::size_t bytes = std::size_t(width) * height * 4;
        std::vector<std::uint8_t> out(bytes);
        FrameDelivery(nullptr).fill(out.data(), bytes, width, height, FrameFitter::Format::Rgb32);
        std::vector<int> rows(height);
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row = out.data() + std::size_t(height - 1 - y) * width * 4; // rows bottom-up
            for (int x = 0; x < width; ++x)
                rows[y] += row[x * 4] >= 225 && row[x * 4 + 1] >= 225 && row[x * 4 + 2] >= 225;
        }
        return rows;
    };
    const std::pair<int, int> sizes[] = {{640, 480}, {1280, 720}, {1920, 1080}, {1024, 576}, {720, 405}};
    for (const auto& [width, height] : sizes) {
        const FrameFitter::Plan plan = FrameFitter::plan(640, 480, width, height);
        ASSERT_EQ(plan.skipX, 0) << width << "x" << height;
        // The picture before the cut (its own shape, so nothing is cut).
        const std::vector<int> whole = whiteRows(plan.fullWidth, plan.fullHeight);
        int cut = 0;
        for (int y = 0; y < plan.fullHeight; ++y)
            if (y < plan.skipY || y >= plan.skipY + height)
                cut += whole[y];
        EXPECT_EQ(cut, 0) << width << "x" << height << ": near-white pixels cut off";

        const std::vector<int> shown = whiteRows(width, height);
        int first = -1, last = -1;
        for (int y = 0; y < height; ++y)
            if (shown[y] > 0) {
                first = first < 0 ? y : first;
                last = y;
            }
        EXPECT_GE(first, height / 20) << width << "x" << height;
        EXPECT_LE(last, height - height / 20) << width << "x" << height;
    }
}

} // namespace
