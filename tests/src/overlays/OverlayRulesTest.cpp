/*
 * Pins down the arithmetic behind overlays: where a caption sits and how it moves, how pixels
 * become transparent, how a picture is cropped, which id, row and clock an overlay gets, and how a
 * pendant's description is read. Expected values are written out as numbers, so a change in
 * rounding or clamping shows here. CaptionMotion carries its position from frame to frame, so its
 * tests call move once per frame and then place with the same settings. The other helpers are
 * called without an object and depend on their arguments alone.
 */
#include "src/overlays/CaptionMotion.h"
#include "src/overlays/OverlayPixels.h"
#include "src/overlays/OverlayPlacement.h"
#include "src/overlays/PendantConfig.h"
#include "tests/support/XmlPastBounds.h"

#include <gtest/gtest.h>

#include <vector>

// The first move only takes over the start position, so xs[0] equals startX and stepping begins
// with the second frame. Mode 1 climbs from 1250 and reaches the frame width 1280 after ten steps;
// mode 2 falls from -150 to -201 after 17, just past the caption's width of 200. Both wraps
// therefore fall inside the 20 frames.
TEST(CaptionMotion, RunningModesMoveByTheSpeedAndWrapAround)
{
    // 1280 x 720 frame, a caption 200 x 40, sy 1.5, three reference rows per step.
    const QSize frame(1280, 720), caption(200, 40);
    struct Case {
        int mode;
        int startX;
        int step; // expected change of x per frame before the wrap
    };
    for (const Case c : {Case {1, 1250, 3}, Case {2, -150, -3}}) {
        SCOPED_TRACE(c.mode);
        CaptionMotion motion;
        const CaptionMotion::Settings s {c.startX, 10, c.mode, 3};
        std::vector<int> xs;
        for (int frameNo = 0; frameNo < 20; ++frameNo) {
            motion.move(s, frame);
            // y 10 becomes 10 * 1.5 * 3 = 45 rows from the top, and 720 - 45 - 40 = 635 is the row
            // handed back.
            const QPoint at = motion.place(s, frame, caption, 1.5, 3);
            xs.push_back(at.x());
            EXPECT_EQ(at.y(), 720 - 45 - 40) << "row of y = 10 counted from the top";
        }
        EXPECT_EQ(xs[0], c.startX);
        bool wrapped = false;
        for (std::size_t i = 1; i < xs.size(); ++i) {
            // Any difference other than the step is taken for the wrap, so a wrong speed also
            // fails, at the latest when a second odd difference turns up.
            const int d = xs[i] - xs[i - 1];
            if (d == c.step)
                continue;
            EXPECT_FALSE(wrapped) << "one wrap in 20 frames";
            wrapped = true;
            // Leaving on one edge, the caption comes in again at the other.
            if (c.mode == 1)
                EXPECT_LT(xs[i], 0) << "comes in from the left";
            else
                EXPECT_GT(xs[i], 1000) << "comes in from the right";
        }
        EXPECT_TRUE(wrapped);
    }
}

TEST(CaptionMotion, JumpingModeKeepsInsideTheFrameAtItsPeriod)
{
    struct Case {
        int speed, period;
    };
    // The period is 16 minus the speed with a floor of 1: 16 - 3 = 13, 16 - 15 = 1, and speeds 16
    // and 40 still give 1 instead of 0 or less.
    for (const Case c : {Case {3, 13}, Case {0, 16}, Case {15, 1}, Case {16, 1}, Case {40, 1}}) {
        SCOPED_TRACE(c.speed);
        EXPECT_EQ(CaptionMotion::jumpPeriod(c.speed), c.period);
    }
    // Counts calls of the random source, which gives the largest value on odd calls and 0 on even
    // ones. A jump has to use an even number of draws, or the next one would start with 0 and miss
    // x = 1279.
    int draws = 0;
    // The largest random value still lands inside the frame.
    CaptionMotion motion([&] { return ++draws % 2 ? CaptionMotion::kRandomMax : 0; });
    const QSize frame(1280, 720);
    const CaptionMotion::Settings s {0, 0, 4, 3};
    motion.move(s, frame); // the first frame takes the settings' place
    std::vector<int> jumps;
    for (int f = 1; f <= 30; ++f) {
        const int before = draws;
        motion.move(s, frame);
        const QPoint at = motion.place(s, frame, QSize(100, 20), 1.5, 3);
        // A changed counter is the sign of a jump, so the place is checked only on those frames.
        if (draws != before) {
            jumps.push_back(f);
            EXPECT_EQ(at, QPoint(1279, 0));
        }
    }
    // The gaps are jumpPeriod(3) = 13 frames; the next jump would come at frame 40, after the loop
    // has ended.
    EXPECT_EQ(jumps, (std::vector<int> {1, 14, 27}));
}

