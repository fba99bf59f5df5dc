/*
 * Checks the arithmetic behind choosing a screen region and recording it: where overlays, toolbars
 * and the grabbed rectangle lie, how a mouse drag becomes a region, and how frames are timed,
 * fitted and named. Most cases are tables of input and expected result against one fixed screen.
 * CaptureGeometry, PictureFrames and RecordFileName are asked through static calls, whereas
 * RegionSelection and SampleStamper carry state from call to call, so there the order of the calls
 * is part of the test.
 */
#include "src/screencap/CaptureGeometry.h"
#include "src/screencap/PictureFrames.h"
#include "src/screencap/RecordFileName.h"
#include "src/screencap/RegionSelection.h"
#include "src/screencap/SampleStamper.h"

#include <gtest/gtest.h>

namespace {
// QRect's right and bottom are the last pixels inside, here 1279 and 1023, not 1280 and 1024. Many
// of the expected numbers below are one less than a width or height suggests for this reason.
const QRect kScreen(0, 0, 1280, 1024);
}

TEST(CaptureGeometry, RegionGrabLeavesTheFrameOutAndCutsToMultiplesOf4)
{
    // A fixed size that is a multiple of 4 comes out exactly; the overlay is
    // the fixed size plus 18 in each direction.
    const QRect overlay = CaptureGeometry::fixedSizeOverlay(QRect(100, 100, 800, 700), QSize(640, 480), kScreen);
    EXPECT_EQ(overlay.size(), QSize(658, 498));
    // The overlay reaches 9 past the old rectangle's last pixel (899, 799), so it starts at (251,
    // 311). The grab inside it starts at (260, 320) and ends exactly on that last pixel.
    EXPECT_EQ(overlay.bottomRight(), QPoint(899 + 9, 799 + 9));
    // The raw grab is 658 - 15 = 643 by 498 - 16 = 482; cutting to multiples of 4 gives the 640 by
    // 480 asked for. The cut takes from the right and bottom, so the top left corner stays.
    const QRect grab
        = CaptureGeometry::cutToMultipleOf4(CaptureGeometry::regionGrabRect(overlay.topLeft(), overlay.size()));
    EXPECT_EQ(grab.size(), QSize(640, 480));
    EXPECT_EQ(grab.topLeft(), overlay.topLeft() + QPoint(9, 9));
    // The whole screen: 1280 - 15 = 1265 -> 1264, 1024 - 16 = 1008.
    const QRect full = CaptureGeometry::cutToMultipleOf4(CaptureGeometry::regionGrabRect(QPoint(0, 0), kScreen.size()));
    EXPECT_EQ(full, QRect(9, 9, 1264, 1008));
}

