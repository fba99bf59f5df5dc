// A session that ends without the program's own Exit (logout, shutdown, a
// `kill`, the updater) ends through the same quit: the recording is
// finished and plays, the push says goodbye to its server, what was being
// saved or downloaded leaves nothing half-done behind. A start made while
// the program still ends shows it again once it has ended.
#include "tests/journeys/PanelPlaces.h"
#include "tests/journeys/support/JourneyProgram.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/NumberedMedia.h"
#include "tests/support/QueueingListener.h"
#include "tests/platform/netpull/LoopbackHttpServer.h"
#include "tests/support/RtmpTestServer.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QSettings>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Places in the main screen: the preview, its big open-camera button and
// the record button below it.
constexpr QPoint kPreview(6, 96);
constexpr QPoint kOpenCameraButton = kPreview + QPoint(229 + 91, 220 + 20);
constexpr QPoint kRecordButton = kPreview + QPoint(335 + 35, 495 + 35);
// The big layout button, which switches the screen between its two layouts.
constexpr QPoint kLayoutButton = kPreview + QPoint(535 + 35, 495 + 35);

// Adds groups to the settings file a returning user has.
void storeSettings(const JourneyProgram& program, const std::string& text)
{
    std::ofstream(program.configDir() + "/settingConfig.ini", std::ios::app) << text;
}

std::vector<fs::path> filesIn(const std::string& folder)
{
    std::vector<fs::path> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file())
            found.push_back(entry.path());
    return found;
}

// Opens the camera and waits until its picture shows in the preview.
bool openCamera(const JourneyProgram& program)
{
    program.clickScreen(kOpenCameraButton);
    const QPoint upper = program.onScreen(kPreview + QPoint(320, 150));
    return JourneyDisplay::waitUntil([&] { return nearColour(program.display().pixel(upper), 220, 40, 40); }, 60s);
}

// The end of the last picture a player decodes from the file, in seconds;
// -1 when a picture or a sound block fails to decode (what the decoder said
// is then in *errors).
double decodedEnd(const std::string& path, std::string* errors)
{
    double end = -1;
    for (const char* stream : {"a:0", "v:0"}) {
        std::string out;
        ChildProcess::run("/usr/bin/ffprobe",
            {"-v", "error", "-select_streams", stream, "-show_entries", "frame=best_effort_timestamp_time,duration_time",
                "-of", "csv=p=0", path},
            &out);
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            if (line.empty())
                continue;
            double start = 0, duration = 0;
            char comma = 0;
            std::istringstream fields(line);
            if (!(fields >> start)) {
                *errors += line + "\n";
                continue;
            }
            if (stream[0] == 'v')
                end = std::max(end, (fields >> comma >> duration) ? start + duration : start);
        }
    }
    return errors->empty() ? end : -1;
}

struct Format {
    const char* name;
    bool flv;
    const char* extension;
};

} // namespace

TEST(EndTheSession, ARecordingCutByTheSessionsEndPlaysToItsEnd)
{
    for (const Format format : {Format {"MP4", false, ".mp4"}, Format {"FLV", true, ".flv"}}) {
        SCOPED_TRACE(format.name);
        JourneyProgram program;
        storeSettings(program, std::string("[record_format]\nformat=") + (format.flv ? "true" : "false") + "\n");
        ASSERT_TRUE(program.startAndShowScreen()) << program.output();
        ASSERT_TRUE(openCamera(program)) << program.output();
        program.clickScreen(kRecordButton);

        const std::string folder = program.profile().dataHome() + "/vantiro/UserRecord";
        fs::path file;
        ASSERT_TRUE(JourneyDisplay::waitUntil(
            [&] {
                const auto files = filesIn(folder);
                if (!files.empty())
                    file = files.front();
                return !files.empty();
            },
            60s))
            << program.output();
        EXPECT_EQ(file.extension(), format.extension);
        // Three seconds of recording, then the session ends.
        const auto cut = std::chrono::steady_clock::now() + 3s;
        JourneyDisplay::waitUntil([&] { return std::chrono::steady_clock::now() >= cut; }, 10s);
        program.keepScreenshot(std::string("recording-") + format.name);
        program.signal(SIGTERM);
        EXPECT_EQ(program.waitForExit(60s), 0) << program.output();
        // The quit saved what it saves on the way out (the volumes, the
        // folders), as the program's own Exit does.
        const QSettings saved(QString::fromStdString(program.configDir() + "/settingConfig.ini"), QSettings::IniFormat);
        EXPECT_TRUE(saved.contains(QStringLiteral("VideoVolume/VideoVolumeValue")));

        const MediaProbe probe = probeMedia(file.string());
        EXPECT_GE(probe.seconds, 2.5) << file;
        std::string errors;
        const double end = decodedEnd(file.string(), &errors);
        EXPECT_NEAR(end, probe.seconds, 0.5) << file << "\n" << errors;
        // Finished before the program ended: its sound runs to the end of
        // its last picture (silent where the sound still on its way at the
        // end did not come).
        const DecodedMedia media = decodeMedia(file.string());
        ASSERT_GE(media.pictures.size(), 2u);
        ASSERT_FALSE(media.sound.empty()) << file;
        const auto& p = media.pictures;
        const double pictureEnd = p.back().time + (p.back().time - p[p.size() - 2].time);
        EXPECT_NEAR(media.sound.back().first, pictureEnd, 1024.0 / numbered_media::kRate + 0.005) << file;
    }
}

