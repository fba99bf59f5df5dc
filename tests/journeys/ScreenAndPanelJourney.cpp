// The main screen, its tab panel and the shell as a user meets them: the
// tray's Exit, the camera's Quality dialog, a recording that lands in the
// Media tab, the layout button there and back, the full-screen view, a
// second start, a snapshot, and the notices a user needs (a settings file
// that cannot be kept, pages that cannot be reached).
#include "tests/journeys/PanelPlaces.h"
#include "tests/journeys/support/JourneyProgram.h"
#include "tests/platform/pulse/PulseTestServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Places in the main screen, in its own coordinates (the horizontal layout).
constexpr QPoint kContent(6, 96);
constexpr QPoint kPreview = kContent;
constexpr QPoint kOpenCameraButton = kPreview + QPoint(229 + 91, 220 + 20);
constexpr QPoint kSnapshotButton = kContent + QPoint(135 + 35, 495 + 35);
constexpr QPoint kRecordButton = kContent + QPoint(335 + 35, 495 + 35);
constexpr QPoint kLayoutButton = kContent + QPoint(535 + 35, 495 + 35);
// The tab panel; its menu band is its top 46 pixels.
constexpr QPoint kPanel(646, 50);
constexpr QSize kPanelBand(460, 46);
// Camera › Graphics › Quality: 70 x 26 at (365, 65) of the Graphics page,
// which starts below the panel's band and the effect page's own tab row.
constexpr QPoint kQualityButton = kPanel + QPoint(365 + 35, 46 + 46 + 65 + 13);
// The caption's buttons.
constexpr QPoint kMinimiseButton(1060, 23);
constexpr QPoint kAdvisoryButton(923, 23);
constexpr QPoint kGroupChatButton(971, 23);
// The panel's tabs and what the journeys press on them.
constexpr QPoint kFantasyTab(855, 69);
constexpr QPoint kLiveTab(1054, 69);
constexpr QPoint kHowToUseButton = kPanel + QPoint(0, 46) + QPoint(368 + 36, 36 + 13);
constexpr QPoint kStartPushButton = kPanel + QPoint(0, 46) + QPoint(175 + 55, 380 + 20);
// The layout button in the vertical layout: the column's first button.
constexpr QPoint kVerticalContent(6, 6);
constexpr QPoint kVerticalLayoutButton = kVerticalContent + QPoint(45, 110 + 35);
constexpr QPoint kVerticalPanel(456, 50);

// The Media tab: the Video list page's Add button, shown first; the tab's
// own menu (Video list, Picture, Record, Snapshot), whose Snapshot entry is
// further left in Chinese; the first cell of the Snapshot grid.
constexpr QPoint kVideoListAdd = kPanel + QPoint(0, 46) + QPoint(24 + 8, 46 + 12 + 13);
constexpr QPoint kSnapshotMenu = kPanel + QPoint(0, 46) + QPoint(330, 23);
constexpr QPoint kChineseSnapshotMenu = kPanel + QPoint(0, 46) + QPoint(266, 23);
constexpr QPoint kFirstSnapshot = kPanel + QPoint(0, 46) + QPoint(24 + 52, 46 + 56 + 42);

constexpr QSize kHorizontalScreen(1112, 682);
constexpr QSize kVerticalScreen(922, 652);

bool isScreen(const JourneyDisplay::Window& w)
{
    return !w.overrideRedirect && (w.rect.size() == kHorizontalScreen || w.rect.size() == kVerticalScreen);
}

// The fake webcam's picture, red above and blue below, at two points of an
// area of the screen.
bool showsTheCamera(const JourneyDisplay& display, QRect area)
{
    const QPoint upper(area.center().x(), area.top() + area.height() / 3);
    const QPoint lower(area.center().x(), area.top() + area.height() * 2 / 3);
    return nearColour(display.pixel(upper), 220, 40, 40) && nearColour(display.pixel(lower), 40, 40, 220);
}

