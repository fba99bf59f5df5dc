// A user shows a still picture instead of the camera: on the Media tab's
// Picture page they add a picture of their own, press the page's play
// button, and the main preview shows that picture the right way up in
// place of the camera; the play button again ends the show, a double-click
// on the picture starts it again, and a live push carries the picture to
// the server.
#include "tests/journeys/PanelPlaces.h"
#include "tests/journeys/support/JourneyProgram.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/RtmpTestServer.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The Media tab's own menu (Video list, Picture, Record, Snapshot): a point
// on the Picture entry in both languages. Below it the Picture page: its
// add button, play button and play-mode box in the page's row of buttons,
// and the first cell of its grid.
constexpr QPoint kPictureMenu = panels::kPage + QPoint(136, 23);
constexpr QPoint kPicturePage = panels::kPage + QPoint(0, 46);
constexpr QRect kAddButton(kPicturePage.x() + 24, kPicturePage.y() + 12, 60, 26);
constexpr QRect kPlayButton(kPicturePage.x() + 190, kPicturePage.y() + 12, 70, 26);
constexpr QRect kModeBox(kPicturePage.x() + 275, kPicturePage.y() + 12, 90, 26);
constexpr QRect kFirstCell(kPicturePage.x() + 24, kPicturePage.y() + 56, 100, 75);

// The Live page: the address field (260 x 26 at (150, 200)) and the start
// button (110 x 40 at (175, 380)).
constexpr QPoint kAddressField = panels::kPage + QPoint(150 + 130, 200 + 13);
constexpr QPoint kPushButton = panels::kPage + QPoint(175 + 55, 380 + 20);

// What differs between the languages: where the tab row has the Media and
// Live tabs, and the chooser's title.
struct Language {
    const char* name;
    QPoint mediaTab;
    QPoint liveTab;
    const char* chooserTitle; // UTF-8
};
const Language kLanguages[] = {
    {"English", panels::tab(panels::MediaTab), panels::tab(panels::LiveTab), "Add pictures"},
    {"Chinese", QPoint(934, 70), QPoint(993, 70), "添加图片"},
};

// The picture: four quarters of colours that neither the fake camera (red
// above, blue below) nor the screen's grounds show, so that where each one
// lands tells whether the picture stands upright and unmirrored.
const QColor kTopLeft(40, 200, 60);
const QColor kTopRight(220, 40, 220);
const QColor kBottomLeft(230, 210, 40);
const QColor kBottomRight(40, 200, 220);

