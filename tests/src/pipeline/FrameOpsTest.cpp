/*
 * Checks the pixel routines of FrameOps on pictures held in memory. A test fills a Picture, hands
 * its view to a routine and reads the result back with at(), rowIs() or columnIs(). Expected
 * values come from worked geometry, from another FrameOps routine, or from referenceSample(),
 * which spells out the scaler's arithmetic. The two fits also borrow scratch memory from Buffers,
 * which stays alive until their result has been read. The limit set by limitVectorBits() outlasts
 * the call, so the tests that change it end by setting 512.
 */
#include "src/pipeline/FrameOps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr std::uint32_t kBlack = 0xFF000000u;

// Owns tightly packed 32-bit pixels. The view only borrows them, so it must not outlive the
// Picture or a change of the vector's size.
struct Picture {
    std::vector<std::uint32_t> pixels;
    int width, height;
    Picture(int w, int h, std::uint32_t fill)
        : pixels(std::size_t(w) * h, fill)
        , width(w)
        , height(h)
    {
    }
    PictureView view() { return {reinterpret_cast<std::uint8_t*>(pixels.data()), width, height, width * 4}; }
};

std::uint32_t at(const PictureView& v, int x, int y)
{
    std::uint32_t p;
    // Copied rather than read through a cast pointer, because a row is a byte pointer and need not
    // be aligned for 32 bits. Nothing checks the range: x and y must lie inside the view.
    std::memcpy(&p, v.row(y) + x * 4, 4);
    return p;
}

class Buffers {
public:
    Buffers()
        : a_(std::make_unique<std::uint8_t[]>(FrameOps::kScalerBufferBytes))
        , b_(std::make_unique<std::uint8_t[]>(FrameOps::kScalerBufferBytes))
    {
    }
    // Lends raw pointers; ownership stays here, so the pair is valid only while this object lives.
    ScalerBufferPair pair() const { return {a_.get(), b_.get()}; }

private:
    std::unique_ptr<std::uint8_t[]> a_, b_;
};

// Compares alpha as well as colour. A view without rows gives true, so the size has to be checked
// separately.
bool columnIs(const PictureView& v, int x, std::uint32_t colour)
{
    for (int y = 0; y < v.height; ++y)
        if (at(v, x, y) != colour)
            return false;
    return true;
}

bool rowIs(const PictureView& v, int y, std::uint32_t colour)
{
    for (int x = 0; x < v.width; ++x)
        if (at(v, x, y) != colour)
            return false;
    return true;
}

} // namespace

TEST(FrameOps, LetterboxPutsBarsWhereTheShapesDiffer)
{
    const std::uint32_t red = 0xFFFF0000u;
    Buffers buffers;
    struct Case {
        int sw, sh, tw, th;
        int firstInside, lastInside; // columns (wide target) or rows (tall target)
        bool columns;
    };
    // 640 x 480 grows by 1.5 to 960 x 720, leaving (1280 - 960) / 2 = 160 columns each side, so
    // the picture ends at column 1119. 1280 x 720 halves to 640 x 360, leaving 60 rows above and
    // below, so it ends at row 419.
    const Case cases[] = {
        {640, 480, 1280, 720, 160, 1119, true},
        {1280, 720, 640, 480, 60, 419, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.tw << "x" << c.th);
        Picture src(c.sw, c.sh, red);
        const PictureView out
            = FrameOps::letterboxFit(src.view().pixels, c.sw, c.sh, c.sw * 4, c.tw, c.th, buffers.pair());
        ASSERT_EQ(out.width, c.tw);
        ASSERT_EQ(out.height, c.th);
        const int size = c.columns ? c.tw : c.th;
        for (int i = 0; i < size; ++i) {
            const bool inside = i >= c.firstInside && i <= c.lastInside;
            // The match can be exact even on the picture's outermost line: neighbours outside the
            // source repeat its edge colour with alpha 255, and this red is opaque already.
            const std::uint32_t want = inside ? red : kBlack;
            ASSERT_TRUE(c.columns ? columnIs(out, i, want) : rowIs(out, i, want)) << "line " << i;
        }
    }
}