TEST(EndTheSession, APushCutByTheSessionsEndLeavesAPlayableCopyOnTheServer)
{
    JourneyProgram program;
    RtmpTestServer server(program.profile().root() + "/rtmp");
    ASSERT_TRUE(server.ready());
    storeSettings(program, "[PushStream]\ncodeRate=800\nresolution=0\nstreamUrl=" + server.url("desk") + "\n");
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    ASSERT_TRUE(openCamera(program)) << program.output();
    ASSERT_TRUE(panels::showLivePage(program));
    program.keepScreenshot("push-page");
    program.clickScreen(panels::kStartPushButton);

    // Pictures reach the server's copy.
    const std::string copy = server.recording("desk");
    ASSERT_TRUE(panels::serverCopyGrows(copy)) << program.output();
    const auto cut = std::chrono::steady_clock::now() + 3s;
    JourneyDisplay::waitUntil([&] { return std::chrono::steady_clock::now() >= cut; }, 10s);
    program.keepScreenshot("pushing");
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(60s), 0) << program.output();

    // The server closes its copy once the program has left.
    std::uintmax_t size = 0;
    JourneyDisplay::waitUntil(
        [&] {
            std::error_code error;
            const auto now = fs::file_size(copy, error);
            const bool settled = now == size;
            size = now;
            return settled;
        },
        10s);
    const MediaProbe probe = probeMedia(copy);
    EXPECT_GE(probe.seconds, 1.0);
    std::string errors;
    EXPECT_NEAR(decodedEnd(copy, &errors), probe.seconds, 0.5) << errors;
}

namespace {

// Crash reports the program wrote (none when every end was clean).
std::vector<fs::path> crashReports(const JourneyProgram& program)
{
    return filesIn(program.profile().dataHome() + "/vantiro/dump");
}

// Right-clicks the program's icon in the desktop's tray; its menu opens
// (its window's id is 0 when none did).
JourneyDisplay::Window openTrayMenu(const JourneyProgram& program)
{
    const JourneyDisplay& display = program.display();
    QRect tray;
    JourneyDisplay::waitUntil(
        [&] {
            tray = display.find([](const JourneyDisplay::Window& w) { return w.className.contains("trayer"); }).rect;
            return !tray.isEmpty();
        },
        20s);
    // The icon is the one blue thing on the tray's light ground.
    QPoint icon;
    JourneyDisplay::waitUntil(
        [&] {
            const QImage picture = display.grab(tray);
            for (int y = 0; y < picture.height() && icon.isNull(); ++y) {
                for (int x = 0; x < picture.width() && icon.isNull(); ++x) {
                    if (qBlue(picture.pixel(x, y)) > 150 && qRed(picture.pixel(x, y)) < 100)
                        icon = tray.topLeft() + QPoint(x + 3, y + 3);
                }
            }
            return !icon.isNull();
        },
        20s);
    if (icon.isNull())
        return {};
    display.rightClick(icon);
    return display.waitFor([](const JourneyDisplay::Window& w) { return w.overrideRedirect && w.rect.height() > 60; },
        20s);
}

// Whether the process has a handler of its own for the signal (its start
// has got as far as listening for it).
bool catches(int pid, int signal)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    }
    return false;
}

enum class Moment { AtOnce, WhileStarting, ScreenShown, LayoutSwitching, TrayMenuOpen, TwiceWhileRecording };