// The program starts, opens the camera with the big button and shows its
// picture in the preview.
void startWithTheCamera(JourneyProgram& program)
{
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    program.clickScreen(kOpenCameraButton);
    const QRect preview(program.onScreen(kPreview), QSize(640, 480));
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return showsTheCamera(program.display(), preview); }, 60s))
        << program.output();
}

// Nothing of the program's wiring was looked up by a name that is not there.
void expectNoMissingNames(const JourneyProgram& program)
{
    const std::string out = program.output();
    for (const char* missing : {"No such method", "No such slot", "No such signal"})
        EXPECT_EQ(out.find(missing), std::string::npos) << out;
}

// Whether two pictures of the same size agree nearly everywhere.
bool samePicture(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return false;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            if (!nearColour(b.pixel(x, y), qRed(p), qGreen(p), qBlue(p), 24))
                ++differing;
        }
    }
    return differing * 50 < a.width() * a.height();
}

// Whether an area holds any pixel darker than a light page's: text.
bool holdsText(const QImage& area)
{
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            if (qGray(area.pixel(x, y)) < 140)
                return true;
    return false;
}

} // namespace

TEST(TrayMenu, ExitEndsTheProgramWithStatusZero)
{
    JourneyProgram program;
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    const JourneyDisplay& display = program.display();
    // The program's icon sits in the tray host's panel.
    const JourneyDisplay::Window icon = display.waitFor(
        [](const JourneyDisplay::Window& w) { return w.className == QLatin1String("OvelaCamera") && w.rect.width() < 64; },
        20s);
    ASSERT_NE(icon.id, 0u) << program.output();
    display.rightClick(icon.rect.center());
    // The tray menu: Setting, Voice, About, Exit, one under the other.
    const JourneyDisplay::Window menu = display.waitFor(
        [](const JourneyDisplay::Window& w) { return w.overrideRedirect && w.rect.height() > 60 && w.rect.width() < 300; },
        20s);
    ASSERT_NE(menu.id, 0u) << program.output();
    program.keepScreenshot("tray-menu");
    display.click(QPoint(menu.rect.center().x(), menu.rect.bottom() - menu.rect.height() / 8));
    EXPECT_EQ(program.waitForExit(60s), 0) << "signal " << program.termSignal() << "\n" << program.output();
    EXPECT_EQ(program.termSignal(), 0);
    const QDir reports(QString::fromStdString(program.profile().dataHome()) + "/vantiro/dump");
    EXPECT_TRUE(reports.entryList(QDir::Files).isEmpty()) << "no crash report";
    expectNoMissingNames(program);
}

TEST(CameraQuality, QualityWithTheCameraOnOpensTheCameraProperties)
{
    JourneyProgram program;
    ASSERT_NO_FATAL_FAILURE(startWithTheCamera(program));
    const JourneyDisplay& display = program.display();
    program.clickScreen(kQualityButton);
    const JourneyDisplay::Window dialog = display.waitFor(
        [](const JourneyDisplay::Window& w) { return w.title == QLatin1String("Camera properties"); }, 30s);
    ASSERT_NE(dialog.id, 0u) << program.output();
    program.keepScreenshot("camera-quality", dialog.rect);
    EXPECT_TRUE(program.running());
    // Closed with Escape, the camera still runs.
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return display.hasKeyboardFocus(dialog.id); }, 30s));
    display.key("Escape");
    EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return !display.shown(dialog.id); }, 20s));
    EXPECT_TRUE(program.running());
    const QRect preview(program.onScreen(kPreview), QSize(640, 480));
    EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return showsTheCamera(display, preview); }, 20s));
    expectNoMissingNames(program);
}

