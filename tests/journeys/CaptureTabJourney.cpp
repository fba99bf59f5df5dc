// The Capture tab: choosing what to capture starts nothing, Start starts it
// and reads Stop while it runs; the window picker shows the desktop dimmed
// (no compositor on this desktop), its toolbar stands beside the picked
// window, and ending the capture there leaves no button lit.
#include "tests/journeys/PanelPlaces.h"

#include <gtest/gtest.h>

using namespace panels;

namespace {

// The big kind buttons turn blue when chosen.
bool kindChosen(const JourneyProgram& program, int kind)
{
    return nearColour(program.display().pixel(program.onScreen(captureKind(kind) + QPoint(-40, -30))), 20, 140, 230, 60);
}

// The start button reads another word than it did in `before`.
bool readsOtherWord(const QImage& now, const QImage& before)
{
    const InkDifference d = inkDifference(before, now);
    return d.inked > 30 && d.differing > d.inked / 3;
}

bool readsSameWord(const QImage& now, const QImage& before)
{
    const InkDifference d = inkDifference(before, now);
    return d.inked > 30 && d.differing < d.inked / 10;
}

bool samePicture(const QImage& a, const QImage& b)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += !nearColour(a.pixel(x, y), qRed(b.pixel(x, y)), qGreen(b.pixel(x, y)), qBlue(b.pixel(x, y)), 12);
    return differing < a.width() * a.height() / 50;
}

// After the capture has ended: Start reads Start again and the screen's
// capture button is as it was before the capture.
void expectCaptureEnded(const JourneyProgram& program, const QImage& start, const QImage& captureOff)
{
    EXPECT_TRUE(JourneyDisplay::waitUntil(
        [&] { return readsSameWord(grabScreen(program, kStartButton), start); }, 30s))
        << "Stop reads Start again";
    EXPECT_TRUE(JourneyDisplay::waitUntil(
        [&] { return samePicture(grabScreen(program, kCaptureButton), captureOff); }, 30s))
        << "the capture button is not left lit";
}

} // namespace

TEST(CaptureTab, ChoosingAKindStartsNothingAndStartReadsStopWhileItRuns)
{
    JourneyProgram program;
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    ASSERT_TRUE(openTab(program, CaptureTab)) << program.output();
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return kindChosen(program, 2); }, 30s)) << "Area, as shipped";
    const QImage start = grabScreen(program, kStartButton);
    const QImage captureOff = grabScreen(program, kCaptureButton);

    program.clickScreen(captureKind(0));
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return kindChosen(program, 0); }, 30s));
    EXPECT_TRUE(samePicture(grabScreen(program, kCaptureButton), captureOff)) << "nothing started";
    EXPECT_TRUE(readsSameWord(grabScreen(program, kStartButton), start));

    program.clickScreen(kStartButton.center());
    EXPECT_TRUE(JourneyDisplay::waitUntil(
        [&] { return readsOtherWord(grabScreen(program, kStartButton), start); }, 30s))
        << "Start reads Stop";
    EXPECT_TRUE(JourneyDisplay::waitUntil(
        [&] { return !samePicture(grabScreen(program, kCaptureButton), captureOff); }, 30s))
        << "the capture button is lit";
    program.keepScreenshot("capture-running");

    program.clickScreen(kStartButton.center());
    expectCaptureEnded(program, start, captureOff);
    EXPECT_TRUE(styleSheetsRead(program.output())) << program.output();
}

TEST(CaptureTab, TheWindowPickerShowsTheDimmedDesktopAndItsToolbarEndsTheCapture)
{
    JourneyProgram program;
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    const JourneyDisplay& display = program.display();
    ASSERT_TRUE(openTab(program, CaptureTab)) << program.output();
    program.clickScreen(captureKind(1));
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return kindChosen(program, 1); }, 30s));
    const QImage start = grabScreen(program, kStartButton);
    const QImage captureOff = grabScreen(program, kCaptureButton);
    // The page's light ground, below its controls.
    const QPoint ground = program.onScreen(kPage + QPoint(300, 520));
    const QRgb before = display.pixel(ground);
    ASSERT_GT(qGray(before), 200);

    program.clickScreen(kStartButton.center());
    // The picker covers the desktop with its own dimmed picture of it: the
    // light ground turns grey, neither staying light nor turning black.
    EXPECT_TRUE(JourneyDisplay::waitUntil(
        [&] {
            const int grey = qGray(display.pixel(ground));
            return grey > 60 && grey < 150;
        },
        30s))
        << "the desktop is shown dimmed";
    program.keepScreenshot("window-picker");
    // The window under the pointer is outlined in red, undimmed.
    const QRect screen = program.waitForScreen().rect;
    display.move(screen.center());
    EXPECT_TRUE(JourneyDisplay::waitUntil(
        [&] { return nearColour(display.pixel(QPoint(screen.left() + 1, screen.center().y())), 255, 0, 0, 40); }, 30s));
    EXPECT_GT(qGray(display.pixel(ground)), 200) << "the window under the pointer is not dimmed";
    program.keepScreenshot("window-picker-outline");

    // Picking the main screen: the toolbar stands beside it, not over it.
    display.click(screen.center());
    const JourneyDisplay::Window toolbar = display.waitFor(
        [](const JourneyDisplay::Window& w) { return w.rect.width() == 394 && w.rect.height() < 80; }, 30s);
    ASSERT_NE(toolbar.id, 0u) << program.output();
    EXPECT_FALSE(toolbar.rect.intersects(screen)) << "the toolbar is not recorded";
    EXPECT_TRUE(JourneyDisplay::waitUntil(
        [&] { return readsOtherWord(grabScreen(program, kStartButton), start); }, 30s))
        << "Start reads Stop";
    program.keepScreenshot("window-capture-toolbar");

    // The toolbar's close button: the red one. The bar is mapped before it
    // is painted, so look until its button shows.
    QPoint sum;
    int reds = 0;
    const bool painted = JourneyDisplay::waitUntil(
        [&] {
            const QImage bar = display.grab(toolbar.rect);
            sum = QPoint();
            reds = 0;
            for (int y = 0; y < bar.height(); ++y)
                for (int x = 0; x < bar.width(); ++x)
                    if (nearColour(bar.pixel(x, y), 220, 50, 50, 40)) {
                        sum += QPoint(x, y);
                        ++reds;
                    }
            return reds > 20;
        },
        30s);
    ASSERT_TRUE(painted) << "the toolbar's close button shows";
    display.click(toolbar.rect.topLeft() + sum / reds);
    expectCaptureEnded(program, start, captureOff);
}
