// A new user's first hour, with the README and the program only: a start
// that always gets to the main screen, a mistyped option that says how the
// program is started, a flip box that turns the picture, a push that comes
// back whole, and a terminal that stays quiet while all that works.
#include "tests/journeys/InstalledCopy.h"
#include "tests/journeys/PanelPlaces.h"
#include "tests/journeys/support/JourneyProgram.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/NumberedMedia.h"
#include "tests/support/RtmpTestServer.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Camera › Graphics: the Vertical box of the flips' row (20 x 18 at (400, 161)
// of the beauty panel, which sits 111 pixels down the Graphics page; the page
// starts below the panel's band and the effect page's own tab row).
constexpr QPoint kVerticalBox = panels::kPage + QPoint(0, 46) + QPoint(0, 111) + QPoint(400 + 10, 161 + 9);
// The Live page: the resolution list and the address field (260 x 26 at
// (150, 150) and (150, 200)), and the start button (110 x 40 at (175, 380)).
constexpr QPoint kResolutionBox = panels::kPage + QPoint(150 + 130, 150 + 13);
constexpr QPoint kAddressField = panels::kPage + QPoint(150 + 130, 200 + 13);
constexpr QPoint kPushButton = panels::kPage + QPoint(175 + 55, 380 + 20);
// The tip box's close button, from the box's top right corner.
constexpr QPoint kTipCloseButton(-20, 16);
// The play button on the first clip of the Media tab.
constexpr QPoint kFirstVideo = panels::kPage + QPoint(5 + 100, 46 + 56 + 40);
constexpr QPoint kBesideIt = kFirstVideo + QPoint(150, 0);
// Fantasy's How to use button (72 x 26 at (368, 36) of its page), and the
// live-effect button (the star, 70 x 70 at (435, 495) of the preview).
constexpr QPoint kHowToUseButton = panels::kPage + QPoint(368 + 36, 36 + 13);
constexpr QPoint kLiveEffectsButton = panels::kPreview + QPoint(435 + 35, 495 + 35);

// A line LibVLC writes on the terminal: "[00007f3a5c001230] avcodec decoder
// error: get_buffer() failed"; or FFmpeg's, as an AAC encoder closes at the
// end of a push: "[aac @ 0x55d0c8a3e440] Qavg: 1433.613".
bool holdsLibVlcLine(const std::string& output)
{
    static const std::regex line(R"((^|\n)\[([0-9a-f]{8,16}|[A-Za-z0-9_]+ @ 0x[0-9a-f]+)\] )");
    return std::regex_search(output, line);
}

// The picture a chat program receives at 1280 x 720.
QImage clientFrame(const JourneyProgram& program)
{
    static int look = 0;
    const std::string out = program.profile().root() + "/client" + std::to_string(++look);
    if (program.runTool("vcam-probe", {"--size", "1280x720", "--format", "RGB32", "--frames", "5", "--out", out}) != 0)
        return QImage();
    return QImage(QString::fromStdString(out + "/frame-0004.png"));
}

// The fake webcam: red above, blue below; upside down, blue above.
bool clientSeesTheCamera(const JourneyProgram& program, bool upsideDown)
{
    return JourneyDisplay::waitUntil(
        [&] {
            const QImage frame = clientFrame(program);
            if (frame.size() != QSize(1280, 720))
                return false;
            const QRgb top = frame.pixel(640, 180), bottom = frame.pixel(640, 540);
            return upsideDown ? nearColour(top, 40, 40, 220) && nearColour(bottom, 220, 40, 40)
                              : nearColour(top, 220, 40, 40) && nearColour(bottom, 40, 40, 220);
        },
        90s);
}

// Clicks the Live tab (where the Chinese tab row has it, or the English) and
// waits until its page shows (its blue start button), so that the next clicks
// land on it.
bool openLiveTab(const JourneyProgram& program, bool chinese = false)
{
    program.clickScreen(chinese ? QPoint(993, 70) : panels::tab(panels::LiveTab));
    return JourneyDisplay::waitUntil(
        [&] {
            return nearColour(
                program.display().pixel(program.onScreen(kPushButton + QPoint(-50, -16))), 20, 130, 230, 60);
        },
        30s);
}

} // namespace