TEST(CaptureGeometry, GrabbableNeedsNonNegativeCornersAndASize)
{
    // A width of 3 fails and 4 passes, in line with the cut to multiples of 4, which would leave
    // nothing of 3. The last rectangle is QRect's empty one, with width and height 0.
    struct Case {
        QRect rect;
        bool grabbable;
    } cases[] = {
        {QRect(0, 0, 4, 4), true},
        {QRect(-1, 0, 100, 100), false},
        {QRect(0, -5, 100, 100), false},
        {QRect(10, 10, 3, 100), false},
        {QRect(QPoint(0, 0), QPoint(-1, -1)), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CaptureGeometry::grabbable(c.rect), c.grabbable) << c.rect.x() << "," << c.rect.y();
}

TEST(CaptureGeometry, PeriodsAndHighlightSizes)
{
    // Periods are rounded down: 1000000 / 15 = 66666.67 becomes 66666. A rate of 0 gives one
    // second instead of a division by zero.
    EXPECT_EQ(CaptureGeometry::periodMicroseconds(15), 66666);
    EXPECT_EQ(CaptureGeometry::periodMicroseconds(30), 33333);
    EXPECT_EQ(CaptureGeometry::periodMicroseconds(0), 1000000);
    EXPECT_EQ(CaptureGeometry::highlightDiameter(1), 30);
    EXPECT_EQ(CaptureGeometry::highlightDiameter(2), 50);
    EXPECT_EQ(CaptureGeometry::highlightDiameter(3), 80);
    // A size outside 1 to 3 falls back to the diameter of size 1.
    EXPECT_EQ(CaptureGeometry::highlightDiameter(7), 30);
}

TEST(CaptureGeometry, HitZonesInOrderAndLockedBorder)
{
    // The corner zones are 8 pixels square, so 7 still belongs to one and 199 - 7 = 192 is the
    // first column on the right. They go before the edges: (0, 0) lies on the top and left edges
    // too. The point (8, 4) is just past the corner and already below the top edge's strip.
    const QSize overlay(200, 100); // R = 199, B = 99
    struct Case {
        QPoint p;
        CaptureGeometry::HitZone zone;
    } cases[] = {
        {{0, 0}, CaptureGeometry::TopLeft},
        {{7, 7}, CaptureGeometry::TopLeft},
        {{192, 0}, CaptureGeometry::TopRight},
        {{0, 92}, CaptureGeometry::BottomLeft},
        {{199, 99}, CaptureGeometry::BottomRight},
        {{100, 3}, CaptureGeometry::Top},
        {{2, 50}, CaptureGeometry::Left},
        {{197, 50}, CaptureGeometry::Right},
        {{100, 97}, CaptureGeometry::Bottom},
        {{100, 50}, CaptureGeometry::Inside},
        {{8, 4}, CaptureGeometry::Inside},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CaptureGeometry::hitTest(c.p, overlay, false), c.zone) << c.p.x() << "," << c.p.y();
        // A locked overlay loses its resize zones but keeps its inside.
        const auto locked = c.zone == CaptureGeometry::Inside ? CaptureGeometry::Inside : CaptureGeometry::Nowhere;
        EXPECT_EQ(CaptureGeometry::hitTest(c.p, overlay, true), locked);
    }
}

TEST(CaptureGeometry, OverlayBelowTheMinimumSnapsBack)
{
    // One call mends one dimension, the width first. An overlay too small both ways needs a second
    // call, as the next line shows with the first one's result.
    EXPECT_EQ(CaptureGeometry::snapToMinimum(QSize(50, 40)), QSize(80, 40));
    EXPECT_EQ(CaptureGeometry::snapToMinimum(QSize(80, 40)), QSize(80, 60));
    EXPECT_EQ(CaptureGeometry::snapToMinimum(QSize(300, 200)), QSize(300, 200));
}

TEST(CaptureGeometry, ToolbarGoesBelowOrAboveOrInsideTheOverlay)
{
    // The gap is 11 below the overlay's last row, 399 + 11 = 410. Above, the bar's 30 rows and a
    // gap of 5 give 600 - 35 = 565. Inside, the bar lies 5 below the overlay's top, and an x of 99
    // - 394 + 11 = -284 is raised to 2.
    const QSize bar(394, 30);
    // Below the overlay, right-aligned 11 past its right edge.
    EXPECT_EQ(CaptureGeometry::regionToolbarPos(QRect(500, 100, 400, 300), bar, kScreen), QPoint(899 - 394 + 11, 410));
    // No room below: above it.
    EXPECT_EQ(CaptureGeometry::regionToolbarPos(QRect(500, 600, 400, 400), bar, kScreen), QPoint(516, 565));
    // No room above either: inside at the top; and never left of the screen.
    EXPECT_EQ(CaptureGeometry::regionToolbarPos(QRect(0, 10, 100, 1000), bar, kScreen), QPoint(2, 15));
    EXPECT_EQ(CaptureGeometry::fullScreenToolbarX(kScreen), (1279 - 393) / 2);
}