TEST(Recording, RecordThenStopLeavesAFinishedCellWithAThumbnailInTheMediaTab)
{
    // A desktop with a sound server and a microphone: the recording carries
    // its sound beside the picture. The program's profile is made first and
    // goes last: its set-up changes the environment, which the sound
    // server's player thread reads as it connects.
    JourneyProgram program;
    PulseTestServer sound;
    ASSERT_TRUE(sound.running());
    sound.startPlaying();
    ASSERT_NO_FATAL_FAILURE(startWithTheCamera(program));
    const QString records = QString::fromStdString(program.profile().dataHome()) + "/vantiro/UserRecord";
    const QString thumbnails
        = QString::fromStdString(program.profile().dataHome()) + "/vantiro/config/LocalData/VideoList";
    auto recorded = [&] {
        const QFileInfoList files = QDir(records).entryInfoList(QDir::Files);
        return files.size() == 1 && files.first().size() > 50000 ? files.first() : QFileInfo();
    };
    // What the log holds before the recording starts.
    const QDir logs(QString::fromStdString(program.profile().stateHome()) + "/vantiro/log");
    QHash<QString, qint64> logged;
    for (const QFileInfo& log : logs.entryInfoList({"*.log"}, QDir::Files))
        logged.insert(log.fileName(), log.size());
    program.clickScreen(kRecordButton);
    // The recording grows while the user waits.
    const bool grew = JourneyDisplay::waitUntil([&] { return recorded().exists(); }, 60s);
    program.keepScreenshot("recording-running", program.display().find(isScreen).rect);
    ASSERT_TRUE(grew) << QDir(records).entryList().join(' ').toStdString() << program.output();
    program.clickScreen(kRecordButton);

    // The finished recording's cell gets the picture of its first frame,
    // also kept beside the list for the next start.
    QImage thumbnail;
    ASSERT_TRUE(JourneyDisplay::waitUntil(
        [&] {
            const QFileInfoList files = QDir(thumbnails).entryInfoList({"*.png", "*.jpg"}, QDir::Files);
            if (files.isEmpty())
                return false;
            thumbnail = QImage(files.first().filePath());
            return !thumbnail.isNull();
        },
        60s))
        << program.output();
    const QRect whole = thumbnail.rect();
    EXPECT_TRUE(nearColour(thumbnail.pixel(whole.center().x(), whole.height() / 3), 220, 40, 40))
        << std::hex << thumbnail.pixel(whole.center().x(), whole.height() / 3);
    EXPECT_TRUE(nearColour(thumbnail.pixel(whole.center().x(), whole.height() * 2 / 3), 40, 40, 220))
        << std::hex << thumbnail.pixel(whole.center().x(), whole.height() * 2 / 3);
    // On screen, the Media tab's Record page shows the cell with that
    // picture (no black place holder, no recording mark over it).
    const QRect cell(program.onScreen(kPanel + QPoint(26, 151)), QSize(96, 68));
    EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return showsTheCamera(program.display(), cell); }, 20s));
    program.keepScreenshot("recording-finished", program.display().find(isScreen).rect);
    expectNoMissingNames(program);
    // A clean recording is an ordinary event: nothing logged from its start
    // on is an error.
    for (const QFileInfo& log : logs.entryInfoList({"*.log"}, QDir::Files)) {
        QFile file(log.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        file.seek(logged.value(log.fileName()));
        for (const QByteArray& line : file.readAll().split('\n'))
            EXPECT_FALSE(line.contains(" ERROR ")) << line.toStdString();
    }
}

TEST(Layout, TheLayoutButtonThereAndBackKeepsThePanel)
{
    for (const std::string language : {"English", "Chinese"}) {
        SCOPED_TRACE(language);
        JourneyProgram program(JourneyProgram::Options {"Desk Cam=YUYV 1280x720@30", language});
        ASSERT_NO_FATAL_FAILURE(startWithTheCamera(program));
        const JourneyDisplay& display = program.display();
        auto band = [&](QPoint panelAt) {
            return display.grab(QRect(display.find(isScreen).rect.topLeft() + panelAt, kPanelBand));
        };
        const QImage horizontal = band(kPanel);

        program.clickScreen(kLayoutButton);
        const JourneyDisplay::Window vertical = display.waitFor(
            [](const JourneyDisplay::Window& w) { return !w.overrideRedirect && w.rect.size() == kVerticalScreen; },
            30s);
        ASSERT_NE(vertical.id, 0u) << program.output();
        EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return samePicture(band(kVerticalPanel), horizontal); }, 20s))
            << "the panel's tabs stand at the right of the vertical layout";
        // The camera's picture fills the tall preview.
        const QRect tallPreview(vertical.rect.topLeft() + kVerticalContent + QPoint(90, 0), QSize(360, 640));
        EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return showsTheCamera(display, tallPreview); }, 30s));
        program.keepScreenshot("vertical-layout-" + language, vertical.rect);

        display.click(vertical.rect.topLeft() + kVerticalLayoutButton);
        ASSERT_NE(program.waitForScreen(30s).id, 0u) << program.output();
        EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return samePicture(band(kPanel), horizontal); }, 20s))
            << "back in the horizontal layout the panel is where it was";
        program.keepScreenshot("horizontal-layout-again-" + language, program.waitForScreen().rect);
        expectNoMissingNames(program);
    }
}

