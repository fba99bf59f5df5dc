// The live-effect window as a user meets it: own music added to the Local
// group stays there when the program is killed, and plays after the next
// start; own music is added and plays without any sound library (offline);
// the quick keys play the quick area's sounds from anywhere, the keypad only
// while NumLock is on; the Animation page says that no animation can play
// here; offline, the sound groups say why they are empty and Refresh says
// when it tried again. What plays is heard on a private PulseAudio server's
// sink.
#include "tests/journeys/support/JourneyProgram.h"
#include "tests/platform/pulse/PulseTestServer.h"
#include "tests/platform/pulse/SinkListener.h"
#include "tests/platform/pulse/TestTone.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

using namespace std::chrono_literals;

// The live-effects button of the main screen (its strip in the screen's
// lower row), and places in the live-effect window (472 x 512) by its own
// coordinates.
constexpr QPoint kLiveEffectsButton(6 + 435 + 35, 96 + 495 + 35);
constexpr QPoint kGroupRow(16, 74 + 18); // the row of the six group names
constexpr QPoint kAddButton(26 + 25, 118 + 11);
constexpr QPoint kLocalCell(26 + 43, 160 + 23); // the Local group's first cell
constexpr QPoint kQuickSlot1(26 + 43, 334 + 23);
constexpr int kPageRowY = 38 + 18; // the row of the Audio and Animation page names
// The Animation page's notice (408 x 40 at (26, 14) of the page, which
// starts at (6, 74)).
constexpr QRect kAnimationNotice(6 + 26, 74 + 14, 408, 40);
// Offline, above the no-network picture: why the sound groups are empty;
// below the picture the Refresh button.
constexpr QRect kLibraryWords(26, 112, 420, 52);
constexpr QPoint kRefreshButton(206 + 30, 266 + 12);

// Peaks of the test tone (0.6 of full scale, both channels).
bool toneHeard(int peak) { return peak > 16000 && peak < 21000; }
bool silent(int peak) { return peak < 300; }
std::size_t toneBlocks(const std::vector<int>& peaks)
{
    return static_cast<std::size_t>(std::count_if(peaks.begin(), peaks.end(), toneHeard));
}

// An mp3 of the test tone.
bool makeTone(const std::string& path, int seconds)
{
    return writeToneMp3(path, 0.6, seconds);
}

