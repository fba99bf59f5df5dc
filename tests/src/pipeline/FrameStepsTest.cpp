/*
 * Sends whole frames through the pipeline and checks the picture or record that reaches the
 * filter. A test changes settings, passes a frame with process() and then reads lastFrame() or
 * writeCount(). Settings made through vdp are followed by drainWorker() before the next frame,
 * while those made on impl are used directly. Source type 0 is the camera and 2 the screen; type 1
 * is a further source that is letterboxed and not rotated. Each test gets a fresh fixture, but
 * settings persist between the frames and table cases inside one test.
 */
#include "tests/src/pipeline/PipelineFixture.h"

namespace {

constexpr QRgb kRed = 0xFFFF0000u;
constexpr QRgb kGreen = 0xFF00FF00u;
constexpr QRgb kBlue = 0xFF0000FFu;
// Black with full alpha, as the letterbox bars have it; not equal to 0u, which the 16:9 test
// expects around its band.
constexpr QRgb kOpaqueBlack = 0xFF000000u;
// Ages are counted in ticks of 100 ns, and 10,000 of them make one millisecond.
constexpr std::int64_t kMs = 10'000;

bool rowIs(const QImage& image, int y, QRgb colour)
{
    for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) != colour)
            return false;
    return true;
}

// Stops at the first wrong pixel and reports it as a failure of its own, so the caller's
// EXPECT_TRUE adds a second one. An empty area gives true.
bool areaIs(const QImage& image, QRect area, QRgb colour)
{
    // QRect's bottom() and right() are the last row and column inside the area, hence the <=.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != colour) {
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << image.pixel(x, y);
                return false;
            }
    return true;
}

} // namespace

// The limit itself still passes: 10 ms without an inset and 45 ms with one, while one millisecond
// more drops the frame.
TEST_F(PipelineTest, AgeLimitDependsOnPictureInPicture)
{
    struct Case {
        PipMode mode;
        std::int64_t age;
        bool written;
    };
    const Case cases[] = {
        {PipNone, 10 * kMs, true},
        {PipNone, 11 * kMs, false},
        {PipInset, 45 * kMs, true},
        {PipInset, 46 * kMs, false},
    };
    for (const Case& c : cases) {
        impl->setIsPipMode(c.mode);
        // The count keeps growing over the table, so only the difference tells about this frame.
        const int before = filter->writeCount();
        // A screen frame goes out in every mode of this table.
        process(solidPicture(640, 480, kRed), 2, c.age);
        EXPECT_EQ(filter->writeCount() - before, c.written ? 1 : 0) << "mode " << c.mode << " age " << c.age;
    }
}

TEST_F(PipelineTest, OutputSizeFollowsTheClientsWithinTheSharedRoom)
{
    struct Case {
        QSize requested, written;
        bool vertical;
    };
    // Small requests are raised to 640 x 480. Large ones are held to the pixel count of 1920 x
    // 1080, 2,073,600, with their shape kept: 4000 x 4000 becomes 1440 x 1440, which is the same
    // count, and 1080 x 1920 passes unchanged. A square counts as vertical.
    const Case cases[] = {
        {{320, 240}, {640, 480}, false},
        {{480, 360}, {640, 480}, false},
        {{400, 300}, {640, 480}, false},
        {{1280, 720}, {1280, 720}, false},
        {{720, 1280}, {720, 1280}, true},
        {{1080, 1920}, {1080, 1920}, true},
        {{2560, 1440}, {1920, 1080}, false},
        {{4000, 4000}, {1440, 1440}, true},
    };
    for (const Case& c : cases) {
        filter->request(c.requested.width(), c.requested.height());
        process(solidPicture(640, 480, kRed), 1);
        EXPECT_EQ(filter->lastFrame().size(), c.written) << c.requested.width() << "x" << c.requested.height();
        EXPECT_EQ(impl->verticalMode(), c.vertical);
    }
}