TEST(FrameOps, CoverKeepsTheMiddleColumns)
{
    Buffers buffers;
    struct Case {
        int sw, sh, tw, th, scaledWidth;
    };
    // The scaled width is the source width times the height ratio, rounded down: 640 * 1280 / 480
    // = 1706 and 1280 * 480 / 720 = 853.
    const Case cases[] = {{640, 480, 720, 1280, 1706}, {1280, 720, 640, 480, 853}};
    for (const Case& c : cases) {
        // Each source column carries its own number, so the cut shows in the result.
        Picture src(c.sw, c.sh, 0);
        for (int y = 0; y < c.sh; ++y)
            for (int x = 0; x < c.sw; ++x)
                src.pixels[std::size_t(y) * c.sw + x] = 0xFF000000u | std::uint32_t(x);
        const PictureView out = FrameOps::coverFit(src.view().pixels, c.sw, c.sh, c.sw * 4, c.tw, c.th, buffers.pair());
        ASSERT_EQ(out.width, c.tw);
        // Reference: the same scale to the full cover width, then the middle cut.
        Picture scaled(c.scaledWidth, c.th, 0);
        FrameOps::scale(src.view(), scaled.view());
        // An odd surplus loses its half: (853 - 640) / 2 gives 106, so one more column is cut on
        // the right than on the left. The other case starts at 493.
        const int first = (c.scaledWidth - c.tw) / 2;
        for (int x : {0, c.tw / 2, c.tw - 1})
            EXPECT_EQ(at(out, x, c.th / 2), at(scaled.view(), first + x, c.th / 2)) << x;
        // The mask drops the alpha, which would make the value nonzero by itself. Source column 0
        // carries the number 0, so any other number proves the cut.
        EXPECT_NE(at(out, 0, 0) & 0xFFFFFF, 0u) << "left edge is cut, not the source's first column";
    }
}

TEST(FrameOps, EqualShapesNeverPaintBars)
{
    Buffers buffers;
    Picture src(320, 180, 0xFF00FF00u);
    // Both fits share one signature, so one loop can call them through a pointer. 320 x 180 times
    // 4 is exactly 1280 x 720, which leaves nothing to pad or cut.
    for (auto fit : {&FrameOps::letterboxFit, &FrameOps::coverFit}) {
        const PictureView out = fit(src.view().pixels, 320, 180, 320 * 4, 1280, 720, buffers.pair());
        for (int y : {0, 359, 719})
            EXPECT_TRUE(rowIs(out, y, 0xFF00FF00u)) << y;
    }
}

TEST(FrameOps, CoverOfAnExtremeShapeStaysInsideTheBuffers)
{
    // Scaled whole, 4000 x 10 would need 288000 x 720 pixels of intermediate.
    Buffers buffers;
    // One solid colour: whichever few columns the fit picks, blending equal pixels has to give the
    // same value back.
    Picture src(4000, 10, 0xFF123456u);
    const PictureView out = FrameOps::coverFit(src.view().pixels, 4000, 10, 4000 * 4, 960, 720, buffers.pair());
    ASSERT_EQ(out.width, 960);
    ASSERT_EQ(out.height, 720);
    EXPECT_TRUE(rowIs(out, 0, 0xFF123456u));
    EXPECT_TRUE(rowIs(out, 719, 0xFF123456u));
}

TEST(FrameOps, CentredRowCopyDropsTheOddRowAtTheFarEnd)
{
    Picture src(2, 481, 0);
    // Each row holds its own number, so a copied row tells where it came from. With 481 rows for
    // 480, (481 - 480) / 2 = 0 rows are skipped at the start and row 480 is the one lost.
    for (int y = 0; y < 481; ++y)
        src.pixels[std::size_t(y) * 2] = src.pixels[std::size_t(y) * 2 + 1] = std::uint32_t(y);
    Picture dst(2, 480, 0);
    FrameOps::centredRowCopy(src.view(), dst.view());
    EXPECT_EQ(at(dst.view(), 0, 0), 0u);
    EXPECT_EQ(at(dst.view(), 0, 479), 479u);
}

