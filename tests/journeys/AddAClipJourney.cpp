// A user adds a clip of their own on the Media tab: the chooser opens in
// their Videos folder (their home folder when they have none) with nothing
// filled in as the file name, it stands opaque over the screen (its own
// light ground, not the screen's transparent one), and the clip picked by
// typing its name is in the media list, on the page and in the list the
// program keeps.
#include "tests/journeys/PanelPlaces.h"
#include "tests/journeys/support/JourneyProgram.h"
#include "tests/support/NumberedMedia.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The Media tab's video page lies below the tab's own menu; its add button
// is the first of the page's row of buttons, and the first row of the list
// (its thumbnail, and a point of the row beside it) below them.
constexpr QPoint kVideoPage = panels::kPage + QPoint(0, 46);
constexpr QRect kAddButton(kVideoPage.x() + 24, kVideoPage.y() + 12, 60, 26);
constexpr QPoint kFirstVideo = kVideoPage + QPoint(5 + 100, 56 + 40);
constexpr QPoint kBesideIt = kFirstVideo + QPoint(150, 0);

// Share of a picture's pixels that are light and even, as a dialog's own
// ground is; the screen's transparent ground shows black in a window of its
// own, its dark panels and the camera's preview do not pass either.
double lightShare(const QImage& picture)
{
    int light = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            light += qGray(p) > 200 && std::abs(qRed(p) - qBlue(p)) < 24;
        }
    return picture.isNull() ? 0 : double(light) / (picture.width() * picture.height());
}

// How many pixels of two pictures of one size differ.
int differing(const QImage& a, const QImage& b)
{
    int out = 0;
    for (int y = 0; y < a.height() && y < b.height(); ++y)
        for (int x = 0; x < a.width() && x < b.width(); ++x)
            out += a.pixel(x, y) != b.pixel(x, y);
    return out;
}

// Where the chooser opens: the user's Videos folder, or, for a user who has
// none, their home folder (a folder that is not there would have been filled
// in as the file name).
struct Start {
    const char* folder; // below the profile's root
    bool videosFolder;
};
constexpr Start kStarts[] = {{"home/Videos", true}, {"home", false}};

void addAClip(const Start& start)
{
    JourneyProgram program;
    // The folder, with a clip of the user's in it.
    const std::string videos = program.profile().root() + "/" + start.folder;
    fs::create_directories(videos);
    ASSERT_TRUE(numbered_media::writeClip(videos + "/holiday.mp4", QSize(1280, 720), 3, 30));
    ASSERT_EQ(fs::exists(program.profile().root() + "/home/Videos"), start.videosFolder);
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    const JourneyDisplay& display = program.display();

    // The page is there once its blue add button is. (A change of that
    // place is no sign of it: the screen, just mapped, may not have drawn
    // its first tab yet, and that drawing would pass for the page.)
    program.clickScreen(panels::tab(panels::MediaTab));
    const QPoint addFace = program.onScreen(kAddButton.topLeft() + QPoint(10, 13));
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return nearColour(display.pixel(addFace), 20, 130, 230, 60); }, 30s))
        << program.output();
    program.keepScreenshot(std::string(start.videosFolder ? "videos-" : "home-") + "media-tab");

    // What lies where the chooser will open, before it does.
    const JourneyDisplay::Window screen = program.waitForScreen();
    const QImage behind = display.grab(screen.rect);
    program.clickScreen(kAddButton.center());
    const JourneyDisplay::Window chooser = display.waitFor(
        [](const JourneyDisplay::Window& w) { return w.title == QLatin1String("Add videos"); }, 30s);
    ASSERT_NE(chooser.id, 0u) << program.output();
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return display.hasKeyboardFocus(chooser.id); }, 30s));

    // Opaque and readable: the chooser's own light ground along its left
    // and bottom edges (where no list or field lies) and in the whole of it
    // mostly, not what was behind it.
    ASSERT_TRUE(JourneyDisplay::waitUntil(
        [&] {
            const QRect at = display.geometry(chooser.id);
            return lightShare(display.grab(QRect(at.left(), at.top(), 6, at.height()))) > 0.9
                && lightShare(display.grab(QRect(at.left(), at.bottom() - 5, at.width(), 6))) > 0.9;
        },
        30s))
        << "the chooser shows no ground of its own";
    program.keepScreenshot(std::string(start.videosFolder ? "videos-" : "home-") + "chooser");
    const QRect at = display.geometry(chooser.id);
    const QImage shown = display.grab(at);
    EXPECT_GT(lightShare(shown), 0.5);
    const QRect overScreen = at.intersected(screen.rect);
    ASSERT_FALSE(overScreen.isEmpty());
    const QImage was = behind.copy(overScreen.translated(-screen.rect.topLeft()));
    const QImage is = display.grab(overScreen);
    EXPECT_GT(differing(was, is), overScreen.width() * overScreen.height() / 2) << "the screen shows through";

    // Nothing filled in: the name typed after whatever the field holds (a
    // filled-in name comes selected, which typing alone would replace) is
    // taken alone, in the folder the chooser opened in.
    display.key("End");
    display.type("holiday.mp4");
    display.key("Return");
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return !display.shown(chooser.id); }, 30s))
        << "the chooser did not take the name alone: one was filled in, or it opened elsewhere";

    // The clip's row is in the list, with its thumbnail, and the program
    // keeps the list with the clip in it.
    const QPoint row = program.onScreen(kFirstVideo);
    EXPECT_TRUE(JourneyDisplay::waitUntil(
        [&] { return display.pixel(row) != display.pixel(program.onScreen(kBesideIt)); }, 60s))
        << program.output();
    program.keepScreenshot(std::string(start.videosFolder ? "videos-" : "home-") + "clip-listed");
    const std::string list = program.profile().dataHome() + "/vantiro/config/LocalData/VideoList/videoList.xml";
    EXPECT_TRUE(JourneyDisplay::waitUntil(
        [&] { return readWholeFile(list).find(videos + "/holiday.mp4") != std::string::npos; }, 30s))
        << readWholeFile(list);

    panels::exitFromTray(program);
    EXPECT_EQ(program.waitForExit(60s), 0) << program.output();
    EXPECT_NE(readWholeFile(list).find("<name>holiday</name>"), std::string::npos) << readWholeFile(list);
}

} // namespace

TEST(AddAClip, TheChooserOpensReadableInTheVideosFolderOrHomeAndTheClipIsListed)
{
    for (const Start& start : kStarts) {
        SCOPED_TRACE(start.folder);
        addAClip(start);
        if (HasFatalFailure())
            return;
    }
}