TEST(FullScreen, ADoubleClickFillsTheScreenWithThePictureAndTheEscHint)
{
    for (const std::string language : {"English", "Chinese"}) {
        SCOPED_TRACE(language);
        JourneyProgram program(JourneyProgram::Options {"Desk Cam=YUYV 1280x720@30", language});
        ASSERT_NO_FATAL_FAILURE(startWithTheCamera(program));
        const JourneyDisplay& display = program.display();
        const QSize screen = display.screenSize();
        display.doubleClick(program.onScreen(kPreview + QPoint(320, 240)));
        const JourneyDisplay::Window full = display.waitFor(
            [&](const JourneyDisplay::Window& w) { return !w.overrideRedirect && w.rect.size() == screen; }, 30s);
        ASSERT_NE(full.id, 0u) << program.output();
        // The 4:3 picture fills the screen's height, centred (the 16:9 camera
        // inside it, across its whole width); the Esc hint, white text on a
        // dark band, stands over its upper part for a few seconds.
        const int pictureWidth = screen.height() * 4 / 3;
        const QRect picture(QPoint((screen.width() - pictureWidth) / 2, 0), QSize(pictureWidth, screen.height()));
        const int middle = screen.height() / 2;
        const QRect hint(QPoint((screen.width() - 605) / 2, screen.height() / 4), QSize(605, 65));
        auto filled = [&] {
            return showsTheCamera(display, picture)
                && nearColour(display.pixel(QPoint(picture.left() + 8, middle - 100)), 220, 40, 40)
                && nearColour(display.pixel(QPoint(picture.right() - 8, middle + 100)), 40, 40, 220)
                && nearColour(display.pixel(QPoint(picture.left() - 8, middle)), 0, 0, 0, 16);
        };
        bool hintSeen = false;
        EXPECT_TRUE(JourneyDisplay::waitUntil(
            [&] {
                const QImage shot = display.grab(hint);
                bool white = false;
                for (int x = 0; x < shot.width() && !white; ++x)
                    white = qGray(shot.pixel(x, shot.height() / 2)) > 200;
                if (!filled())
                    return false;
                if (white && !hintSeen)
                    program.keepScreenshot("full-screen-view-" + language);
                hintSeen = hintSeen || white;
                return true;
            },
            30s))
            << program.output();
        EXPECT_TRUE(hintSeen) << "the Esc hint shows over the picture";

        ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return display.hasKeyboardFocus(full.id); }, 30s));
        display.key("Escape");
        ASSERT_NE(program.waitForScreen(30s).id, 0u);
        EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return !display.shown(full.id); }, 20s));
        expectNoMissingNames(program);
    }
}

TEST(SecondStart, ASecondStartBringsTheMinimisedWindowToTheFront)
{
    JourneyProgram program;
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    const JourneyDisplay& display = program.display();
    const JourneyDisplay::Window screen = program.waitForScreen();
    program.clickScreen(kMinimiseButton);
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return !display.shown(screen.id); }, 20s)) << "minimised";

    // Started again from the keyboard (a terminal, a run dialog): the
    // pointer still rests where the minimise button was.
    std::string out;
    EXPECT_EQ(ChildProcess::run(program.installRoot() + "/vantiro", {}, &out, 60s), 0) << out;
    EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return display.shown(screen.id); }, 30s)) << program.output();
    // In front: the topmost of the desktop's windows.
    EXPECT_TRUE(JourneyDisplay::waitUntil(
        [&] {
            const JourneyDisplay::Window top = display.find([](const JourneyDisplay::Window& w) {
                return !w.overrideRedirect && w.rect.width() > 200;
            });
            return top.id == screen.id;
        },
        20s));
    EXPECT_TRUE(program.running());
    expectNoMissingNames(program);
}