// The scaler's rule written out pixel by pixel, with no shortcuts.
std::uint32_t referenceSample(const PictureView& s, int dw, int dh, int x, int y)
{
    // Source pixels per target pixel in 16.16 fixed point. The division rounds down and the 1
    // lifts the step just above the true ratio; for 4 to 8 pixels it is 32769. The scaler has to
    // use the same step, or the fractions drift apart along a row.
    const std::int64_t xr = (std::int64_t(s.width) << 16) / dw + 1, yr = (std::int64_t(s.height) << 16) / dh + 1;
    // Half a step forward and half a pixel back line up the pixel centres. For 4 to 8, x = 4 gives
    // 114692, which is column 1 and 192/256 of the way to column 2.
    const std::int64_t sx = x * xr + (xr >> 1) - 32768, sy = y * yr + (yr >> 1) - 32768;
    // The shift rounds towards minus infinity, so a position before the picture stays there: for 4
    // to 8, x = 0 gives -16384, hence x0 = -1 and u = 192.
    const int x0 = int(sx >> 16), y0 = int(sy >> 16), u = int((sx >> 8) & 255), v = int((sy >> 8) & 255);
    // Outside the picture the colour bytes repeat the nearest edge pixel, while byte 3, the alpha,
    // counts as 255.
    auto neighbour = [&](int px, int py, int byte) {
        const bool outside = px < 0 || py < 0 || px >= s.width || py >= s.height;
        if (outside && byte == 3)
            return 255;
        return int(s.row(std::clamp(py, 0, s.height - 1))[std::clamp(px, 0, s.width - 1) * 4 + byte]);
    };
    std::uint32_t result = 0;
    for (int byte = 0; byte < 4; ++byte) {
        const int p00 = neighbour(x0, y0, byte), p01 = neighbour(x0 + 1, y0, byte);
        const int p10 = neighbour(x0, y0 + 1, byte), p11 = neighbour(x0 + 1, y0 + 1, byte);
        // Rows are blended first, then the two results, and each step drops its remainder.
        // Blending in another order or rounding once at the end could differ by one, and the tests
        // compare exactly.
        const int top = (p00 * 256 + (p01 - p00) * u) >> 8;
        const int bottom = (p10 * 256 + (p11 - p10) * u) >> 8;
        result |= std::uint32_t((top * 256 + (bottom - top) * v) >> 8) << (8 * byte);
    }
    return result;
}

TEST(FrameOps, ScaleMatchesTheBilinearRuleEverywhere)
{
    std::uint32_t seed = 12345;
    Picture src(37, 23, 0);
    for (auto& p : src.pixels) {
        // Unsigned arithmetic wraps at 32 bits, so the fixed seed gives the same varied pixels,
        // alpha included, in every run.
        seed = seed * 1664525u + 1013904223u;
        p = seed;
    }
    // Growth, shrinking, and a mix of both in {100, 7}. At 37 x 23 the fractions are all 0, so the
    // source must come back unchanged; at 1 x 1 the sample lands on the middle pixel, 18,11.
    const std::pair<int, int> sizes[] = {{64, 48}, {17, 11}, {37, 23}, {100, 7}, {1, 1}};
    for (auto [dw, dh] : sizes) {
        Picture dst(dw, dh, 0);
        FrameOps::scale(src.view(), dst.view());
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw; ++x)
                ASSERT_EQ(at(dst.view(), x, y), referenceSample(src.view(), dw, dh, x, y))
                    << dw << "x" << dh << " at " << x << "," << y;
    }
}

TEST(FrameOps, ScaleMatchesTheBilinearRuleAtEveryVectorWidthInsideWiderRows)
{
    std::uint32_t seed = 777;
    Picture src(203, 97, 0);
    for (auto& p : src.pixels) {
        seed = seed * 1664525u + 1013904223u;
        p = seed;
    }
    // Halving, thirds, uneven shrinks and a growth, written into the middle
    // of wider rows as the letterbox does: the pixels either side stay.
    const std::pair<int, int> sizes[] = {{101, 48}, {67, 32}, {45, 97}, {150, 61}, {300, 130}};
    constexpr std::uint32_t kUntouched = 0x12345678u;
    for (int bits : {128, 256, 512}) {
        FrameOps::limitVectorBits(bits);
        for (auto [dw, dh] : sizes) {
            Picture canvas(dw + 10, dh, kUntouched);
            // Starts 5 pixels into each row but keeps the canvas's stride, so the scaler must step
            // by the stride and not by dw * 4.
            const PictureView dst {canvas.view().pixels + 5 * 4, dw, dh, canvas.width * 4};
            FrameOps::scale(src.view(), dst);
            for (int y = 0; y < dh; ++y) {
                for (int x = 0; x < dw; ++x)
                    ASSERT_EQ(at(dst, x, y), referenceSample(src.view(), dw, dh, x, y))
                        << bits << " bits, " << dw << "x" << dh << " at " << x << "," << y;
                // The picture covers canvas columns 5 to dw + 4; these two are its direct
                // neighbours, where a vector store that is too wide would show first.
                ASSERT_EQ(at(canvas.view(), 4, y), kUntouched);
                ASSERT_EQ(at(canvas.view(), dw + 5, y), kUntouched);
            }
        }
    }
    FrameOps::limitVectorBits(512);
}