TEST(AStrayArgument, PrintsHowToStartTheProgramAndStartsNothing)
{
    JourneyProgram program;
    ASSERT_TRUE(program.start({"--hlep"}));
    EXPECT_EQ(program.waitForExit(30s), 2) << program.output();
    const std::string out = program.output();
    EXPECT_NE(out.find("unknown argument \"--hlep\""), std::string::npos) << out;
    EXPECT_NE(out.find("Usage: vantiro"), std::string::npos) << out;
    EXPECT_EQ(out.find("vantiro updater"), std::string::npos) << "the updater started: " << out;
}

// version.ini says "1.0.0.1." (an editor's slip, a script's): the version
// installed beside it starts all the same, and version.ini names it again.
TEST(AVersionThatIsNoVersion, IsRepairedAndTheMainScreenShows)
{
    const InstalledCopy installed;
    const std::string& root = installed.root;
    const std::string& version = installed.version;
    std::ofstream(fs::path(root) / "version.ini") << "[config]\nver=" << version << ".\n";

    JourneyProgram program;
    program.setInstallRoot(root);
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    // Drawn: the tab panel's light page over the black of a window not yet painted.
    EXPECT_TRUE(JourneyDisplay::waitUntil(
        [&] { return qGray(program.display().pixel(program.onScreen(panels::kPage + QPoint(200, 300)))) > 150; }, 60s));
    program.keepScreenshot("unreadable-version-repaired");
    EXPECT_EQ(readWholeFile(root + "/version.ini"), "[config]\nver=" + version + "\n");
    EXPECT_NE(program.output().find("now names the installed version " + version), std::string::npos)
        << program.output();
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(60s), 0) << program.output();
}

// No effect catalogue (a machine offline, or the shipped state): the
// Vertical box still turns the picture a chat program receives, and the
// next start keeps it so.
TEST(TheFlipBoxes, VerticalTurnsThePictureAChatProgramReceivesWithoutTheCatalogue)
{
    JourneyProgram program;
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    program.clickScreen(panels::kOpenCamera);
    ASSERT_TRUE(clientSeesTheCamera(program, false)) << program.output();
    program.clickScreen(panels::tab(panels::CameraTab));
    program.clickScreen(kVerticalBox);
    EXPECT_TRUE(clientSeesTheCamera(program, true)) << program.output();
    program.keepScreenshot("vertical-ticked");
    // Kept: the next start turns the picture as the box was left.
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(60s), 0) << program.output();
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    program.clickScreen(panels::kOpenCamera);
    EXPECT_TRUE(clientSeesTheCamera(program, true)) << program.output();
    program.clickScreen(kVerticalBox);
    EXPECT_TRUE(clientSeesTheCamera(program, false)) << program.output();
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(60s), 0) << program.output();
}