struct SignalCase {
    const char* name;
    Moment moment;
    int signal;
};

} // namespace

// Whenever the session ends the program (while it starts, while the screen
// switches its layout, with a menu open, or twice in a row while it
// records), it is gone in a moment, has nothing to report as a crash, and
// starts again as usual.
TEST(EndTheSession, ASignalAtAnyMomentEndsTheProgramCleanly)
{
    const SignalCase cases[] = {
        {"SIGTERM at once", Moment::AtOnce, SIGTERM},
        {"SIGTERM while it starts", Moment::WhileStarting, SIGTERM},
        {"SIGHUP with the screen shown", Moment::ScreenShown, SIGHUP},
        {"SIGINT while the layout switches", Moment::LayoutSwitching, SIGINT},
        {"SIGTERM with the tray menu open", Moment::TrayMenuOpen, SIGTERM},
        {"SIGTERM twice while recording", Moment::TwiceWhileRecording, SIGTERM},
    };
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(c.name);
        JourneyProgram program;
        ASSERT_TRUE(program.start()) << program.output();
        if (c.moment == Moment::WhileStarting) {
            ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return catches(program.pid(), c.signal); }, 60s));
        } else if (c.moment != Moment::AtOnce) {
            ASSERT_NE(program.waitForScreen().id, 0u) << program.output();
        }
        if (c.moment == Moment::LayoutSwitching)
            program.clickScreen(kLayoutButton);
        if (c.moment == Moment::TrayMenuOpen) {
            ASSERT_NE(openTrayMenu(program).id, 0u) << program.output();
        }
        if (c.moment == Moment::TwiceWhileRecording) {
            ASSERT_TRUE(openCamera(program)) << program.output();
            program.clickScreen(kRecordButton);
            const std::string folder = program.profile().dataHome() + "/vantiro/UserRecord";
            ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return !filesIn(folder).empty(); }, 60s));
        }
        program.signal(c.signal);
        if (c.moment == Moment::TwiceWhileRecording)
            program.signal(c.signal);
        const int status = program.waitForExit(60s);
        if (c.moment == Moment::AtOnce || c.moment == Moment::TwiceWhileRecording) {
            // Before the program listens, or asked a second time, the signal
            // ends it as it would end any program.
            EXPECT_TRUE(status == 0 || program.termSignal() == c.signal) << status << " " << program.termSignal();
        } else {
            EXPECT_EQ(status, 0) << program.output();
        }
        EXPECT_TRUE(crashReports(program).empty());
        if (c.moment == Moment::LayoutSwitching)
            continue; // the next start shows the other layout
        ASSERT_TRUE(program.startAndShowScreen()) << program.output();
        program.signal(SIGTERM);
        EXPECT_EQ(program.waitForExit(60s), 0) << program.output();
    }
}

namespace {

// Waits until the recording folder holds a file it did not hold before;
// that file.
fs::path newRecording(const std::string& folder, const std::vector<fs::path>& before)
{
    fs::path found;
    JourneyDisplay::waitUntil(
        [&] {
            for (const fs::path& file : filesIn(folder))
                if (std::find(before.begin(), before.end(), file) == before.end())
                    found = file;
            return !found.empty();
        },
        60s);
    return found;
}

} // namespace