// The copy and the preview made from one read of the frame are a plain copy
// and letterboxInto, byte for byte: for halving fits (the 1280 x 720 frame's
// preview) at any placement of the copy, for other fits, at every vector
// width, with the copy cut short, and with the bars left as they are.
TEST(FrameOps, CopyAndLetterboxEqualsACopyAndTheLetterboxApart)
{
    struct Case {
        int sw, sh, tw, th;
    } cases[] = {{1280, 720, 640, 480}, {64, 36, 32, 24}, {48, 40, 24, 20}, {97, 61, 40, 30}, {1920, 1080, 640, 480}};
    constexpr std::uint8_t kUntouched = 0xA5;
    for (const Case& c : cases) {
        Picture src(c.sw, c.sh, 0);
        std::uint32_t seed = 99;
        for (auto& p : src.pixels) {
            seed = seed * 1664525u + 1013904223u;
            p = seed;
        }
        Picture expected(c.tw, c.th, 0x12345678u);
        FrameOps::letterboxInto(src.view(), expected.view());
        const std::size_t bytes = std::size_t(c.sw) * c.sh * 4;
        for (int bits : {256, 512}) {
            FrameOps::limitVectorBits(bits);
            // Distances in bytes from a 64-byte boundary: on it, off it by whole pixels, and 17,
            // which splits a pixel.
            for (std::size_t offset : {0, 4, 17, 48, 60}) {
                // The second cut drops one whole row and 25 pixels more, so the copy ends in the
                // middle of a row. The preview must still be complete.
                for (std::size_t cut : {std::size_t(0), std::size_t(4 * c.sw + 100)}) {
                    SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " into " << c.tw << "x" << c.th << ", "
                                                    << bits << " bits, copy at " << offset << ", cut by " << cut);
                    // Alignment takes at most 63 bytes and the offset at most 60, so 128 spare
                    // bytes leave some untouched ones behind the copy.
                    std::vector<std::uint8_t> area(bytes + 128, kUntouched);
                    // Moves up to the next 64-byte boundary; the outer remainder turns a step of
                    // 64 into 0 when the address is already on one.
                    std::uint8_t* copy
                        = area.data() + (64 - reinterpret_cast<std::uintptr_t>(area.data()) % 64) % 64 + offset;
                    Picture preview(c.tw, c.th, 0x12345678u);
                    FrameOps::copyAndLetterbox(src.view(), copy, bytes - cut, preview.view(), true);
                    ASSERT_EQ(std::memcmp(copy, src.pixels.data(), bytes - cut), 0);
                    // Covers the cut bytes as well as the spare ones, so a copy that ignores its
                    // length is caught.
                    ASSERT_TRUE(std::all_of(
                        copy + bytes - cut, area.data() + area.size(), [](std::uint8_t b) { return b == kUntouched; }));
                    ASSERT_TRUE(std::all_of(area.data(), copy, [](std::uint8_t b) { return b == kUntouched; }));
                    ASSERT_EQ(preview.pixels, expected.pixels);
                }
            }
        }
        // Bars already there are left alone; the picture between them is made.
        Picture kept(c.tw, c.th, 0x0BADCAFEu);
        std::vector<std::uint8_t> copy(bytes);
        FrameOps::copyAndLetterbox(src.view(), copy.data(), bytes, kept.view(), false);
        const FitArea area = FrameOps::letterboxArea(c.sw, c.sh, c.tw, c.th);
        for (int y = 0; y < c.th; ++y) {
            for (int x = 0; x < c.tw; ++x) {
                const bool bar = x < area.x || x >= area.x + area.width || y < area.y || y >= area.y + area.height;
                ASSERT_EQ(at(kept.view(), x, y), bar ? 0x0BADCAFEu : at(expected.view(), x, y)) << x << "," << y;
            }
        }
    }
    FrameOps::limitVectorBits(512);
}