// A fresh profile pushes a played clip at 1280 x 720 without touching the
// bit rate: what the server keeps shows every picture whole (each carries
// its number, readable), in order. All the while LibVLC plays the clip, and
// the terminal holds none of its lines.
TEST(PushAFreshProfile, At1280x720EveryPictureComesBackReadable)
{
    JourneyProgram program;
    RtmpTestServer server(program.profile().root() + "/nginx");
    ASSERT_TRUE(server.ready());
    const std::string clip = program.profile().root() + "/clip.mp4";
    // Grainy as a camera's picture: a rate too low for 1280 x 720 shows.
    ASSERT_TRUE(numbered_media::writeClip(clip, QSize(1280, 720), 30, 30, 24));
    const std::string list = program.configDir() + "/LocalData/VideoList";
    fs::create_directories(list);
    std::ofstream(list + "/videoList.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<videos is_full=\"0\" play_type=\"0\"><video><name>clip</name>"
        << "<path>" << clip << "</path><in_play>1</in_play><from_record_photo>0</from_record_photo></video></videos>\n";
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();

    // The clip plays as the camera's picture.
    program.clickScreen(panels::tab(panels::MediaTab));
    const QPoint row = program.onScreen(kFirstVideo);
    ASSERT_TRUE(JourneyDisplay::waitUntil(
        [&] { return program.display().pixel(row) != program.display().pixel(program.onScreen(kBesideIt)); }, 60s))
        << program.output();
    program.display().move(row);
    program.display().click(row);
    // The clip's dark picture, judged by the mean of a patch of the preview:
    // its grain puts single pixels well away from the clip's colour.
    const QRect patch(program.onScreen(panels::kPreviewUpper) - QPoint(8, 8), QSize(16, 16));
    QRgb seen = 0;
    const auto clipShown = [&] {
        const QImage shot = program.display().grab(patch);
        long r = 0, g = 0, b = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb p = shot.pixel(x, y);
                r += qRed(p), g += qGreen(p), b += qBlue(p);
            }
        const long n = std::max<long>(1, long(shot.width()) * shot.height());
        seen = qRgb(int(r / n), int(g / n), int(b / n));
        return !shot.isNull() && nearColour(seen, 30, 30, 30, 20);
    };
    ASSERT_TRUE(JourneyDisplay::waitUntil(clipShown, 60s))
        << "the preview's patch last showed " << qRed(seen) << "," << qGreen(seen) << "," << qBlue(seen) << "\n"
        << program.output();

    // Live: 1280*720 from the list (typed into it, as the keyboard finds an
    // entry), the server's address, and Start; the bit rate as it came.
    ASSERT_TRUE(openLiveTab(program));
    const JourneyDisplay& display = program.display();
    const JourneyDisplay::Window screen = program.waitForScreen();
    const auto changes = [&](QPoint centre, const std::function<void()>& act) {
        const QRect field(centre - QPoint(120, 10), QSize(240, 20));
        const QImage before = panels::grabScreen(program, field);
        act();
        return JourneyDisplay::waitUntil([&] { return panels::grabScreen(program, field) != before; }, 30s);
    };
    program.clickScreen(kAddressField);
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return display.hasKeyboardFocus(screen.id); }, 30s));
    // The whole field: an empty field's cursor stands at its left edge.
    ASSERT_TRUE(panels::waitForBlinkingCursor(program, QRect(panels::kPage + QPoint(150, 200), QSize(260, 26))));
    ASSERT_TRUE(changes(kAddressField, [&] { display.type(server.url("first")); }));
    program.clickScreen(kResolutionBox);
    program.keepScreenshot("push-resolution-list");
    ASSERT_TRUE(changes(kResolutionBox, [&] {
        display.type("1280");
        display.key("Return");
    }));
    program.keepScreenshot("push-ready");
    program.clickScreen(kPushButton);
    const bool pushing = JourneyDisplay::waitUntil([&] { return server.writing("first"); }, 60s);
    program.keepScreenshot("push-started");
    ASSERT_TRUE(pushing) << program.output();
    // The push runs until the server holds three seconds of pictures at the
    // program's rate, or the clip ends: a busy machine plays and encodes
    // fewer of them, which is its speed, not what this judges. The clip has
    // ended when the preview has not shown it for two seconds: one read can
    // meet the preview as it changes (the push's own picture size taking
    // over), which is no end.
    auto nextCount = std::chrono::steady_clock::now();
    int readsWithoutTheClip = 0;
    JourneyDisplay::waitUntil(
        [&] {
            // Counted twice a second: each count reads the whole copy.
            if (std::chrono::steady_clock::now() < nextCount)
                return false;
            nextCount = std::chrono::steady_clock::now() + 500ms;
            readsWithoutTheClip = clipShown() ? 0 : readsWithoutTheClip + 1;
            return countPackets(server.recording("first"), "v:0") >= 15 * 3 || readsWithoutTheClip >= 4;
        },
        60s);
    program.keepScreenshot("pushing");
    program.clickScreen(kPushButton);
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return !server.writing("first"); }, 60s)) << program.output();

    const MediaProbe probe = probeMedia(server.recording("first"), "v:0");
    EXPECT_EQ(probe.width, 1280);
    EXPECT_EQ(probe.height, 720);
    const DecodedMedia media = decodeMedia(server.recording("first"));
    ASSERT_GE(media.pictures.size(), std::size_t(15))
        << "a push of the clip's thirty seconds; the preview's patch last showed " << qRed(seen) << ","
        << qGreen(seen) << "," << qBlue(seen) << " (" << readsWithoutTheClip << " reads without the clip)\n"
        << program.output();
    int unreadable = 0;
    for (const auto& picture : media.pictures)
        unreadable += picture.number < 0;

    EXPECT_EQ(unreadable, 0) << "of " << media.pictures.size() << " pictures";
    for (std::size_t i = 1; i < media.pictures.size(); ++i)
        EXPECT_GE(media.pictures[i].number, media.pictures[i - 1].number) << "picture " << i;

    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(60s), 0) << program.output();
    EXPECT_FALSE(holdsLibVlcLine(program.output())) << program.output();
}