TEST(Snapshot, TheSnapshotButtonSaysWhereThePhotoWent)
{
    JourneyProgram program;
    ASSERT_NO_FATAL_FAILURE(startWithTheCamera(program));
    const QString photos = QString::fromStdString(program.profile().dataHome()) + "/vantiro/UserPhoto";
    program.clickScreen(kSnapshotButton);
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return !QDir(photos).entryList(QDir::Files).isEmpty(); }, 30s));
    EXPECT_TRUE(panels::waitForPreviewNotice(program));
    program.keepScreenshot("snapshot-notice", program.waitForScreen().rect);
    expectNoMissingNames(program);
}

TEST(SettingsFile, ASettingsFileThatIsAFolderIsReportedInATip)
{
    JourneyProgram program(JourneyProgram::Options {"Desk Cam=YUYV 1280x720@30", ""});
    const QString file = QString::fromStdString(program.configDir()) + "/settingConfig.ini";
    ASSERT_TRUE(QDir().mkpath(file));
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    // The tip box, over the screen (in the interface's language: with no
    // settings to read, the program's first language).
    const JourneyDisplay::Window tip = program.display().waitFor(
        [](const JourneyDisplay::Window& w) {
            return !w.overrideRedirect && !isScreen(w) && w.rect.width() > 200 && w.rect.width() < 500;
        },
        30s);
    ASSERT_NE(tip.id, 0u) << program.output();
    EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return holdsText(program.display().grab(tip.id)); }, 20s));
    program.keepScreenshot("settings-folder-tip", tip.rect);
    EXPECT_TRUE(program.running());
    expectNoMissingNames(program);
}

TEST(WebPages, AdvisorySaysWhenItsAddressCannotBeReached)
{
    JourneyProgram program;
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    program.clickScreen(kAdvisoryButton);
    const JourneyDisplay::Window page = program.display().waitFor(
        [](const JourneyDisplay::Window& w) { return w.title == QLatin1String("Online support"); }, 30s);
    ASSERT_NE(page.id, 0u) << program.output();
    // Nothing answers at the shipped address: the page's place says so
    // instead of staying blank.
    const QRect place(page.rect.topLeft() + QPoint(1, 32), page.rect.size() - QSize(2, 33));
    EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return holdsText(program.display().grab(place)); }, 30s));
    program.keepScreenshot("advisory-unreachable", page.rect);
    expectNoMissingNames(program);
}

// What the user presses, and the tip that tells what happened instead of
// nothing at all.
TEST(Tips, ARequestThatCannotBeMetSaysWhy)
{
    struct Case {
        const char* name;
        std::vector<QPoint> clicks;
    };
    const Case cases[] = {
        // Start push with no address: the user is asked for one.
        {"push-no-address", {kLiveTab, kStartPushButton}},
        // Group chat with no browser to open its page: the tip names it.
        {"group-chat", {kGroupChatButton}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JourneyProgram program;
        ASSERT_TRUE(program.startAndShowScreen()) << program.output();
        for (std::size_t i = 0; i < c.clicks.size(); ++i) {
            // A later place is a blue button on the page the click before
            // showed: clicked, as a user does, once it is there.
            const QPoint place = program.onScreen(c.clicks[i]);
            ASSERT_TRUE(i == 0
                || JourneyDisplay::waitUntil(
                    [&] {
                        const QRgb colour = program.display().pixel(place);
                        return qBlue(colour) > 150 && qRed(colour) < 100;
                    },
                    30s))
                << program.output();
            program.display().click(place);
        }
        const JourneyDisplay::Window tip = program.waitForTip();
        ASSERT_NE(tip.id, 0u) << program.output();
        EXPECT_TRUE(holdsText(program.display().grab(tip.rect.adjusted(60, 40, -10, -50))));
        program.keepScreenshot(c.name, tip.rect);
        expectNoMissingNames(program);
    }
}

TEST(FantasyHelp, HowToUseShowsTheSteps)
{
    JourneyProgram program;
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    program.clickScreen(kFantasyTab);
    program.clickScreen(kHowToUseButton);
    const JourneyDisplay::Window help = program.display().waitFor(
        [](const JourneyDisplay::Window& w) { return w.title == QLatin1String("How to use"); }, 30s);
    ASSERT_NE(help.id, 0u) << program.output();
    // The steps are written in the light body under the picture's head.
    const QRect body = help.rect.adjusted(20, help.rect.height() * 2 / 5 + 4, -20, -8);
    EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return holdsText(program.display().grab(body)); }, 20s));
    program.keepScreenshot("how-to-use", help.rect);
    expectNoMissingNames(program);
}