TEST(CaptionMotion, StaticCaptionFollowsYAndClampsNegativeRows)
{
    CaptionMotion motion;
    CaptionMotion::Settings s {30, 5, 0, 3};
    const QSize frame(640, 480);
    motion.move(s, frame);
    EXPECT_EQ(motion.place(s, frame, QSize(100, 20), 1.0, 3), QPoint(30, 480 - 15 - 20));
    s.y = 200; // below the bottom edge: row 0
    s.x = 99; // x changes only through the running modes
    motion.move(s, frame);
    // 200 * 3 = 600 rows from the top would give 480 - 600 - 20 = -140, which is clamped to 0,
    // while x stays at the 30 of the first frame.
    EXPECT_EQ(motion.place(s, frame, QSize(100, 20), 1.0, 3), QPoint(30, 0));
    // Vertical mode: four reference rows per step.
    s.y = 5;
    motion.move(s, frame);
    EXPECT_EQ(motion.place(s, frame, QSize(100, 20), 1.0, 4).y(), 480 - 20 - 20);
}

TEST(OverlayPixels, LumaAlphaAndKeyTransparency)
{
    struct Case {
        QRgb in;
        bool luma, key;
        QColor keyColour;
        QRgb out;
    };
    // With luma, colours are scaled by 255 / c and c becomes the alpha. For c = 128, 64 turns into
    // 64 * 255 / 128 = 127, cut down; for c = 100, 150 would give 382 and is held at 255. With c =
    // 0 the pixel becomes fully clear. The key sets only the alpha to 0 and keeps the colour: 36
    // and 48 away make a distance of 60, which stays opaque, while 35 and 48 make about 59.4.
    const Case cases[] = {
        {qRgba(128, 64, 0, 255), true, false, Qt::black, qRgba(255, 127, 0, 128)},
        {qRgba(0, 0, 0, 255), true, false, Qt::black, qRgba(0, 0, 0, 0)},
        {qRgba(255, 255, 255, 255), true, false, Qt::black, qRgba(255, 255, 255, 255)},
        {qRgba(50, 100, 150, 100), true, false, Qt::black, qRgba(127, 255, 255, 100)}, // c from alpha
        {qRgba(0, 200, 0, 255), false, true, QColor(0, 200, 0), qRgba(0, 200, 0, 0)},
        {qRgba(36, 248, 0, 255), false, true, QColor(0, 200, 0), qRgba(36, 248, 0, 255)}, // distance exactly 60
        {qRgba(35, 248, 0, 255), false, true, QColor(0, 200, 0), qRgba(35, 248, 0, 0)}, // just inside
        {qRgba(10, 20, 30, 0), false, false, Qt::black, qRgba(10, 20, 30, 0)},
    };
    for (const Case& c : cases) {
        QImage one(1, 1, QImage::Format_ARGB32);
        one.setPixel(0, 0, c.in);
        const QImage out = OverlayPixels::transparency(one, c.luma, c.key, c.keyColour);
        SCOPED_TRACE(testing::Message() << std::hex << c.in);
        EXPECT_EQ(out.pixel(0, 0), c.out);
    }
}

TEST(OverlayPixels, CoverFitKeepsTheCentre)
{
    QImage wide(400, 100, QImage::Format_RGB32);
    wide.fill(Qt::red);
    for (int y = 0; y < 100; ++y)
        for (int x = 150; x < 250; ++x)
            wide.setPixel(x, y, qRgb(0, 0, 255));
    // Covering 100 x 100 needs a scale of max(100 / 400, 100 / 100) = 1, so only columns 150 to
    // 249 remain, exactly the blue block. Squeezing the whole width in would leave red at column
    // 2.
    const QImage fitted = OverlayPixels::coverFit(wide, QSize(100, 100));
    ASSERT_EQ(fitted.size(), QSize(100, 100));
    EXPECT_EQ(fitted.pixel(50, 50), qRgb(0, 0, 255)) << "the centre columns are kept";
    EXPECT_EQ(fitted.pixel(2, 50), qRgb(0, 0, 255));
}