// The tip box a refused push brings up behaves as a desktop's dialogs do:
// Esc closes it, Return answers it, and the close button's "Close" tip goes
// with the box it belongs to.
TEST(TheTipBox, TakesEscAndReturnAndItsCloseTipGoesWithIt)
{
    struct Language {
        const char* name;
        const char* tipTitle;
    };
    for (const Language language : {Language {"English", "Tip"}, Language {"Chinese", "操作提示"}}) {
        SCOPED_TRACE(language.name);
        JourneyProgram::Options options;
        options.language = language.name;
        JourneyProgram program(options);
        ASSERT_TRUE(program.startAndShowScreen()) << program.output();
        const JourneyDisplay& display = program.display();
        const QString title = QString::fromUtf8(language.tipTitle);
        const auto tipBox
            = [&] { return display.waitFor([&](const JourneyDisplay::Window& w) { return w.title == title; }, 30s); };
        const auto gone = [&](JourneyDisplay::WindowId id) {
            return JourneyDisplay::waitUntil([&] { return !display.shown(id); }, 30s);
        };
        ASSERT_TRUE(openLiveTab(program, language.name == std::string("Chinese")));
        for (const char* key : {"Escape", "Return"}) {
            SCOPED_TRACE(key);
            // Start without an address: the box asks for one.
            program.clickScreen(kPushButton);
            const JourneyDisplay::Window tip = tipBox();
            ASSERT_NE(tip.id, 0u) << program.output();
            ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return display.hasKeyboardFocus(tip.id); }, 30s));
            display.key(key);
            EXPECT_TRUE(gone(tip.id));
        }
        program.clickScreen(kPushButton);
        const JourneyDisplay::Window tip = tipBox();
        ASSERT_NE(tip.id, 0u) << program.output();
        const QPoint close = tip.rect.topRight() + kTipCloseButton;
        display.move(close);
        const JourneyDisplay::Window closeTip = display.waitFor(
            [&](const JourneyDisplay::Window& w) {
                return w.overrideRedirect && w.rect.height() < 60 && std::abs(w.rect.center().x() - close.x()) < 40
                    && w.rect.top() > close.y();
            },
            30s);
        program.keepScreenshot(std::string("tip-close-hint-") + language.name);
        ASSERT_NE(closeTip.id, 0u);
        display.click(close);
        EXPECT_TRUE(gone(tip.id));
        EXPECT_TRUE(gone(closeTip.id)) << "the Close tip stays after its box went";
        program.signal(SIGTERM);
        EXPECT_EQ(program.waitForExit(60s), 0) << program.output();
    }
}

// The help of the Fantasy tab and the live-effect window close with Esc as
// every other dialog of the program does; the star opens the live-effect
// window again afterwards, as after its close button.
TEST(EscCloses, TheHelpAndTheLiveEffectWindow)
{
    JourneyProgram program;
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    const JourneyDisplay& display = program.display();
    const auto window = [&](const char* title) {
        return display.waitFor(
            [&](const JourneyDisplay::Window& w) { return w.title == QLatin1String(title) && display.shown(w.id); },
            30s);
    };
    const auto closesWithEsc = [&](const JourneyDisplay::Window& shown) {
        if (!JourneyDisplay::waitUntil([&] { return display.hasKeyboardFocus(shown.id); }, 30s))
            return false;
        display.key("Escape");
        return JourneyDisplay::waitUntil([&] { return !display.shown(shown.id); }, 30s);
    };

    ASSERT_TRUE(panels::openTab(program, panels::FantasyTab));
    program.clickScreen(kHowToUseButton);
    const JourneyDisplay::Window help = window("How to use");
    ASSERT_NE(help.id, 0u) << program.output();
    EXPECT_TRUE(closesWithEsc(help)) << "How to use stays after Esc";

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        program.clickScreen(kLiveEffectsButton);
        const JourneyDisplay::Window live = window("Live effect");
        ASSERT_NE(live.id, 0u) << program.output();
        EXPECT_TRUE(closesWithEsc(live)) << "the live-effect window stays after Esc";
    }
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(60s), 0) << program.output();
}