// A record with a lyric time and an empty image sets the worker's lyric clock and ends there;
// nothing reaches the filter.
TEST_F(PipelineTest, LyricRecordOnlyMovesTheClock)
{
    auto lyric = record(QImage(), 0, now->load());
    lyric->lyricTime = 5000;
    impl->processFrame(lyric);
    EXPECT_EQ(impl->workerState().lyricClockMs, 5000);
    EXPECT_EQ(filter->writeCount(), 0);
}

TEST_F(PipelineTest, CameraFramesAreCutForPortraitAndLetterboxedOtherwise)
{
    struct Case {
        int type;
        QSize out;
        QRect blackLeft; // empty when nothing is black
    };
    // The camera fills a portrait output: 640 x 480 grows to 1706 x 1280 and loses its sides. In
    // landscape it becomes 960 x 720 with 160 black columns each side. Type 1 in portrait becomes
    // 720 x 540, so (1280 - 540) / 2 = 370 rows above it are black.
    const Case cases[] = {
        {0, {720, 1280}, {}},
        {0, {1280, 720}, {0, 0, 160, 720}},
        {1, {720, 1280}, {0, 0, 720, 370}},
    };
    for (const Case& c : cases) {
        filter->request(c.out.width(), c.out.height());
        process(solidPicture(640, 480, kGreen), c.type);
        const QImage out = filter->lastFrame();
        ASSERT_EQ(out.size(), c.out);
        if (c.blackLeft.isEmpty()) {
            EXPECT_TRUE(areaIs(out, out.rect(), kGreen));
        } else {
            EXPECT_TRUE(areaIs(out, c.blackLeft, kOpaqueBlack)) << "type " << c.type;
            EXPECT_EQ(out.pixel(c.out.width() / 2, c.out.height() / 2), kGreen);
        }
    }
}

TEST_F(PipelineTest, SixteenByNineLeavesZeroRowsAroundTheBand)
{
    vdp->Set16To9(true);
    drainWorker();
    process(solidPicture(640, 480, kRed), 0);
    const QImage out = filter->lastFrame();
    // The band is 640 x 360, so (480 - 360) / 2 = 60 rows stay free above and below. The rows on
    // both sides of each border are checked, and the free ones must be 0 in alpha too.
    for (int y : {0, 59, 420, 479})
        EXPECT_TRUE(rowIs(out, y, 0u)) << y;
    for (int y : {60, 240, 419})
        EXPECT_TRUE(rowIs(out, y, kRed)) << y;
}

TEST_F(PipelineTest, NegativeStretchWidensAndKeepsTheMiddle)
{
    vdp->setStretchRate(-20);
    drainWorker();
    // Red in the outer 60 columns of each side; the 768-wide stretch puts 72 there
    // and the cut at column 64 leaves 8.
    QImage picture = solidPicture(640, 480, kBlue);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 60; ++x) {
            picture.setPixel(x, y, kRed);
            picture.setPixel(639 - x, y, kRed);
        }
    process(picture, 0);
    const QImage out = filter->lastFrame();
    // The colours meet at column 8 and, mirrored, at column 632. The samples keep a few columns
    // away from both, so blending at the border cannot disturb them.
    EXPECT_EQ(out.pixel(3, 240), kRed);
    EXPECT_EQ(out.pixel(12, 240), kBlue);
    EXPECT_EQ(out.pixel(636, 240), kRed);
    EXPECT_EQ(out.pixel(627, 240), kBlue);
}