TEST(OverlayPlacement, IdsRowsAndClocks)
{
    std::set<std::int32_t> ids;
    for (int i = 0; i < 3; ++i)
        ids.insert(OverlayPlacement::nextId(ids));
    // The smallest free number is handed out, so an erased id is used again before a higher one.
    EXPECT_EQ(ids, (std::set<std::int32_t> {0, 1, 2}));
    ids.erase(1);
    EXPECT_EQ(OverlayPlacement::nextId(ids), 1);
    EXPECT_EQ(OverlayPlacement::nextId({}), 0);

    // row is frameHeight - y - pictureHeight, never below 0: 720 - 700 - 100 = -80 gives 0.
    struct Row {
        int frameHeight, y, pictureHeight, row;
    };
    for (const Row r : {Row {720, 0, 100, 620}, Row {720, 620, 100, 0}, Row {720, 700, 100, 0}, Row {720, 100, 0, 620}})
        EXPECT_EQ(OverlayPlacement::bottomUpRow(r.frameHeight, r.y, r.pictureHeight), r.row);

    struct Clock {
        const char* path;
        OverlayPlacement::ClockKind kind;
    };
    // The whole file name has to match, after either kind of slash: mytime.wow ends in time.wow
    // and is still no clock.
    for (const Clock c : {Clock {"/data/clocks/time.wow", OverlayPlacement::DateTimeClock},
             Clock {"C:\\x\\shijian.wow", OverlayPlacement::OneLineClock},
             Clock {"/data/mytime.wow", OverlayPlacement::NoClock}, Clock {"/data/a.png", OverlayPlacement::NoClock}})
        EXPECT_EQ(OverlayPlacement::clockKindFor(QString::fromUtf8(c.path)), c.kind) << c.path;
}

TEST(PendantConfig, ReadsStripNameAndDelays)
{
    const PendantConfig c = PendantConfig::parse("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                                 "<PendantDelay><image>old.png</image><time>1,2</time>"
                                                 "<item><image>strip.png</image><time>100,abc,,300</time></item>"
                                                 "</PendantDelay>");
    EXPECT_TRUE(c.error.isEmpty());
    EXPECT_EQ(c.imageItem, "strip.png");
    // Unreadable and empty delays become 0 instead of being dropped, so each delay keeps its index
    // and the count stays 4.
    EXPECT_EQ(c.delays, (QList<std::int32_t> {100, 0, 0, 300}));
    EXPECT_FALSE(PendantConfig::parse("<PendantDelay><image>").error.isEmpty());
    // A package's description is held to the bounds of the program's XML
    // files before it is parsed: past them it is refused at once, unread.
    const std::string pastBounds = "<PendantDelay" + xml_past_bounds::manyAttributes()
        + "><image>strip.png</image><time>40</time></PendantDelay>";
    const PendantConfig refused = PendantConfig::parse(QByteArray::fromStdString(pastBounds));
    EXPECT_TRUE(refused.error.startsWith(QStringLiteral("an element with more than 64 attributes")))
        << refused.error.toStdString();
    // The picture name in the refused text is well formed, yet none of it reaches the result.
    EXPECT_TRUE(refused.imageItem.isEmpty());

    // Two dots are refused only as a path step of their own; inside a name, as in a..b.png, they
    // are allowed.
    for (const char* bad : {"../x.png", "a/../../x.png", "/etc/passwd", "..\\x.png", "C:\\x.png", ""})
        EXPECT_FALSE(PendantConfig::safeItemName(QString::fromUtf8(bad))) << bad;
    for (const char* good : {"strip.png", "pics/strip.png", "a..b.png"})
        EXPECT_TRUE(PendantConfig::safeItemName(QString::fromUtf8(good))) << good;

    // A strip 300 rows high with three delays: three bands of 100 rows.
    EXPECT_EQ(PendantConfig::frameRect(0, 3, 50, 300), QRect(0, 0, 50, 100));
    EXPECT_EQ(PendantConfig::frameRect(2, 3, 50, 300), QRect(0, 200, 50, 100));
    // 301 / 3 is cut down to 100, so the odd last row belongs to no band.
    EXPECT_EQ(PendantConfig::frameRect(1, 3, 50, 301), QRect(0, 100, 50, 100));
}