bool writePicture(const std::string& path)
{
    QImage picture(1280, 720, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(0, 0, 640, 360, kTopLeft);
    painter.fillRect(640, 0, 640, 360, kTopRight);
    painter.fillRect(0, 360, 640, 360, kBottomLeft);
    painter.fillRect(640, 360, 640, 360, kBottomRight);
    painter.end();
    return picture.save(QString::fromStdString(path), "PNG");
}

bool near(QRgb seen, const QColor& wanted)
{
    return nearColour(seen, wanted.red(), wanted.green(), wanted.blue());
}

// The whole picture, fitted into an area (its width filled, the picture
// centred from top to bottom): each quarter's colour across the quarter's
// place, away from its edges. A picture still sliding in, or one standing
// on its head or mirrored, fails.
bool showsThePicture(const QImage& area)
{
    if (area.isNull())
        return false;
    const int w = area.width(), h = w * 720 / 1280;
    const int top = (area.height() - h) / 2;
    const QColor quarters[2][2] = {{kTopLeft, kTopRight}, {kBottomLeft, kBottomRight}};
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
            for (int y = 1; y < 4; ++y)
                for (int x = 1; x < 4; ++x) {
                    const QPoint at(column * w / 2 + x * w / 8, top + row * h / 2 + y * h / 8);
                    if (!near(area.pixel(at), quarters[row][column]))
                        return false;
                }
    return true;
}

// The picture whole in a frame of any shape: the four quarters' colours
// meet at the frame's centre.
bool showsThePictureAtTheCentre(const QImage& frame)
{
    if (frame.isNull())
        return false;
    const QPoint c = frame.rect().center();
    const int d = frame.width() / 16;
    return near(frame.pixel(c + QPoint(-d, -d)), kTopLeft) && near(frame.pixel(c + QPoint(d, -d)), kTopRight)
        && near(frame.pixel(c + QPoint(-d, d)), kBottomLeft) && near(frame.pixel(c + QPoint(d, d)), kBottomRight);
}

bool blueButtonAt(const JourneyProgram& program, QPoint inScreen)
{
    return nearColour(program.display().pixel(program.onScreen(inScreen)), 20, 130, 230, 60);
}

void playAPicture(const Language& language)
{
    JourneyProgram program(JourneyProgram::Options {"Desk Cam=YUYV 1280x720@30", language.name});
    const std::string pictures = program.profile().root() + "/home/Pictures";
    fs::create_directories(pictures);
    const std::string picture = pictures + "/quarters.png";
    ASSERT_TRUE(writePicture(picture));
    const std::string shot = std::string(language.name) + "-";
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    const JourneyDisplay& display = program.display();
    const JourneyDisplay::Window screen = program.waitForScreen();
    const QRect preview(program.onScreen(panels::kPreview), QSize(640, 480));

    // The camera is on, as it is for most users when they turn to a picture.
    program.clickScreen(panels::kOpenCamera);
    ASSERT_TRUE(JourneyDisplay::waitUntil(
        [&] {
            return nearColour(display.pixel(program.onScreen(panels::kPreviewUpper)), 220, 40, 40)
                && nearColour(display.pixel(program.onScreen(panels::kPreviewLower)), 40, 40, 220);
        },
        60s))
        << program.output();

    // Media (there once its page's blue add button is) › Picture (there once
    // the page's blue play button is: the video page has none there).
    program.clickScreen(language.mediaTab);
    ASSERT_TRUE(
        JourneyDisplay::waitUntil([&] { return blueButtonAt(program, kAddButton.topLeft() + QPoint(6, 13)); }, 30s))
        << program.output();
    program.clickScreen(kPictureMenu);
    ASSERT_TRUE(
        JourneyDisplay::waitUntil([&] { return blueButtonAt(program, kPlayButton.topLeft() + QPoint(8, 13)); }, 30s))
        << program.output();

    // The picture added through the chooser, by its whole name typed.
    program.clickScreen(kAddButton.center());
    const QString title = QString::fromUtf8(language.chooserTitle);
    const JourneyDisplay::Window chooser
        = display.waitFor([&](const JourneyDisplay::Window& w) { return w.title == title; }, 30s);
    ASSERT_NE(chooser.id, 0u) << program.output();
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return display.hasKeyboardFocus(chooser.id); }, 30s));
    display.key("End");
    display.type(picture);
    display.key("Return");
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return !display.shown(chooser.id); }, 30s));
    // Listed with its thumbnail: the picture letterboxed in the cell.
    const QRect cell = QRect(program.onScreen(kFirstCell.topLeft()), kFirstCell.size());
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return showsThePicture(display.grab(cell)); }, 30s))
        << program.output();

    // The fourth play mode, for one picture kept on show (in order, a show
    // ends after its last picture's turn; in a loop one picture slides in
    // over itself at every turn).
    program.clickScreen(kModeBox.center());
    const JourneyDisplay::Window list = display.waitFor(
        [](const JourneyDisplay::Window& w) { return w.overrideRedirect && w.rect.height() > 60; }, 30s);
    ASSERT_NE(list.id, 0u) << program.output();
    program.keepScreenshot(
        shot + "play-modes", list.rect.united(QRect(program.onScreen(kModeBox.topLeft()), kModeBox.size())));
    display.click(QPoint(list.rect.center().x(), list.rect.top() + list.rect.height() * 7 / 8));
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return !display.shown(list.id); }, 30s));

    // ▶: the picture takes the camera's place in the preview.
    program.clickScreen(kPlayButton.center());
    const bool shown = JourneyDisplay::waitUntil([&] { return showsThePicture(display.grab(preview)); }, 60s);
    program.keepScreenshot(shot + "picture-playing", screen.rect);
    ASSERT_TRUE(shown) << program.output();

    // ▶ again ends the show: the screen offers the camera again.
    program.clickScreen(kPlayButton.center());
    ASSERT_TRUE(
        JourneyDisplay::waitUntil([&] { return blueButtonAt(program, panels::kOpenCamera + QPoint(-84, -14)); }, 30s))
        << program.output();
    EXPECT_FALSE(showsThePicture(display.grab(preview)));

    // A double-click on the picture shows it again.
    display.doubleClick(cell.center());
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return showsThePicture(display.grab(preview)); }, 60s))
        << program.output();
    // The show's end, its timer's wait cancelled, is no failure in the log.
    EXPECT_EQ(program.log().find("timer failed"), std::string::npos) << program.log();

    // Pushed live, the server gets the picture.
    RtmpTestServer server(program.profile().root() + "/nginx");
    ASSERT_TRUE(server.ready());
    program.clickScreen(language.liveTab);
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return blueButtonAt(program, kPushButton + QPoint(-50, -16)); }, 30s));
    program.clickScreen(kAddressField);
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return display.hasKeyboardFocus(screen.id); }, 30s));
    ASSERT_TRUE(panels::waitForBlinkingCursor(program, QRect(panels::kPage + QPoint(150, 200), QSize(260, 26))));
    display.type(server.url("picture"));
    program.clickScreen(kPushButton);
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return server.writing("picture"); }, 60s)) << program.output();
    auto nextCount = std::chrono::steady_clock::now();
    const bool received = JourneyDisplay::waitUntil(
        [&] {
            // Counted twice a second: each count reads the whole copy.
            if (std::chrono::steady_clock::now() < nextCount)
                return false;
            nextCount = std::chrono::steady_clock::now() + 500ms;
            return countPackets(server.recording("picture"), "v:0") >= 10;
        },
        60s);
    program.clickScreen(kPushButton);
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return !server.writing("picture"); }, 60s)) << program.output();
    std::error_code error;
    ASSERT_TRUE(received) << fs::file_size(server.recording("picture"), error) << " bytes at the server\n"
                          << program.output();
    const std::string last = program.profile().root() + "/pushed.png";
    ASSERT_EQ(ChildProcess::run(
                  "/usr/bin/ffmpeg", {"-v", "error", "-i", server.recording("picture"), "-update", "1", "-y", last}),
        0);
    const QImage pushed(QString::fromStdString(last));
    EXPECT_TRUE(showsThePictureAtTheCentre(pushed))
        << "the server's last picture is " << pushed.width() << " x " << pushed.height() << ", its centre " << std::hex
        << (pushed.isNull() ? 0u : pushed.pixel(pushed.rect().center()));

    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(60s), 0) << program.output();
}

} // namespace

TEST(PlayAPicture, ThePlayButtonShowsTheAddedPictureInThePreviewAndThePush)
{
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.name);
        playAPicture(language);
        if (HasFatalFailure())
            return;
    }
}