TEST_F(PipelineTest, CameraDistanceCropsTheWindowAboveTheMiddle)
{
    impl->setCameraDistance(CameraDistance {10, 20, 30});
    // Twice the crop's size: the corner pixels of the output are the crop's own.
    filter->request(960, 720);
    process(positionPicture(640, 480), 0);
    const QImage out = filter->lastFrame();
    ASSERT_EQ(out.size(), QSize(960, 720));
    // The window covers columns 80 to 559 and rows 90 to 449, which is 480 x 360. It is centred
    // across, but leaves off 90 rows at the top and 30 at the bottom.
    EXPECT_EQ(positionOf(out.pixel(0, 0)), QPoint(80, 90));
    EXPECT_EQ(positionOf(out.pixel(959, 719)), QPoint(559, 449));
}

TEST_F(PipelineTest, RotationTurnsCameraFramesOnly)
{
    impl->setRotateValue(90);
    // The size of the turned picture, so nothing is scaled and the whole image can be compared
    // exactly.
    filter->request(480, 640);
    process(positionPicture(640, 480), 0);
    QImage out = filter->lastFrame();
    ASSERT_EQ(out.size(), QSize(480, 640));
    // QImage's comparison fails when the formats differ, so the expected picture is converted
    // first.
    EXPECT_EQ(out, positionPicture(640, 480).transformed(QTransform().rotate(90)).convertToFormat(out.format()));

    filter->request(640, 480);
    process(positionPicture(640, 480), 1);
    EXPECT_EQ(positionOf(filter->lastFrame().pixel(5, 7)), QPoint(5, 7));
}

TEST_F(PipelineTest, MirrorAndDoubleSidedMirror)
{
    vdp->SetRevolve(true, true, false);
    drainWorker();
    process(positionPicture(640, 480), 0);
    EXPECT_EQ(positionOf(filter->lastFrame().pixel(0, 10)), QPoint(639, 10));

    // The plain mirror is switched off first; otherwise the left half would not show the source's
    // own columns.
    vdp->SetRevolve(false, false, false);
    vdp->SetDoubleSidedMirror(true);
    drainWorker();
    process(positionPicture(640, 480), 0);
    const QImage out = filter->lastFrame();
    EXPECT_EQ(positionOf(out.pixel(100, 10)), QPoint(100, 10));
    // The right half repeats the left one backwards: column 539 shows 639 - 539 = 100.
    EXPECT_EQ(positionOf(out.pixel(539, 10)), QPoint(100, 10));
}

TEST_F(PipelineTest, StepsAfterTheFitChangeTheRecordAndTheNextFrameReplacesIt)
{
    filter->request(1280, 720);
    vdp->SetDoubleSidedMirror(true);
    drainWorker();
    // Letterboxed to 960 x 720 between 160-column bars; output column 300
    // shows source column 93, and the right half mirrors the left.
    process(positionPicture(640, 480), 0);
    QImage out = filter->lastFrame();
    ASSERT_EQ(out.size(), QSize(1280, 720));
    EXPECT_EQ(out.pixel(100, 300), kOpaqueBlack);
    EXPECT_EQ(out.pixel(1179, 300), kOpaqueBlack);
    // (300 - 160) / 1.5 is 93.3, so the sample blends two source columns and needs the tolerance.
    // The mirrored pixel at 1279 - 300 = 979 is a copy and must match exactly.
    EXPECT_NEAR(positionOf(out.pixel(300, 300)).x(), 93, 1);
    EXPECT_EQ(out.pixel(979, 300), out.pixel(300, 300));

    // Fills the output without bars. The mirror is still on but cannot change a solid colour, so
    // any other pixel would be left over from the frame before.
    process(solidPicture(1280, 720, kRed), 1);
    out = filter->lastFrame();
    EXPECT_TRUE(areaIs(out, QRect(0, 0, 1280, 720), kRed));
}