class LiveSound : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!pulse.running())
            GTEST_SKIP() << "pulseaudio cannot start here";
        ASSERT_TRUE(ear.ok());
    }

    std::string library() const { return program.configDir() + "/LiveEffect"; }

    // The library as the effect server ships it, with one common sound
    // ("bell", on quick key 1 when asked), loaded without asking a server.
    void seedLibrary(bool bellOnKey1)
    {
        ASSERT_TRUE(makeTone(library() + "/common/bell.mp3", 1));
        writeWholeFile(library() + "/liveSystem.xml",
            "<LiveEffects><musics musicType=\"common\"><music><name>bell</name><englishname>bell</englishname>"
            "<path>bell.mp3</path><time>1</time><keyValue>"
                + std::string(bellOnKey1 ? "1" : "-1") + "</keyValue></music></musics></LiveEffects>");
        if (bellOnKey1) {
            writeWholeFile(library() + "/musicQuickArea.xml",
                "<QuickMusic><musics musicType=\"common\"><music><name>bell</name><path>bell.mp3</path><time>1</time>"
                "<keyValue>1</keyValue><row>0</row><column>0</column></music></musics></QuickMusic>");
            // The quick keys are switched on, as the user left them.
            std::FILE* ini = std::fopen((program.configDir() + "/settingConfig.ini").c_str(), "a");
            ASSERT_NE(ini, nullptr);
            std::fputs("[UserSetValue]\nVoiceQuick=true\n", ini);
            std::fclose(ini);
        }
    }

    // Starts the program and opens its live-effect window.
    JourneyDisplay::Window startWithLiveEffects()
    {
        if (!program.startAndShowScreen())
            return {};
        program.clickScreen(kLiveEffectsButton);
        const JourneyDisplay::Window window
            = display().waitFor([](const JourneyDisplay::Window& w) { return w.title == "Live effect"; }, 30s);
        // Shown, over the main screen it leans on: its blue title strip is
        // on the screen where it is.
        const QPoint strip = window.rect.topLeft() + QPoint(200, 10);
        if (window.id == 0
            || !JourneyDisplay::waitUntil([&] { return nearColour(display().pixel(strip), 16, 141, 244); }, 30s))
            return {};
        return window;
    }

    // Shows the Local group: its name is the last of the group row, once
    // the row is drawn (the chosen group's name in blue).
    void showLocalGroup(const JourneyDisplay::Window& window)
    {
        int last = -1;
        const auto findLast = [&] {
            const QImage row = display().grab(QRect(window.rect.topLeft() + kGroupRow, QSize(440, 1)));
            bool chosen = false;
            last = -1;
            for (int x = 0; x < row.width(); ++x) {
                const QColor c = row.pixelColor(x, 0);
                chosen = chosen || nearColour(c.rgb(), 68, 139, 240, 60);
                if (c.lightness() < 200)
                    last = x;
            }
            return chosen && last > 300;
        };
        ASSERT_TRUE(JourneyDisplay::waitUntil(findLast, 30s)) << "no group names on the window";
        display().click(window.rect.topLeft() + kGroupRow + QPoint(last - 8, 0));
        // The Local group's blue add button shows.
        ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return addButtonShown(window); }, 30s))
            << "the Local group did not show";
    }

    // Adds a file through the Local group's add button and its file dialog.
    void addMusic(const JourneyDisplay::Window& window, const std::string& path)
    {
        display().click(window.rect.topLeft() + kAddButton);
        const JourneyDisplay::Window dialog
            = display().waitFor([](const JourneyDisplay::Window& w) {
                  // Titled in the interface's language: "Add music" in English.
                  return w.title.compare(QStringLiteral("add music"), Qt::CaseInsensitive) == 0;
              }, 30s);
        if (dialog.id == 0)
            program.keepScreenshot("live-sound-no-add-dialog");
        ASSERT_NE(dialog.id, 0u) << program.output();
        ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return display().hasKeyboardFocus(dialog.id); }, 30s));
        display().type(path);
        display().key("Return");
        ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return !display().shown(dialog.id); }, 30s));
    }

    // The Local group's blue add button, where the file dialog covered it:
    // once it shows, the window has drawn itself again (until then the
    // screen keeps what the closed dialog left there).
    bool addButtonShown(const JourneyDisplay::Window& window) const
    {
        return nearColour(display().pixel(window.rect.topLeft() + kAddButton - QPoint(21, 7)), 40, 139, 230, 45);
    }

    // Whether a sound item fills the cell: its picture, not the bare page.
    bool cellFilled(const JourneyDisplay::Window& window, QPoint cell) const
    {
        const QImage area = display().grab(QRect(window.rect.topLeft() + cell - QPoint(30, 10), QSize(60, 20)));
        const QColor first = area.pixelColor(0, 0);
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x)
                if (area.pixelColor(x, y) != first)
                    return true;
        return false;
    }

    // Plays what a click on the cell plays; true when the tone is heard.
    bool clickPlaysTone(const JourneyDisplay::Window& window, QPoint cell)
    {
        ear.clear();
        display().click(window.rect.topLeft() + cell);
        return ear.waitUntil([](const std::vector<int>& p) { return toneBlocks(p) > 20; }, 20s);
    }

    // Shows the other page (Animation from Audio, and back): its name is
    // the page row's grey one.
    void showOtherPage(const JourneyDisplay::Window& window)
    {
        int sum = 0, count = 0;
        const auto findGrey = [&] {
            const QImage row = display().grab(QRect(window.rect.topLeft() + QPoint(6, kPageRowY), QSize(460, 1)));
            sum = count = 0;
            for (int x = 0; x < row.width(); ++x) {
                if (nearColour(row.pixel(x, 0), 144, 144, 144, 30)) {
                    sum += x;
                    ++count;
                }
            }
            return count > 3;
        };
        ASSERT_TRUE(JourneyDisplay::waitUntil(findGrey, 30s)) << "no page names on the window";
        display().click(window.rect.topLeft() + QPoint(6 + sum / count, kPageRowY));
    }

    // The orange notice's writing on the Animation page.
    bool animationNoticeShown(const JourneyDisplay::Window& window) const
    {
        const QImage area = display().grab(kAnimationNotice.translated(window.rect.topLeft()));
        int orange = 0;
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x)
                orange += nearColour(area.pixel(x, y), 253, 145, 68, 50);
        return orange > 30;
    }

    // The lines of grey writing on the light page where the window says why
    // the sound groups are empty (0 while it says nothing).
    int libraryWordLines(const JourneyDisplay::Window& window) const
    {
        const QImage area = display().grab(kLibraryWords.translated(window.rect.topLeft()));
        int lines = 0, lastInk = -10, ground = 0;
        for (int y = 0; y < area.height(); ++y) {
            int ink = 0;
            for (int x = 0; x < area.width(); ++x) {
                const int grey = qGray(area.pixel(x, y));
                ink += grey > 60 && grey < 170;
                ground += grey > 220;
            }
            if (ink == 0)
                continue;
            // A gap of a few rows within a line's letters is no new line.
            if (y - lastInk > 3)
                ++lines;
            lastInk = y;
        }
        return ground > area.width() * area.height() / 2 ? lines : 0;
    }

    const JourneyDisplay& display() const { return program.display(); }

    PulseTestServer pulse;
    SinkListener ear;
    JourneyProgram program;
};

} // namespace