// The user ends the program while it records (tray › Exit, or a logout's
// signal) and starts it again at once, while it still ends: the start waits
// for that end and shows the main screen, every time, and each recording
// that was cut plays to its end. The usage server takes its connections
// and never answers, so each quit waits the second that its report may
// take: a start half a second after the Exit always comes during the quit.
// One profile serves every case; each start is the next case's program.
TEST(EndTheSession, AStartWhileTheProgramEndsShowsItOnceItHasEnded)
{
    const struct {
        const char* name;
        bool tray;
        std::chrono::milliseconds later;
    } cases[] = {
        {"tray Exit, started again 0.5 s later", true, 500ms},
        {"SIGTERM, started again 0.5 s later", false, 500ms},
        {"tray Exit, started again 2 s later", true, 2s},
        {"SIGTERM, started again 2 s later", false, 2s},
    };
    JourneyProgram program;
    QueueingListener usageServer("127.0.0.1");
    ASSERT_GT(usageServer.port(), 0);
    storeSettings(
        program, "[service_address]\nusage_server=http://127.0.0.1:" + std::to_string(usageServer.port()) + "/\n");
    const std::string folder = program.profile().dataHome() + "/vantiro/UserRecord";
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    // The program of the case: the journey's first start, then each start
    // made while the one before it ended.
    std::unique_ptr<ChildProcess> again;
    std::string said;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(openCamera(program)) << program.output();
        const std::vector<fs::path> before = filesIn(folder);
        program.clickScreen(kRecordButton);
        const fs::path file = newRecording(folder, before);
        ASSERT_FALSE(file.empty()) << program.output();
        const auto cut = std::chrono::steady_clock::now() + 2s;
        JourneyDisplay::waitUntil([&] { return std::chrono::steady_clock::now() >= cut; }, 10s);

        if (c.tray) {
            const JourneyDisplay::Window menu = openTrayMenu(program);
            ASSERT_NE(menu.id, 0u) << program.output();
            program.display().click(QPoint(menu.rect.center().x(), menu.rect.bottom() - menu.rect.height() / 8));
        } else if (again) {
            again->signal(SIGTERM);
        } else {
            program.signal(SIGTERM);
        }
        const auto quit = std::chrono::steady_clock::now();
        JourneyDisplay::waitUntil([&] { return std::chrono::steady_clock::now() >= quit + c.later; }, 10s);
        auto next = std::make_unique<ChildProcess>();
        ASSERT_TRUE(next->start(program.installRoot() + "/vantiro", {}));

        EXPECT_EQ(again ? again->wait(60s) : program.waitForExit(60s), 0) << program.output();
        // The start did not end: it shows the main screen.
        ASSERT_NE(program.waitForScreen().id, 0u) << next->output();
        again = std::move(next);
        // Started during the quit, it said that it waited.
        if (c.later < 1s) {
            EXPECT_NE(again->output().find("vantiro: the Vantiro that was ending has ended (after "), std::string::npos)
                << again->output();
        }
        said += again->output();

        const MediaProbe probe = probeMedia(file.string());
        EXPECT_GE(probe.seconds, 1.5) << file;
        std::string errors;
        EXPECT_NEAR(decodedEnd(file.string(), &errors), probe.seconds, 0.5) << file << "\n" << errors;
    }
    // Each start that waited said so in the program's log too.
    const int waited = JourneyProgram::occurrences(said, "vantiro: the Vantiro that was ending has ended (after ");
    EXPECT_EQ(JourneyProgram::occurrences(program.log(), "for the Vantiro that was ending, then started"), waited)
        << program.log();
    again->signal(SIGTERM);
    EXPECT_EQ(again->wait(60s), 0) << again->output();
}

namespace {

// The temporary files of downloads not yet in place, anywhere in the
// configuration folder.
std::vector<fs::path> partialDownloads(const JourneyProgram& program)
{
    std::vector<fs::path> found;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(program.configDir(), error); it != fs::recursive_directory_iterator();
         it.increment(error)) {
        if (it->path().filename().string().find(".part-") != std::string::npos)
            found.push_back(it->path());
    }
    return found;
}

} // namespace

// The effect catalogue is being downloaded when the session ends: the quit
// cancels it and nothing partial stays. A run that was killed outright left
// its partial file; the next start clears it away.
TEST(EndTheSession, ADownloadCutByTheProgramsEndLeavesNoPartialFile)
{
    LoopbackHttpServer server;
    // The catalogue's server answers slowly: part of the archive, then nothing.
    server.route("/static/config/VideoEffect.zip", {200, std::string("PK\x03\x04", 4) + std::string(4096, 'x'), {}, true});
    JourneyProgram program;
    storeSettings(program, "[service_address]\neffect_server=" + server.url("") + "\n");
    // Killed outright while it downloads: the partial file stays behind.
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    ASSERT_TRUE(server.waitHeld(1));
    std::vector<fs::path> left;
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return !(left = partialDownloads(program)).empty(); }, 60s));
    program.signal(SIGKILL);
    program.waitForExit(60s);
    ASSERT_TRUE(fs::exists(left.front()));

    // The next start removes it, and downloads afresh.
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return !fs::exists(left.front()); }, 60s));
    ASSERT_TRUE(server.waitHeld(2));
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return !partialDownloads(program).empty(); }, 60s));

    // The session ends while it downloads: nothing partial stays.
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(60s), 0) << program.output();
    const auto after = partialDownloads(program);
    EXPECT_TRUE(after.empty()) << after.front();
}
