// A user with a wide (16:9) webcam writes a caption on the Text tab; a chat
// program that asks for a 4:3 picture receives the webcam's picture between
// black bars above and below, and the caption on the picture: at the bottom
// of the picture and, moved to the top, at its top, never on a bar.
#include "tests/journeys/PanelPlaces.h"
#include "tests/journeys/support/JourneyProgram.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The Text tab's page: the caption's on/off box, its text box and the
// position slider.
constexpr QRect kOnOff(panels::kPage.x() + 25, panels::kPage.y() + 20, 120, 24);
using panels::kCaptionText;
// A click on the slider puts it where it lands: at its left end, 0.
constexpr QPoint kPositionSliderStart = panels::kPage + QPoint(100 + 2, 343 + 9);

// The chat program asks for 640 x 480; the 1280 x 720 webcam is 360 rows of
// it, a little more with the camera page's slimming (on by default), which
// stretches the fitted picture up and down.
constexpr int kWidth = 640, kHeight = 480;

bool black(QRgb p)
{
    return qRed(p) <= 24 && qGreen(p) <= 24 && qBlue(p) <= 24;
}

bool white(QRgb p)
{
    return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200;
}

// The rows of a picture that the webcam's picture fills, between the bars.
struct Rows {
    int top = -1, bottom = -1;
    bool empty() const { return top < 0; }
};

Rows pictureRows(const QImage& frame)
{
    Rows rows;
    for (int y = 0; y < frame.height(); ++y)
        if (!black(frame.pixel(frame.width() / 2, y))) {
            rows.top = rows.top < 0 ? y : rows.top;
            rows.bottom = y;
        }
    return rows;
}

// What the chat program's pictures show around the picture's rows: how many
// pixels of the bars are not black, and the rows of the caption's white
// ink, over all of them (a caption scrolling off one edge comes back at the
// other).
struct Ink {
    int onBars = 0;
    Rows rows;
};

void addInk(const QImage& frame, Rows picture, Ink& ink)
{
    for (int y = 0; y < frame.height(); ++y) {
        const bool bar = y < picture.top || y > picture.bottom;
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb p = frame.pixel(x, y);
            if (bar) {
                ink.onBars += !black(p);
            } else if (white(p)) {
                ink.rows.top = ink.rows.top < 0 ? y : std::min(ink.rows.top, y);
                ink.rows.bottom = std::max(ink.rows.bottom, y);
            }
        }
    }
}

// Ten pictures a chat program takes at 640 x 480; none when it cannot.
std::vector<QImage> clientFrames(const JourneyProgram& program)
{
    static int look = 0;
    const std::string out = program.profile().root() + "/client" + std::to_string(++look);
    std::string log;
    if (program.runTool("vcam-probe", {"--size", "640x480", "--format", "RGB32", "--frames", "10", "--out", out}, &log)
        != 0)
        return {};
    std::vector<QImage> frames;
    for (int i = 0; i < 10; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%04d.png", i);
        frames.emplace_back(QString::fromStdString(out + name));
        if (frames.back().size() != QSize(kWidth, kHeight))
            return {};
    }
    // For a person to look at, as the screen's pictures are kept.
    if (const char* shots = std::getenv("VANTIRO_JOURNEY_SHOTS"); shots && *shots) {
        QDir().mkpath(QString::fromLocal8Bit(shots));
        frames.back().save(QString::fromLocal8Bit(shots) + "/client-" + QString::number(look) + ".png");
    }
    return frames;
}

// Waits until the chat program receives the caption's ink where `placed`
// accepts it; what the last ten pictures showed.
Ink waitForCaption(const JourneyProgram& program, Rows picture, const std::function<bool(const Rows&)>& placed)
{
    Ink ink;
    JourneyDisplay::waitUntil(
        [&] {
            ink = Ink {};
            const std::vector<QImage> frames = clientFrames(program);
            for (const QImage& frame : frames)
                addInk(frame, picture, ink);
            return !frames.empty() && !ink.rows.empty() && placed(ink.rows);
        },
        90s);
    return ink;
}

} // namespace

TEST(CaptionOnAWidePicture, TheCaptionLiesOnThePictureBetweenTheBars)
{
    JourneyProgram program;
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    const JourneyDisplay& display = program.display();
    program.clickScreen(panels::kOpenCamera);
    const QPoint upper = program.onScreen(panels::kPreviewUpper);
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return nearColour(display.pixel(upper), 220, 40, 40); }, 30s))
        << program.output();

    // The chat program's picture before any caption: the webcam's between
    // black bars above and below, each the same height.
    Rows picture;
    ASSERT_TRUE(JourneyDisplay::waitUntil(
        [&] {
            const std::vector<QImage> frames = clientFrames(program);
            picture = frames.empty() ? Rows {} : pictureRows(frames.back());
            return !picture.empty() && nearColour(frames.back().pixel(kWidth / 2, picture.top + 5), 220, 40, 40);
        },
        90s))
        << program.output();
    EXPECT_GE(picture.top, 30);
    EXPECT_NEAR(picture.top, kHeight - 1 - picture.bottom, 2);

    // The Text tab.
    ASSERT_TRUE(panels::openTextTab(program)) << program.output();
    // The caption on, and its text typed; it keeps its first settings:
    // white, at the bottom of the picture.
    program.clickScreen(kOnOff.topLeft() + QPoint(10, kOnOff.height() / 2));
    program.clickScreen(kCaptionText.center());
    const JourneyDisplay::Window screen = program.waitForScreen();
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return display.hasKeyboardFocus(screen.id); }, 30s));
    ASSERT_TRUE(panels::waitForBlinkingCursor(program, kCaptionText));
    const QImage emptyText = panels::grabScreen(program, kCaptionText);
    display.type("HELLO HELLO HELLO");
    ASSERT_TRUE(
        JourneyDisplay::waitUntil([&] { return panels::grabScreen(program, kCaptionText) != emptyText; }, 30s));
    program.keepScreenshot("caption-typed");

    const int middle = (picture.top + picture.bottom) / 2;
    const Ink bottom = waitForCaption(program, picture, [&](const Rows& ink) { return ink.top > middle; });
    EXPECT_EQ(bottom.onBars, 0) << "the caption on a bar";
    EXPECT_GT(bottom.rows.top, middle) << bottom.rows.top << " to " << bottom.rows.bottom;

    // Moved to the top: on the picture's top rows, below the upper bar.
    program.clickScreen(kPositionSliderStart);
    const Ink top = waitForCaption(program, picture, [&](const Rows& ink) { return ink.bottom < middle; });
    program.keepScreenshot("caption-at-the-top");
    EXPECT_EQ(top.onBars, 0) << "the caption on a bar";
    EXPECT_LT(top.rows.bottom, middle) << top.rows.top << " to " << top.rows.bottom;

    panels::exitFromTray(program);
    EXPECT_EQ(program.waitForExit(60s), 0) << program.output();
}