TEST_F(LiveSound, OwnMusicAddedStaysAfterAKillAndPlaysAndALeftoverCopyIsNoObstacle)
{
    seedLibrary(false);
    const std::string music = program.profile().root() + "/My Music";
    ASSERT_TRUE(makeTone(music + "/Own Song.mp3", 2));
    ASSERT_TRUE(makeTone(music + "/Other Song.mp3", 2));

    JourneyDisplay::Window window = startWithLiveEffects();
    ASSERT_NE(window.id, 0u) << program.output();
    ASSERT_NO_FATAL_FAILURE(showLocalGroup(window));
    ASSERT_FALSE(cellFilled(window, kLocalCell));
    ASSERT_NO_FATAL_FAILURE(addMusic(window, music + "/Own Song.mp3"));
    ASSERT_TRUE(JourneyDisplay::waitUntil(
        [&] { return addButtonShown(window) && cellFilled(window, kLocalCell); }, 30s));
    program.keepScreenshot("live-sound-own-music", window.rect);

    // Killed at once: nothing of the program's own ending runs.
    program.signal(SIGKILL);
    program.waitForExit();

    window = startWithLiveEffects();
    ASSERT_NE(window.id, 0u) << program.output();
    ASSERT_NO_FATAL_FAILURE(showLocalGroup(window));
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return cellFilled(window, kLocalCell); }, 10s))
        << "the added music is in its grid after the restart";
    EXPECT_TRUE(clickPlaysTone(window, kLocalCell)) << program.output();

    // A copy an earlier session left in the library does not stop the add.
    std::filesystem::copy_file(music + "/Other Song.mp3", library() + "/local/Other Song.mp3");
    ASSERT_NO_FATAL_FAILURE(addMusic(window, music + "/Other Song.mp3"));
    const QPoint second = kLocalCell + QPoint(86, 0);
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return addButtonShown(window) && cellFilled(window, second); }, 30s))
        << program.output();
    EXPECT_TRUE(clickPlaysTone(window, second)) << program.output();
}

TEST_F(LiveSound, TheDigitKeysPlayTheQuickAreaAndTheKeypadOnlyWithNumLock)
{
    seedLibrary(true);
    const JourneyDisplay::Window window = startWithLiveEffects();
    ASSERT_NE(window.id, 0u) << program.output();
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return cellFilled(window, kQuickSlot1); }, 10s));
    program.keepScreenshot("live-sound-quick-area", window.rect);

    struct Case {
        const char* what;
        bool numLock;
        const char* key;
        bool plays;
    };
    const Case cases[] = {
        {"keypad End with NumLock off", false, "KP_End", false},
        {"keypad 1 with NumLock on", true, "KP_1", true},
        {"the main keyboard's 1", false, "1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        display().setNumLock(c.numLock);
        ASSERT_TRUE(ear.waitUntil([](const std::vector<int>& p) { return p.size() > 50 && std::all_of(p.end() - 50, p.end(), silent); }));
        ear.clear();
        display().key(c.key);
        if (c.plays) {
            EXPECT_TRUE(ear.waitUntil([](const std::vector<int>& p) { return toneBlocks(p) > 20; }, 20s));
        } else {
            // Half a second of silence, where a played sound starts within
            // a few hundredths.
            ASSERT_TRUE(ear.waitUntil([](const std::vector<int>& p) { return p.size() > 250; }));
            EXPECT_EQ(toneBlocks(ear.heard()), 0u);
        }
    }
}