TEST(CaptureGeometry, FollowMouseMovesTheOverlayTowardsTheCursor)
{
    // The overlay spans 400 to 599 and 300 to 399. An edge that the cursor comes near is put 40
    // before it or 39 after it: 420 - 40 = 380 on the left, while 590 + 39 = 629 on the right
    // means a left edge of 629 - 199 = 430. At the screen's right the limit is 1278, hence 1278 -
    // 199 = 1079.
    const QRect overlay(400, 300, 200, 100);
    struct Case {
        QPoint cursor;
        QPoint topLeft;
    } cases[] = {
        {{500, 350}, {400, 300}}, // well inside: stays
        {{420, 350}, {380, 300}}, // near the left edge
        {{590, 350}, {430, 300}}, // near the right edge: right edge at x + 39
        {{500, 310}, {400, 270}}, // near the top
        {{500, 390}, {400, 330}}, // near the bottom: bottom at y + 39
        {{10, 350}, {0, 300}}, // stopped by the screen's left edge
        {{1275, 350}, {1079, 300}}, // right edge at most screen right - 1
    };
    for (const Case& c : cases) {
        const QRect moved = CaptureGeometry::followMouse(overlay, c.cursor, kScreen);
        EXPECT_EQ(moved.topLeft(), c.topLeft) << c.cursor.x() << "," << c.cursor.y();
        // Following moves the overlay and must not resize it, even where the screen's edge stops
        // it.
        EXPECT_EQ(moved.size(), overlay.size());
    }
}

TEST(CaptureGeometry, DraggingKeepsTwoPixelsFromEveryScreenEdge)
{
    // Each direction is judged by itself, and a step that goes too far is dropped, not shortened:
    // 10 - 9 = 1 is too near the edge, so x stays 10 and does not become 2.
    const QRect overlay(10, 10, 200, 100);
    EXPECT_EQ(CaptureGeometry::dragOverlay(overlay, QPoint(5, 5), kScreen).topLeft(), QPoint(15, 15));
    // Too far left: only the vertical part stays.
    EXPECT_EQ(CaptureGeometry::dragOverlay(overlay, QPoint(-9, 5), kScreen).topLeft(), QPoint(10, 15));
    EXPECT_EQ(CaptureGeometry::dragOverlay(overlay, QPoint(5, -9), kScreen).topLeft(), QPoint(15, 10));
    // Spanning the screen already: nothing moves.
    const QRect whole(1, 1, 1278, 1022);
    EXPECT_EQ(CaptureGeometry::dragOverlay(whole, QPoint(1, 1), kScreen), whole);
}

TEST(CaptureGeometry, ToolbarStaysInsideTheTarget)
{
    const QRect target(100, 100, 500, 300);
    const QSize bar(394, 30);
    EXPECT_EQ(CaptureGeometry::keepInside(QPoint(50, 50), bar, target), QPoint(100, 100));
    // The bar's last pixel lands on the target's last pixel: x is 599 - 393 = 206 and y is 399 -
    // 29 = 370.
    EXPECT_EQ(CaptureGeometry::keepInside(QPoint(400, 500), bar, target), QPoint(599 - 393, 399 - 29));
    // A target narrower than the bar keeps the bar at its left.
    EXPECT_EQ(CaptureGeometry::keepInside(QPoint(300, 200), bar, QRect(100, 100, 200, 300)).x(), 100);
}

// The window capture's toolbar stands beside the window, where it is not
// recorded, and over it only when the window leaves no room on the screen.
TEST(CaptureGeometry, WindowToolbarStandsBesideTheWindowWhenThereIsRoom)
{
    const QSize bar(394, 30);
    // The places are tried in the order below, above, right, left, over. The bar touches the
    // window without a gap: a window from 100 with height 300 puts it at row 400, the first one
    // outside the window.
    struct Case {
        const char* what;
        QRect target;
        QPoint at;
    } cases[] = {
        {"below", QRect(100, 100, 500, 300), QPoint(100, 400)},
        {"below, moved left onto the screen", QRect(1000, 100, 200, 300), QPoint(1280 - 394, 400)},
        {"above, at the screen's foot", QRect(100, 700, 500, 324), QPoint(100, 670)},
        {"right, filling the height", QRect(0, 0, 800, 1024), QPoint(800, 0)},
        {"left, filling the height", QRect(480, 0, 800, 1024), QPoint(480 - 394, 0)},
        {"over it, filling the screen", QRect(0, 0, 1280, 1024), QPoint(0, 0)},
        {"over it, partly off the screen", QRect(-20, -10, 1320, 1040), QPoint(0, 0)},
    };
    for (const Case& c : cases) {
        const QPoint at = CaptureGeometry::windowToolbarPos(c.target, bar, kScreen);
        EXPECT_EQ(at, c.at) << c.what;
        // Wherever the bar goes, it must be wholly on the screen, also for a window that hangs
        // over the edges.
        EXPECT_TRUE(kScreen.contains(QRect(at, bar))) << c.what;
    }
}