TEST(FrameOps, ScaleForcesOpaqueAlphaOnlyFromOutsideNeighbours)
{
    Picture src(4, 4, 0x00102030u); // alpha 0 inside
    Picture dst(8, 8, 0);
    FrameOps::scale(src.view(), dst.view());
    EXPECT_EQ(at(dst.view(), 4, 4) & 0xFFFFFFu, 0x102030u);
    EXPECT_EQ(at(dst.view(), 4, 4) >> 24, 0u) << "interior keeps the source alpha";
    // For x = 7 the position is column 3 and 64/256 of the way to column 4, which is outside; the
    // same holds for y. The alpha becomes 63 on the upper row, 255 on the lower, and 111 between
    // them.
    EXPECT_GT(at(dst.view(), 7, 7) >> 24, 0u) << "the last row and column blend with opaque outside pixels";
}

TEST(FrameOps, WarpWithoutStrengthRepeatsTheLastColumnAndRow)
{
    Picture pic(6, 4, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            pic.pixels[std::size_t(y) * 6 + x] = 0x00000000u | std::uint32_t(x * 10 + y);
    FrameOps::horizontalWarp(pic.view(), 0.0f);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            // The last column shows column 4 and the last row shows row 2, so the corner expects 4
            // * 10 + 2 = 42. The source alpha is 0 and the expected one 255, so the warp must also
            // make pixels opaque.
            const int sx = x == 5 ? 4 : x, sy = y == 3 ? 2 : y;
            EXPECT_EQ(at(pic.view(), x, y), 0xFF000000u | std::uint32_t(sx * 10 + sy)) << x << "," << y;
        }
}

TEST(FrameOps, WarpOfOnePixelWideStaysInsideThePicture)
{
    // The pixel before the picture is a different colour: reading it would show.
    std::vector<std::uint32_t> memory = {0xFFFF0000u, 0xFF0000FFu, 0xFFFF0000u, 0xFF0000FFu};
    // The stride of 8 bytes puts the two rows at entries 1 and 3, both blue, each with a red entry
    // just before it. Repeating the column before the last one would land on that red.
    const PictureView oneWide {reinterpret_cast<std::uint8_t*>(memory.data() + 1), 1, 2, 8};
    FrameOps::horizontalWarp(oneWide, 1.0f);
    EXPECT_EQ(at(oneWide, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(at(oneWide, 0, 1), 0xFF0000FFu);
}

TEST(FrameOps, FilterBlendKeepsFullAndEmptyBytes)
{
    Picture frame(2, 1, 0);
    // White and black are the two ends a blend must not move here. The frame's alpha of 0x80
    // differs from the pendant's 0xFF, so taking the wrong alpha would show.
    frame.pixels = {0x80FFFFFFu, 0x80000000u};
    Picture pendant(2, 1, 0);
    pendant.pixels = {0xFFFFFFFFu, 0xFF7F3F1Fu};
    FrameOps::filterBlend(frame.view(), pendant.view());
    EXPECT_EQ(frame.pixels[0], 0x80FFFFFFu);
    EXPECT_EQ(frame.pixels[1], 0x80000000u) << "alpha unchanged, colour stays 0";
}

TEST(FrameOps, ColourTransformIsRowTimesVector)
{
    // Row 0 sums to 10. With rows and columns exchanged the first result would be 1 + 0 + 0 + 0.5
    // = 1.5, so a transposed product fails.
    const float m[4][4] = {{1, 2, 3, 4}, {0, 1, 0, 0}, {0, 0, 0, 0}, {0.5f, 0, 0, 1}};
    const float v[4] = {1, 1, 1, 1};
    float r[4];
    FrameOps::colourTransform(m, v, r);
    EXPECT_FLOAT_EQ(r[0], 10);
    EXPECT_FLOAT_EQ(r[1], 1);
    EXPECT_FLOAT_EQ(r[2], 0);
    EXPECT_FLOAT_EQ(r[3], 1.5f);
}