// A snapshot in the Media tab's Snapshot grid, its menu's "Open the folder"
// on a desktop where no file manager answers and nothing opens folders: a
// tip names the folder (in the user's language), so that the user can go
// there.
TEST(Snapshot, OpenTheFolderWhereNoFileManagerAnswersNamesTheFolder)
{
    if (!QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        GTEST_SKIP() << "xdg-open is there to open folders";
    const struct {
        const char* language;
        QPoint mediaTab;
        QPoint snapshotMenu;
        const char* tip; // UTF-8
    } cases[] = {
        {"English", panels::tab(panels::MediaTab), kSnapshotMenu, "tip shown: No file manager opened the folder / "},
        {"Chinese", QPoint(934, 70), kChineseSnapshotMenu, "tip shown: 没有文件管理器能打开该文件夹 / "},
    };
    for (const auto& c : cases) {
        const std::string language = c.language;
        SCOPED_TRACE(language);
        JourneyProgram::Options options;
        options.language = language;
        JourneyProgram program(options);
        const QString photos = QString::fromStdString(program.profile().dataHome()) + "/vantiro/UserPhoto";
        ASSERT_TRUE(QDir().mkpath(photos));
        QImage photo(640, 480, QImage::Format_RGB32);
        photo.fill(QColor(30, 200, 40));
        ASSERT_TRUE(photo.save(photos + "/shot.png"));
        ASSERT_TRUE(program.startAndShowScreen()) << program.output();
        program.clickScreen(c.mediaTab);
        ASSERT_TRUE(JourneyDisplay::waitUntil(
            [&] { return nearColour(program.display().pixel(program.onScreen(kVideoListAdd)), 20, 130, 230, 60); },
            30s))
            << program.output();
        program.clickScreen(c.snapshotMenu);
        ASSERT_TRUE(JourneyDisplay::waitUntil(
            [&] { return nearColour(program.display().pixel(program.onScreen(kFirstSnapshot)), 30, 200, 40); }, 30s))
            << program.output();
        program.display().rightClick(program.onScreen(kFirstSnapshot));
        const JourneyDisplay::Window menu = program.display().waitFor(
            [](const JourneyDisplay::Window& w) { return w.overrideRedirect && w.rect.height() > 60; }, 20s);
        ASSERT_NE(menu.id, 0u) << program.output();
        program.keepScreenshot("snapshot-menu-" + language);
        // Its second item of five: Preview, Open the folder, Add to playlist,
        // Rename, Delete.
        program.display().click(QPoint(menu.rect.center().x(), menu.rect.top() + menu.rect.height() * 3 / 10));
        const JourneyDisplay::Window tip = program.waitForTip();
        ASSERT_NE(tip.id, 0u) << program.log();
        program.keepScreenshot("snapshot-open-the-folder-" + language, tip.rect);
        const std::string log = program.log();
        EXPECT_NE(log.find(c.tip), std::string::npos) << log;
        EXPECT_NE(log.find("open the folder: no file manager answered"), std::string::npos) << log;
        EXPECT_TRUE(program.running());
        program.signal(SIGTERM);
        EXPECT_EQ(program.waitForExit(), 0) << program.output();
    }
}