TEST(CaptureGeometry, TheGrabLeavesOutWhatTheToolbarCovers)
{
    // What is left has to be one rectangle, so whole rows or columns go: a bar 394 wide over the
    // top costs all 1280 columns of its 30 rows. A cover of the full height costs columns instead,
    // since giving up its rows would leave nothing. When everything is covered the result is
    // empty.
    const QRect target(0, 0, 1280, 1000);
    struct Case {
        const char* what;
        QRect cover;
        QRect part;
    } cases[] = {
        {"apart", QRect(0, 1000, 394, 24), target},
        {"over the top rows", QRect(0, 0, 394, 30), QRect(0, 30, 1280, 970)},
        {"over the bottom rows", QRect(100, 980, 394, 30), QRect(0, 0, 1280, 980)},
        {"over the left columns, the full height", QRect(0, -5, 100, 1010), QRect(100, 0, 1180, 1000)},
        {"over everything", QRect(-1, -1, 1282, 1002), QRect()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CaptureGeometry::uncoveredPart(target, c.cover), c.part) << c.what;
}

TEST(RegionSelection, AClickWithoutDragGivesTheMinimumRegionOnePixelUpAndLeft)
{
    RegionSelection selection(kScreen);
    // Press and release at the same point, with no move between them, still give a region that can
    // be accepted.
    selection.press(QPoint(300, 200), Qt::LeftButton);
    EXPECT_TRUE(selection.hintHidden());
    EXPECT_EQ(selection.release(QPoint(300, 200), Qt::LeftButton), RegionSelection::Accept);
    EXPECT_EQ(selection.selectedRect(), QRect(299, 199, 80, 60));
}

TEST(RegionSelection, DragsInEveryDirectionAndClampsToTheScreen)
{
    // The far corner is left out: a drag to (400, 300) ends at (399, 299), and a drag the other
    // way gives the same region. A release beyond the screen ends one pixel short of its last
    // column and row.
    struct Case {
        QPoint press;
        QPoint release;
        QRect rect;
    } cases[] = {
        {{100, 100}, {400, 300}, QRect(QPoint(100, 100), QPoint(399, 299))},
        {{400, 300}, {100, 100}, QRect(QPoint(100, 100), QPoint(399, 299))},
        {{100, 100}, {5000, 5000}, QRect(QPoint(100, 100), QPoint(1278, 1022))},
    };
    for (const Case& c : cases) {
        RegionSelection selection(kScreen);
        selection.press(c.press, Qt::LeftButton);
        selection.move(c.release);
        EXPECT_EQ(selection.release(c.release, Qt::LeftButton), RegionSelection::Accept);
        EXPECT_EQ(selection.selectedRect(), c.rect);
    }
}

TEST(RegionSelection, RightReleaseRejectsAndCursorShapesFollowTheHandles)
{
    RegionSelection selection(kScreen);
    Qt::CursorShape shape = Qt::ArrowCursor;
    // Before a press there is no rectangle, so there is no handle to give a shape for.
    EXPECT_FALSE(selection.cursorShapeAt(QPoint(10, 10), shape));
    selection.press(QPoint(100, 100), Qt::LeftButton);
    selection.move(QPoint(301, 201)); // rectangle (100,100)-(300,200)
    // Handles also catch the pixel just outside the rectangle, as (301, 201) and (300, 99) show.
    // Opposite corners share a diagonal shape.
    struct Case {
        QPoint p;
        Qt::CursorShape shape;
    } cases[] = {
        {{100, 100}, Qt::SizeFDiagCursor},
        {{301, 201}, Qt::SizeFDiagCursor},
        {{300, 99}, Qt::SizeBDiagCursor},
        {{100, 200}, Qt::SizeBDiagCursor},
        {{100, 150}, Qt::SizeHorCursor},
        {{200, 200}, Qt::SizeVerCursor},
        {{250, 120}, Qt::SizeAllCursor},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(selection.cursorShapeAt(c.p, shape)) << c.p.x() << "," << c.p.y();
        EXPECT_EQ(shape, c.shape) << c.p.x() << "," << c.p.y();
    }
    EXPECT_FALSE(selection.cursorShapeAt(QPoint(600, 600), shape));
    // The button released decides: the rectangle is a good one and is rejected all the same.
    EXPECT_EQ(selection.release(QPoint(301, 201), Qt::RightButton), RegionSelection::Reject);
}

TEST(SampleStamper, MillisecondsFromTheTwoReadingsBeforeEachFrame)
{
    // Each stamp adds the whole milliseconds between the two readings before it, so a frame's own
    // reading counts only from the next call on. The third call adds 1066999999 - 1033000000 =
    // 33.999999 ms as 33, and the lost part is not carried over. The last call adds 0, because the
    // two readings before it are equal, and its own 1200000000 does not show yet.
    SampleStamper stamper(1000000000);
    EXPECT_EQ(stamper.stamp(1033000000), 0);
    EXPECT_EQ(stamper.stamp(1066999999), 33);
    EXPECT_EQ(stamper.stamp(1100000000), 33 + 33);
    EXPECT_EQ(stamper.stamp(1100000000), 66 + 33);
    EXPECT_EQ(stamper.stamp(1200000000), 99);
}

TEST(RecordFileName, PlainNumbersWithoutLeadingZeros)
{
    // Without leading zeros the names do not sort by time: "2016_10" comes before "2016_3".
    EXPECT_EQ(RecordFileName::forTime(QDateTime(QDate(2016, 3, 5), QTime(9, 7, 2))), "2016_3_5 9_7_2.flv");
    EXPECT_EQ(RecordFileName::forTime(QDateTime(QDate(2021, 12, 31), QTime(23, 59, 0))), "2021_12_31 23_59_0.flv");
}

TEST(PictureFrames, FitCoversTheOutputKeepsTopLeftAndFlips)
{
    // 200 × 100: left half red, right half green; top rows white.
    QImage picture(200, 100, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 200; ++x)
            picture.setPixel(x, y, qRgb(0, 255, 0));
    // Drawn after the green half, which also fills row 0 and would otherwise paint over the white.
    for (int x = 0; x < 200; ++x)
        picture.setPixel(x, 0, qRgb(255, 255, 255));
    // The scale that covers 100 × 100 is 1, because the height already fits; only the left 100
    // columns remain. The rows come out upside down, so the white row 0 is found at 99.
    const QImage fitted = PictureFrames::fit(picture, QSize(100, 100));
    ASSERT_EQ(fitted.size(), QSize(100, 100));
    EXPECT_EQ(fitted.format(), QImage::Format_ARGB32);
    // Covering a square crops the right half away: all red, white row last.
    EXPECT_EQ(fitted.pixel(50, 50), qRgb(255, 0, 0));
    EXPECT_EQ(fitted.pixel(10, 99), qRgb(255, 255, 255));
    // Black has to be opaque: a pixel of all zeros would be transparent in this format.
    EXPECT_EQ(PictureFrames::black(QSize(4, 4)).pixel(0, 0), qRgba(0, 0, 0, 255));
}

TEST(PictureFrames, SlideStepsAndFrames)
{
    EXPECT_EQ(PictureFrames::slideStep(640, 20, 200), 160);
    EXPECT_EQ(PictureFrames::slideStep(640, 20, 40000), 1); // never stuck at 0
    // A step wider than the picture ends the slide with its first frame.
    EXPECT_GT(PictureFrames::slideStep(640, 0, 200), 640); // no slide
    QImage before(8, 2, QImage::Format_ARGB32);
    before.fill(Qt::blue);
    QImage after(8, 2, QImage::Format_ARGB32);
    after.fill(Qt::yellow);
    // The new picture comes in from the right: with 3 of 8 columns uncovered, columns 0 to 4 show
    // the old picture and 5 to 7 the new one.
    const QImage frame = PictureFrames::slideFrame(before, after, 3, QSize(8, 2));
    EXPECT_EQ(frame.pixel(4, 0), QColor(Qt::blue).rgba());
    EXPECT_EQ(frame.pixel(5, 1), QColor(Qt::yellow).rgba());
}