// Offline, with no sound library ever fetched: Local › Add takes the user's
// own music, lists it, and a click plays it; it is still there after the
// next start.
TEST_F(LiveSound, OwnMusicIsAddedAndPlaysWithoutTheSoundLibrary)
{
    const std::string music = program.profile().root() + "/My Music";
    ASSERT_TRUE(makeTone(music + "/Own Song.mp3", 2));
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        const JourneyDisplay::Window window = startWithLiveEffects();
        ASSERT_NE(window.id, 0u) << program.output();
        ASSERT_NO_FATAL_FAILURE(showLocalGroup(window));
        if (start == 0) {
            ASSERT_FALSE(cellFilled(window, kLocalCell));
            ASSERT_NO_FATAL_FAILURE(addMusic(window, music + "/Own Song.mp3"));
            // No tip box in the way: the music is listed.
            EXPECT_EQ(display().waitFor([](const JourneyDisplay::Window& w) { return w.title == "Tip"; }, 0s).id, 0u);
        }
        ASSERT_TRUE(JourneyDisplay::waitUntil(
            [&] { return addButtonShown(window) && cellFilled(window, kLocalCell); }, 30s))
            << program.output();
        program.keepScreenshot("live-sound-own-music-offline-" + std::to_string(start), window.rect);
        EXPECT_TRUE(clickPlaysTone(window, kLocalCell)) << program.output();
        EXPECT_FALSE(std::filesystem::exists(library() + "/liveSystem.ver")) << "a library came from somewhere";
        program.signal(SIGTERM);
        EXPECT_EQ(program.waitForExit(60s), 0) << program.output();
    }
}

// The Animation page says that animations cannot play on this system,
// where its use-key box was; its keys stay silent.
TEST_F(LiveSound, TheAnimationPageSaysThatNoAnimationCanPlayHere)
{
    seedLibrary(false);
    const JourneyDisplay::Window window = startWithLiveEffects();
    ASSERT_NE(window.id, 0u) << program.output();
    ASSERT_FALSE(animationNoticeShown(window));
    ASSERT_NO_FATAL_FAILURE(showOtherPage(window));
    EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return animationNoticeShown(window); }, 30s)) << program.output();
    program.keepScreenshot("live-sound-animation-page", window.rect);
    // Logged once, however often the page is looked at.
    const std::string log = program.profile().stateHome() + "/vantiro/log/vantirolog.log";
    const std::string line = "animations cannot play on this system";
    EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return readWholeFile(log).find(line) != std::string::npos; }, 30s));
    ASSERT_NO_FATAL_FAILURE(showOtherPage(window));
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return !animationNoticeShown(window); }, 30s));
    ASSERT_NO_FATAL_FAILURE(showOtherPage(window));
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return animationNoticeShown(window); }, 30s));
    const std::string text = readWholeFile(log);
    EXPECT_EQ(text.find(line), text.rfind(line)) << text;
}

// Offline, without the sound library: the sound groups say in words why they
// are empty; Refresh tries again, logs it, and then says when it tried.
TEST_F(LiveSound, OfflineTheSoundGroupsSayWhyAndRefreshSaysWhenItTried)
{
    const JourneyDisplay::Window window = startWithLiveEffects();
    ASSERT_NE(window.id, 0u) << program.output();
    EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return libraryWordLines(window) == 1; }, 60s))
        << libraryWordLines(window) << " lines " << program.output();
    program.keepScreenshot("live-sound-offline", window.rect);
    const std::string log = program.profile().stateHome() + "/vantiro/log/vantirolog.log";
    const auto logged = [&](const char* line) { return readWholeFile(log).find(line) != std::string::npos; };
    EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return logged("live effect library not fetched"); }, 30s));
    EXPECT_FALSE(logged("Refresh asks"));

    display().click(window.rect.topLeft() + kRefreshButton);
    EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return libraryWordLines(window) == 2; }, 60s))
        << libraryWordLines(window) << " lines " << program.output();
    program.keepScreenshot("live-sound-offline-refreshed", window.rect);
    EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return logged("Refresh asks"); }, 30s)) << readWholeFile(log);
    const std::string text = readWholeFile(log);
    EXPECT_NE(text.find("live effect library not fetched"), text.rfind("live effect library not fetched"))
        << "the second try's failure is logged too: " << text;
}