TEST_F(PipelineTest, InsetModeStoresOneSourceAndDrawsItOverTheOther)
{
    impl->setIsPipMode(PipInset);
    impl->setPipInfo(PipInfo {10, 20, 160, 120});
    // Without swap: camera frames are only stored; screen frames carry them.
    process(solidPicture(640, 480, kGreen), 0);
    EXPECT_EQ(filter->writeCount(), 0);
    process(solidPicture(640, 480, kRed), 2);
    QImage out = filter->lastFrame();
    // Lies inside the inset, which covers 160 x 120 pixels from 10,20; its border pixels are left
    // out of the check.
    EXPECT_TRUE(areaIs(out, QRect(12, 22, 150, 110), kGreen));
    EXPECT_EQ(out.pixel(300, 300), kRed);

    // With swap the roles turn round.
    impl->exchangePipPos(true);
    process(solidPicture(640, 480, kBlue), 2);
    // Still the one write from before the swap: the screen frame was only stored this time.
    EXPECT_EQ(filter->writeCount(), 1);
    process(solidPicture(640, 480, kGreen), 0);
    out = filter->lastFrame();
    EXPECT_TRUE(areaIs(out, QRect(12, 22, 150, 110), kBlue));
    EXPECT_EQ(out.pixel(300, 300), kGreen);
}

TEST_F(PipelineTest, SplitModesPlaceCameraAndScreenHalves)
{
    filter->request(1280, 720);
    struct Case {
        PipMode mode;
        bool swap;
        QRect screenArea, cameraArea, blackArea;
    };
    // A 1280 x 720 screen letterboxed into a 640 x 720 half leaves 180 black
    // rows above and below; into a 1280 x 360 half, 320 black columns each
    // side. The camera half is cut from the camera frame as fitted to the
    // output, so in the stacked mode it keeps that frame's side bars.
    const Case cases[] = {
        {PipSideBySide, false, {640, 180, 640, 360}, {0, 0, 640, 720}, {640, 0, 640, 180}},
        {PipSideBySide, true, {0, 180, 640, 360}, {640, 0, 640, 720}, {0, 0, 640, 180}},
        {PipStacked, false, {320, 360, 640, 360}, {160, 0, 960, 360}, {0, 360, 320, 360}},
        {PipStacked, true, {320, 0, 640, 360}, {160, 360, 960, 360}, {0, 0, 320, 360}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " swap " << c.swap);
        impl->setIsPipMode(c.mode);
        impl->exchangePipPos(c.swap);
        // The screen goes first so that the picture read after the camera frame has both sources
        // in it, whichever half each one takes.
        process(solidPicture(1280, 720, kRed), 2);
        process(solidPicture(640, 480, kGreen), 0);
        const QImage out = filter->lastFrame();
        ASSERT_EQ(out.size(), QSize(1280, 720));
        // One pixel is left off each side, where scaling may blend the picture with its
        // surroundings; the black area is checked in full.
        EXPECT_TRUE(areaIs(out, c.screenArea.adjusted(1, 1, -1, -1), kRed));
        EXPECT_TRUE(areaIs(out, c.cameraArea.adjusted(1, 1, -1, -1), kGreen));
        EXPECT_TRUE(areaIs(out, c.blackArea, kOpaqueBlack));
    }
}

TEST_F(PipelineTest, WrittenRecordCarriesHeaderAndPayload)
{
    process(solidPicture(640, 480, kRed), 1);
    // The record's fields are read directly here, so the test takes the filter's lock itself.
    std::lock_guard<std::mutex> lock(filter->mutex);
    // The header takes 48 bytes: the payload length is at 28, width at 32, height at 36 and the
    // 8-byte sample time at 40, with the pixels directly after it.
    EXPECT_EQ(filter->lastLength, 48 + 640 * 480 * 4);
    std::int32_t payload, w, h;
    std::int64_t sample;
    std::memcpy(&payload, filter->lastRecord.data() + 28, 4);
    std::memcpy(&w, filter->lastRecord.data() + 32, 4);
    std::memcpy(&h, filter->lastRecord.data() + 36, 4);
    std::memcpy(&sample, filter->lastRecord.data() + 40, 8);
    EXPECT_EQ(payload, 640 * 480 * 4);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(sample, 1234);
}
