// The live push as a user meets it when its server misbehaves: a server that
// never lets the push start neither holds up a recording nor keeps the
// program from ending, a push the user stops is no failure, a server that
// dies during a recording leaves the recording its whole picture, and one
// that stops reading costs the recording nothing and holds up neither Stop
// push nor the quit.
#include "tests/journeys/PlayedClip.h"
#include "tests/journeys/support/JourneyClipboard.h"
#include "tests/journeys/support/JourneyProgram.h"
#include "tests/platform/pulse/PulseServerProcess.h"
#include "tests/platform/pulse/PulseTestServer.h"
#include "tests/platform/pulse/TestTone.h"
#include "tests/support/HostileRtmpServer.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/NumberedMedia.h"
#include "tests/support/QueueingListener.h"
#include "tests/support/RtmpFront.h"
#include "tests/support/RtmpTestServer.h"
#include "tests/support/TestAuthority.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRegularExpression>
#include <QSettings>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <iostream>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// How long a quit may take with a push under way.
#ifdef VANTIRO_ADDRESS_SANITIZER
constexpr auto kQuitBound = 15s; // every destructor and free is checked there
#else
constexpr auto kQuitBound = 5s;
#endif

// Places in the main screen: the preview, its big open-camera button and
// the record button below it; the panel's Live tab and its start button.
constexpr QPoint kPreview(6, 96);
constexpr QPoint kOpenCameraButton = kPreview + QPoint(229 + 91, 220 + 20);
constexpr QPoint kRecordButton = kPreview + QPoint(335 + 35, 495 + 35);
using panels::kChineseLiveTab;
using panels::kLiveTab;
using panels::kStartPushButton;
using panels::serverCopyGrows;
using panels::showLivePage;

void storeSettings(const JourneyProgram& program, const std::string& text)
{
    std::ofstream(program.configDir() + "/settingConfig.ini", std::ios::app) << text;
}

bool openCamera(const JourneyProgram& program)
{
    program.clickScreen(kOpenCameraButton);
    const QPoint upper = program.onScreen(kPreview + QPoint(320, 150));
    return JourneyDisplay::waitUntil([&] { return nearColour(program.display().pixel(upper), 220, 40, 40); }, 60s);
}

fs::path firstFileIn(const std::string& folder)
{
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file())
            return entry.path();
    return {};
}

void waitFor(std::chrono::milliseconds length)
{
    const auto end = std::chrono::steady_clock::now() + length;
    JourneyDisplay::waitUntil([&] { return std::chrono::steady_clock::now() >= end; }, length + 5s);
}

// The picture of the recording `secondsBeforeEnd` before its end, as a
// player shows it.
QImage pictureBeforeEnd(const JourneyProgram& program, const fs::path& file, double secondsBeforeEnd)
{
    const std::string png = program.profile().root() + "/picture.png";
    std::string out;
    ChildProcess::run("/usr/bin/ffmpeg",
        {"-v", "error", "-y", "-sseof", "-" + std::to_string(secondsBeforeEnd), "-i", file.string(), "-frames:v", "1",
            png},
        &out);
    return QImage(QString::fromStdString(png));
}

// When each picture of the file shows, in seconds, as ffprobe reads them.
std::vector<double> pictureTimes(const fs::path& file)
{
    std::string out;
    ChildProcess::run("/usr/bin/ffprobe",
        {"-v", "error", "-select_streams", "v:0", "-show_entries", "frame=best_effort_timestamp_time", "-of", "csv=p=0",
            file.string()},
        &out);
    std::vector<double> times;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        double time = 0;
        if (std::istringstream(line) >> time)
            times.push_back(time);
    }
    return times;
}

bool isTip(const JourneyDisplay::Window& w)
{
    return w.title == QLatin1String("Tip") || w.title == QStringLiteral("操作提示");
}

// The Live page's bit-rate field, beside its text: white while the user may
// type (no push), grey while a push runs.
constexpr QPoint kBitRateField(646 + 150 + 60, 96 + 100 + 13);

bool pushIdle(const JourneyProgram& program)
{
    return nearColour(program.display().pixel(program.onScreen(kBitRateField)), 255, 255, 255, 6);
}

bool pushRunning(const JourneyProgram& program)
{
    return nearColour(program.display().pixel(program.onScreen(kBitRateField)), 230, 230, 230, 12);
}

// The Live page's address field.
constexpr QRect kAddressField(646 + 150, 96 + 200, 260, 26);

// The address the Live page stored (it stores every change as it is made).
std::string storedAddress(const JourneyProgram& program)
{
    const QSettings settings(QString::fromStdString(program.configDir() + "/settingConfig.ini"), QSettings::IniFormat);
    return settings.value(QStringLiteral("PushStream/streamUrl")).toString().toStdString();
}

// Into the address field as a user goes: a click, and once its cursor
// blinks, all of it selected to be replaced.
bool selectTheAddress(const JourneyProgram& program)
{
    program.clickScreen(kAddressField.center());
    if (!panels::waitForBlinkingCursor(program, kAddressField))
        return false;
    program.display().key("a", {"Control_L"});
    return true;
}

// Types an address over the one in the field; true once the page took it.
bool typeAddress(const JourneyProgram& program, const std::string& address)
{
    if (!selectTheAddress(program))
        return false;
    program.display().type(address);
    return JourneyDisplay::waitUntil([&] { return storedAddress(program) == address; }, 30s);
}

// The OK button of the tip box, and the box gone.
bool closeTip(const JourneyProgram& program, const JourneyDisplay::Window& tip)
{
    program.display().click(QPoint(tip.rect.center().x(), tip.rect.bottom() - 27));
    return JourneyDisplay::waitUntil([&] { return !program.display().shown(tip.id); }, 20s);
}

} // namespace

// Start push to a server that answers only with pings, Stop, then the
// session ends: the stop freed the program from the server at once, and it
// is gone in a moment. The user stopped the push: no tip says it failed,
// and the log has no failure of it.
TEST(LivePush, AStopWhileTheServerOnlyPingsLetsTheProgramEndAtOnce)
{
    HostileRtmpServer server(HostileRtmpServer::Script::PingOnly);
    ASSERT_TRUE(server.listening());
    JourneyProgram program;
    storeSettings(program, "[PushStream]\ncodeRate=800\nresolution=0\nstreamUrl=" + server.url() + "\n");
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    ASSERT_TRUE(showLivePage(program));
    program.clickScreen(kStartPushButton);
    // The program reached the server and asked to connect; the server only
    // pings from here on.
    ASSERT_TRUE(server.waitForCommand(0, 60s)) << program.output();
    program.keepScreenshot("push-to-a-pinging-server");
    program.clickScreen(kStartPushButton);
    // Well before the push's own bound (15 s): the stop ended it.
    EXPECT_TRUE(server.waitForClose(0, 10s)) << program.output();
    ASSERT_TRUE(JourneyDisplay::waitUntil(
        [&] { return program.log().find("push connect stopped") != std::string::npos; }, 30s));
    // A failure would be told the moment the connect ended; give its tip
    // time to show all the same.
    EXPECT_EQ(program.display().waitFor(isTip, 3s).id, 0u) << program.output();
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(kQuitBound), 0) << program.output();
    EXPECT_EQ(program.log().find("rtmp connect failed"), std::string::npos) << program.log();
}

// Start push to a server that asks for a login: the push fails at once with
// its tip (in the user's language), and the log says why in plain words.
TEST(LivePush, AServerThatAsksForALoginIsSaidSo)
{
    const struct {
        const char* language;
        QPoint liveTab;
    } cases[] = {{"English", kLiveTab}, {"Chinese", kChineseLiveTab}};
    for (const auto& c : cases) {
        const std::string language = c.language;
        SCOPED_TRACE(language);
        HostileRtmpServer server(HostileRtmpServer::Script::AskForCredentials);
        ASSERT_TRUE(server.listening());
        JourneyProgram::Options options;
        options.language = language;
        JourneyProgram program(options);
        storeSettings(program, "[PushStream]\ncodeRate=800\nresolution=0\nstreamUrl=" + server.url() + "\n");
        ASSERT_TRUE(program.startAndShowScreen()) << program.output();
        ASSERT_TRUE(showLivePage(program, c.liveTab));
        program.clickScreen(kStartPushButton);
        EXPECT_NE(program.display().waitFor(isTip, 30s).id, 0u) << program.output();
        program.keepScreenshot("push-asks-for-a-login-" + language);
        const std::string log = program.log();
        EXPECT_NE(log.find("the server asks for a login"), std::string::npos) << log;
        EXPECT_EQ(log.find("breaks the protocol"), std::string::npos) << log;
        program.signal(SIGTERM);
        EXPECT_EQ(program.waitForExit(kQuitBound), 0) << program.output();
    }
}

// Start push to an address with a login in front of its host, as some
// services hand it out (its user name an address where a listener waits):
// the push is refused at once with its tip in the user's language; nothing
// reaches the listener nor the host after the '@', and the log says why
// without the password or the user name.
TEST(LivePush, AnAddressWithALoginIsRefusedAtOnceAndReachesNoOne)
{
    const struct {
        const char* language;
        QPoint liveTab;
        const char* tip;
    } cases[] = {
        {"English", kLiveTab, "tip shown: Streaming failed / URLs with a login are not supported"},
        {"Chinese", kChineseLiveTab, "tip shown: 推流失败 / 不支持带登录信息的推流地址"},
    };
    for (const auto& c : cases) {
        const std::string language = c.language;
        SCOPED_TRACE(language);
        QueueingListener decoy("127.0.0.2");
        ASSERT_NE(decoy.port(), 0);
        HostileRtmpServer named(HostileRtmpServer::Script::PingOnly);
        ASSERT_TRUE(named.listening());
        const std::string address = "rtmp://127.0.0.2:" + std::to_string(decoy.port())
            + "secretpw@127.0.0.1:" + std::to_string(named.port()) + "/live/key";
        JourneyProgram::Options options;
        options.language = language;
        JourneyProgram program(options);
        storeSettings(program, "[PushStream]\ncodeRate=800\nresolution=0\nstreamUrl=" + address + "\n");
        ASSERT_TRUE(program.startAndShowScreen()) << program.output();
        ASSERT_TRUE(showLivePage(program, c.liveTab));
        program.clickScreen(kStartPushButton);
        EXPECT_NE(program.waitForTip(30s).id, 0u) << program.output();
        // The tip's window can be up before the page has painted its fields
        // idle again.
        EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return pushIdle(program); }, 30s));
        program.keepScreenshot("push-address-with-a-login-" + language);
        const std::string log = program.log();
        EXPECT_NE(log.find(c.tip), std::string::npos) << log;
        EXPECT_NE(log.find("push address refused: it carries a login"), std::string::npos) << log;
        EXPECT_EQ(log.find("secretpw"), std::string::npos) << log;
        EXPECT_EQ(log.find("127.0.0.2"), std::string::npos) << log;
        EXPECT_FALSE(decoy.reached());
        EXPECT_EQ(named.connections(), 0);
        program.signal(SIGTERM);
        EXPECT_EQ(program.waitForExit(kQuitBound), 0) << program.output();
    }
}

// Types on the Live page an address whose login has a blank before its '@'
// or its ':' (as a slip of the thumb or a copied line gives it), and starts
// the push: librtmp would read the address up to the blank and push to the
// user name's host (here a listener on 127.0.0.2:1935, where librtmp goes
// for an address without a port). The push is refused at once with its
// reason in the user's language; nothing reaches that listener nor the host
// after the '@', and the password is in no log and on no tip.
TEST(LivePush, AnAddressWithABlankInItsLoginIsRefusedAtOnceAndReachesNoOne)
{
    const struct {
        const char* language;
        QPoint liveTab;
        const char* tip;
    } cases[] = {
        {"English", kLiveTab, "tip shown: Streaming failed / A space in the URL's server part"},
        {"Chinese", kChineseLiveTab, "tip shown: 推流失败 / 推流地址的服务器部分有空格"},
    };
    for (const auto& c : cases) {
        const std::string language = c.language;
        SCOPED_TRACE(language);
        QueueingListener userHost("127.0.0.2", 1935);
        ASSERT_EQ(userHost.port(), 1935) << "127.0.0.2:1935 is taken by another program";
        HostileRtmpServer named(HostileRtmpServer::Script::PingOnly);
        ASSERT_TRUE(named.listening());
        const std::string namedAt = "@127.0.0.1:" + std::to_string(named.port()) + "/live/key";
        JourneyProgram::Options options;
        options.language = language;
        JourneyProgram program(options);
        storeSettings(program, "[PushStream]\ncodeRate=800\nresolution=0\n");
        ASSERT_TRUE(program.startAndShowScreen()) << program.output();
        ASSERT_TRUE(showLivePage(program, c.liveTab));
        int told = 0;
        for (const std::string& address : {"rtmp://127.0.0.2 " + namedAt, "rtmp://127.0.0.2 :secretpw" + namedAt}) {
            SCOPED_TRACE(address);
            ASSERT_TRUE(typeAddress(program, address)) << storedAddress(program);
            program.clickScreen(kStartPushButton);
            const JourneyDisplay::Window tip = program.waitForTip(30s);
            ASSERT_NE(tip.id, 0u) << program.output();
            EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return pushIdle(program); }, 30s));
            program.keepScreenshot("push-address-with-a-blank-" + language + "-" + std::to_string(told), tip.rect);
            EXPECT_EQ(JourneyProgram::occurrences(program.log(), c.tip), ++told) << program.log();
            ASSERT_TRUE(closeTip(program, tip));
        }
        const std::string log = program.log();
        EXPECT_EQ(JourneyProgram::occurrences(
                      log, "push address refused: it holds a blank or a control character in front of its path"),
            2)
            << log;
        EXPECT_EQ(log.find("secretpw"), std::string::npos) << log;
        EXPECT_EQ(log.find("127.0.0.2"), std::string::npos) << log;
        EXPECT_FALSE(userHost.reached());
        EXPECT_EQ(named.connections(), 0);
        program.signal(SIGTERM);
        EXPECT_EQ(program.waitForExit(kQuitBound), 0) << program.output();
        EXPECT_EQ(program.output().find("secretpw"), std::string::npos) << program.output();
    }
}

// Pastes into the Live page an address copied from a web page with a blank
// in front of it, and starts the push: it goes to its server, as the
// address without the blank would.
TEST(LivePush, AnAddressPastedWithABlankInFrontPushesToItsServer)
{
    JourneyProgram program;
    RtmpTestServer server(program.profile().root() + "/rtmp");
    ASSERT_TRUE(server.ready());
    const std::string copied = " " + server.url("pasted") + " ";
    storeSettings(program, "[PushStream]\ncodeRate=800\nresolution=12\nstreamUrl=rtmp://old.example/live/old\n");
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    ASSERT_TRUE(showLivePage(program));
    JourneyClipboard clipboard(copied);
    ASSERT_TRUE(clipboard.held());
    ASSERT_TRUE(selectTheAddress(program));
    program.display().key("v", {"Control_L"});
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return storedAddress(program) == copied; }, 30s))
        << storedAddress(program);
    program.clickScreen(kStartPushButton);
    ASSERT_TRUE(serverCopyGrows(server.recording("pasted"))) << program.output() << program.log();
    EXPECT_TRUE(pushRunning(program));
    program.keepScreenshot("push-address-pasted-with-a-blank");
    EXPECT_EQ(program.log().find("tip shown"), std::string::npos) << program.log();
    program.clickScreen(kStartPushButton);
    EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return !server.writing("pasted"); }, 60s));
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(kQuitBound), 0) << program.output();
}

// A grainy clip plays (as a camera's picture is: it takes the whole bit
// rate), pushed at 2500 kb/s to a server that reads only 2 KB a second (as
// a slow server, or a path of a few dozen kbit/s, does): the push runs on,
// its clock counting, but its viewers get almost none of it. A tip says so
// with the share they miss, in the user's language; the log says why; the
// push still runs.
TEST(LivePush, APushThatGetsAlmostNothingThroughIsSaidSo)
{
    PulseTestServer sound;
    if (!sound.running())
        GTEST_SKIP() << "pulseaudio cannot start here";
    const struct {
        const char* language;
        QPoint mediaTab;
        QPoint liveTab;
        const char* tip;
    } cases[] = {
        {"English", panels::tab(panels::MediaTab), kLiveTab,
            "tip shown: Viewers miss (\\d+)% of the stream / The network or the server is too slow"},
        {"Chinese", QPoint(934, 70), kChineseLiveTab,
            "tip shown: 观众看不到 (\\d+)% 的直播画面 / 网络或服务器跟不上所设的码率"},
    };
    for (const auto& c : cases) {
        const std::string language = c.language;
        SCOPED_TRACE(language);
        JourneyProgram::Options options;
        options.language = language;
        JourneyProgram program(options);
        const std::string clip = program.profile().root() + "/clip.mp4";
        ASSERT_TRUE(numbered_media::writeClip(clip, QSize(1280, 720), 30, 30, 24));
        played_clip::storeVideoList(program, clip);
        RtmpTestServer server(program.profile().root() + "/rtmp");
        ASSERT_TRUE(server.ready());
        RtmpFront::Options slow;
        slow.backendPort = server.port();
        slow.smallReceiveBuffer = true;
        slow.readBytesPerSecond = 2048;
        RtmpFront front(slow);
        ASSERT_TRUE(front.listening());
        storeSettings(program, "[PushStream]\ncodeRate=2500\nresolution=12\nstreamUrl=" + front.url("slow") + "\n");
        ASSERT_TRUE(program.startAndShowScreen()) << program.output();
        ASSERT_NO_FATAL_FAILURE(played_clip::playTheClip(program, c.mediaTab));
        ASSERT_TRUE(showLivePage(program, c.liveTab));
        program.clickScreen(kStartPushButton);
        ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return pushRunning(program); }, 60s)) << program.output();
        const auto started = std::chrono::steady_clock::now();
        const JourneyDisplay::Window tip = program.waitForTip(60s);
        ASSERT_NE(tip.id, 0u) << program.log();
        std::cout << language << ": told "
                  << std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count()
                  << " s after the push showed as running\n";
        program.keepScreenshot("push-gets-almost-nothing-through-" + language);
        const std::string log = program.log();
        // The share viewers miss: almost all of it.
        const QRegularExpressionMatch told
            = QRegularExpression(QString::fromUtf8(c.tip)).match(QString::fromStdString(log));
        ASSERT_TRUE(told.hasMatch()) << log;
        EXPECT_GE(told.captured(1).toInt(), 75) << log;
        EXPECT_NE(log.find("push loses a large share of its pictures"), std::string::npos) << log;
        // Told, not stopped: the push goes on.
        EXPECT_TRUE(pushRunning(program));
        EXPECT_EQ(log.find("push stopped"), std::string::npos) << log;
        program.signal(SIGTERM);
        EXPECT_EQ(program.waitForExit(kQuitBound), 0) << program.output();
    }
}

// Start push to a server that answers only with pings, and Record while the
// push still connects: the recording takes its pictures all along, and the
// session's end in that moment finishes it at once, playable over its whole
// time.
TEST(LivePush, ARecordingWhileThePushConnectsIsWholeWhenTheSessionEnds)
{
    HostileRtmpServer server(HostileRtmpServer::Script::PingOnly);
    ASSERT_TRUE(server.listening());
    JourneyProgram program;
    storeSettings(program,
        "[record_format]\nformat=true\n[PushStream]\ncodeRate=800\nresolution=12\nstreamUrl=" + server.url() + "\n");
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    ASSERT_TRUE(openCamera(program)) << program.output();
    ASSERT_TRUE(showLivePage(program));
    program.clickScreen(kStartPushButton);
    ASSERT_TRUE(server.waitForCommand(0, 60s)) << program.output();

    program.clickScreen(kRecordButton);
    const std::string folder = program.profile().dataHome() + "/vantiro/UserRecord";
    fs::path file;
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return !(file = firstFileIn(folder)).empty(); }, 60s));
    const auto recordStarted = std::chrono::steady_clock::now();
    // Long beside the gaps a busy machine leaves (up to two and a half
    // seconds were seen at a load of five times the processors), short
    // beside the connect's own bound of fifteen seconds.
    waitFor(8s);
    program.keepScreenshot("recording-while-the-push-connects");
    const double recorded = std::chrono::duration<double>(std::chrono::steady_clock::now() - recordStarted).count();
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(kQuitBound), 0) << program.output();

    const std::vector<double> times = pictureTimes(file);
    ASSERT_GE(times.size(), 2u) << file;
    // The file runs from the click to the end, and its pictures came all
    // along: a connect that held them up would leave a stretch without any
    // (a busy machine leaves short ones).
    EXPECT_GE(times.back() - times.front(), recorded - 1.0) << file;
    double longest = 0;
    for (std::size_t i = 1; i < times.size(); ++i)
        longest = std::max(longest, times[i] - times[i - 1]);
    EXPECT_LT(longest, recorded / 2) << file;
}

// A 1280 x 720 push, a recording during it, then the server dies: the push
// ends with its message, and the recording goes on with its whole picture,
// the camera's red above and blue below to every edge, up to its end.
TEST(LivePush, AServerKilledDuringARecordingLeavesTheRecordingItsWholePicture)
{
    JourneyProgram program;
    RtmpTestServer server(program.profile().root() + "/rtmp");
    ASSERT_TRUE(server.ready());
    storeSettings(program,
        "[record_format]\nformat=true\n[PushStream]\ncodeRate=800\nresolution=12\nstreamUrl=" + server.url("desk")
            + "\n");
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    ASSERT_TRUE(openCamera(program)) << program.output();
    ASSERT_TRUE(showLivePage(program));
    program.clickScreen(kStartPushButton);
    const std::string copy = server.recording("desk");
    ASSERT_TRUE(serverCopyGrows(copy))
        << program.output();

    program.clickScreen(kRecordButton);
    const std::string folder = program.profile().dataHome() + "/vantiro/UserRecord";
    fs::path file;
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return !(file = firstFileIn(folder)).empty(); }, 60s));
    waitFor(2s);
    server.kill();
    // The push breaks: the screen says so.
    const JourneyDisplay::Window tip = program.display().waitFor(
        [](const JourneyDisplay::Window& w) { return w.title == QLatin1String("Tip"); }, 60s);
    ASSERT_NE(tip.id, 0u) << program.output();
    program.keepScreenshot("push-broke-while-recording");
    waitFor(4s);
    program.clickScreen(kRecordButton);
    program.signal(SIGTERM);
    ASSERT_EQ(program.waitForExit(60s), 0) << program.output();

    // The last picture, and one from just after the break.
    for (double beforeEnd : {0.5, 3.0}) {
        SCOPED_TRACE(beforeEnd);
        const QImage picture = pictureBeforeEnd(program, file, beforeEnd);
        ASSERT_EQ(picture.size(), QSize(1280, 720)) << file;
        const int w = picture.width(), h = picture.height();
        for (const QPoint at : {QPoint(8, h / 4), QPoint(w - 8, h / 4), QPoint(w / 2, 8)})
            EXPECT_TRUE(nearColour(picture.pixel(at), 220, 40, 40, 60))
                << at.x() << "," << at.y() << " " << QColor(picture.pixel(at)).name().toStdString();
        for (const QPoint at : {QPoint(8, 3 * h / 4), QPoint(w - 8, 3 * h / 4), QPoint(w / 2, h - 8)})
            EXPECT_TRUE(nearColour(picture.pixel(at), 40, 40, 220, 60))
                << at.x() << "," << at.y() << " " << QColor(picture.pixel(at)).name().toStdString();
    }
}

// A grainy clip (as a camera's picture is) plays, pushed at 1280 x 720 and
// recorded; the push server stops reading. The push's frames wait for it on
// their own path: Stop push ends the push within a second, though the
// server reads nothing, and the recording took every picture the program
// made and its sound all along. Pushed again, and the server stops again:
// the program's quit ends it within two seconds.
TEST(LivePush, ARecordingBesideAPushToAServerThatStopsReadingKeepsEveryPictureAndItsSound)
{
    PulseTestServer sound;
    if (!sound.running())
        GTEST_SKIP() << "pulseaudio cannot start here";
    JourneyProgram program;
    RtmpTestServer server(program.profile().root() + "/nginx");
    ASSERT_TRUE(server.ready());
    RtmpFront::Options options;
    options.backendPort = server.port();
    options.smallReceiveBuffer = true;
    RtmpFront front(options);
    ASSERT_TRUE(front.listening());
    const std::string clip = program.profile().root() + "/clip.mp4";
    ASSERT_TRUE(numbered_media::writeClip(clip, QSize(1280, 720), 30, 30, 24));
    played_clip::storeVideoList(program, clip);
    storeSettings(program,
        "[record_format]\nformat=true\n[PushStream]\ncodeRate=800\nresolution=12\nstreamUrl=" + front.url("stalls")
            + "\n");
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    ASSERT_NO_FATAL_FAILURE(played_clip::playTheClip(program));

    ASSERT_TRUE(showLivePage(program));
    program.clickScreen(kStartPushButton);
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return server.writing("stalls"); }, 60s)) << program.output();
    program.clickScreen(kRecordButton);
    const std::string folder = program.profile().dataHome() + "/vantiro/UserRecord";
    fs::path file;
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return !(file = firstFileIn(folder)).empty(); }, 60s));
    const auto recordStarted = std::chrono::steady_clock::now();

    // The server stops reading; the push's frames wait for it.
    front.stopReading();
    ASSERT_TRUE(JourneyDisplay::waitUntil(
        [&] { return JourneyProgram::occurrences(program.log(), "push falls behind") >= 1; }, 60s))
        << program.output();
    // The recording showed its own page; the user goes back to the Live page.
    program.clickScreen(kLiveTab);
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return pushRunning(program); }, 30s)) << program.output();
    program.keepScreenshot("push-to-a-server-that-reads-nothing");
    program.clickScreen(kStartPushButton);
    const auto stopClicked = std::chrono::steady_clock::now();
    EXPECT_TRUE(front.waitForClose(0, 1s)) << "Stop push did not end the push within a second";
    EXPECT_LT(std::chrono::steady_clock::now() - stopClicked, 1500ms);
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return pushIdle(program); }, 30s));
    program.keepScreenshot("push-stopped-recording-goes-on");
    // The user stopped it: no tip says it failed.
    EXPECT_EQ(program.display().waitFor(isTip, 2s).id, 0u) << program.output();
    program.clickScreen(kRecordButton);
    const double recorded = std::chrono::duration<double>(std::chrono::steady_clock::now() - recordStarted).count();

    // The recording: the program's pictures from the click to the stop,
    // none held up (a busy machine leaves short gaps), and the clip's sound
    // beside them, its beep in every second.
    DecodedMedia media;
    ASSERT_TRUE(JourneyDisplay::waitUntil(
        [&] {
            media = decodeMedia(file.string());
            return media.pictures.size() >= 2 && media.pictures.back().time - media.pictures.front().time >= recorded - 2.0;
        },
        60s))
        << file << ": " << media.pictures.size() << " pictures, recorded for " << recorded << " s";
    double longest = 0;
    for (std::size_t i = 1; i < media.pictures.size(); ++i) {
        longest = std::max(longest, media.pictures[i].time - media.pictures[i - 1].time);
        if (media.pictures[i].number >= 0 && media.pictures[i - 1].number >= 0) {
            EXPECT_GE(media.pictures[i].number, media.pictures[i - 1].number) << "picture " << i;
        }
    }
    EXPECT_LT(longest, 1.0) << file;
    EXPECT_GE(media.soundSeconds(), media.pictures.back().time - media.pictures.front().time - 1.0) << file;
    EXPECT_GE(int(media.beepOnsets().size()), int(media.soundSeconds()) - 2) << file;

    // Pushed again; the server reads once more, then stops again, and the
    // user quits.
    program.clickScreen(kLiveTab);
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return pushIdle(program); }, 30s)) << program.output();
    front.setReading(true);
    program.clickScreen(kStartPushButton);
    ASSERT_TRUE(front.waitForBytes(1, 64 * 1024, 60s)) << program.output();
    front.stopReading();
    ASSERT_TRUE(JourneyDisplay::waitUntil(
        [&] { return JourneyProgram::occurrences(program.log(), "push falls behind") >= 2; }, 60s))
        << program.output();
    program.signal(SIGTERM);
#ifdef VANTIRO_ADDRESS_SANITIZER
    constexpr auto kPromptQuit = 6s; // every destructor and free is checked there
#else
    constexpr auto kPromptQuit = 2s;
#endif
    EXPECT_EQ(program.waitForExit(kPromptQuit), 0) << "the quit took longer than " << kPromptQuit.count() << " s\n"
                                                  << program.output() << program.log();
    EXPECT_TRUE(front.waitForClose(1, 1s)) << program.log();
}

// Start push to an rtmps:// server whose certificate names another host
// (from an authority the system trusts): the push is refused before the
// stream key goes out, with its own tip in the user's language, and the log
// says why.
TEST(LivePush, AnRtmpsServerNotTrustedForItsNameIsRefusedWithItsTip)
{
    const struct {
        const char* language;
        QPoint liveTab;
        const char* tip;
    } cases[] = {
        {"English", kLiveTab, "Streaming failed / Untrusted server certificate"},
        {"Chinese", kChineseLiveTab, "推流失败 / 服务器的证书不受信任"},
    };
    for (const auto& c : cases) {
        const std::string language = c.language;
        SCOPED_TRACE(language);
        JourneyProgram::Options options;
        options.language = language;
        JourneyProgram program(options);
        TestAuthority authority(program.profile().root() + "/authority");
        ASSERT_TRUE(authority.ready());
        const TestAuthority::Issued otherName = authority.issue("other", "other.example", false);
        ASSERT_FALSE(otherName.certificate.empty());
        // The program's trust store holds the authority (it reads the
        // environment it is started with).
        setenv("SSL_CERT_FILE", authority.ca().c_str(), 1);
        HostileRtmpServer backend(HostileRtmpServer::Script::PingOnly);
        RtmpFront::Options front;
        front.backendPort = backend.port();
        front.certificate = otherName.certificate;
        front.key = otherName.key;
        RtmpFront server(front);
        ASSERT_TRUE(server.listening());
        storeSettings(program, "[PushStream]\ncodeRate=800\nresolution=0\nstreamUrl=" + server.url("secret-key") + "\n");
        ASSERT_TRUE(program.startAndShowScreen()) << program.output();
        unsetenv("SSL_CERT_FILE");
        ASSERT_TRUE(showLivePage(program, c.liveTab));
        program.clickScreen(kStartPushButton);
        EXPECT_NE(program.display().waitFor(isTip, 30s).id, 0u) << program.output();
        program.keepScreenshot("rtmps-not-trusted-" + language);
        const std::string log = program.log();
        EXPECT_NE(log.find("push refused: the server's certificate is not trusted for 127.0.0.1"), std::string::npos)
            << log;
        EXPECT_NE(log.find(std::string("tip shown: ") + c.tip), std::string::npos) << log;
        // Not a byte of RTMP reached the server: no connect, no stream key.
        EXPECT_TRUE(server.waitForClose(0, 10s));
        EXPECT_EQ(server.received(0), 0u);
        EXPECT_EQ(backend.connections(), 0);
        program.signal(SIGTERM);
        EXPECT_EQ(program.waitForExit(kQuitBound), 0) << program.output();
    }
}

// Thirty FLV recordings started and stopped while a push runs: none is
// lost, each plays with its pictures and its sound.
TEST(LivePush, ThirtyFlvRecordingsDuringAPushAreAllKept)
{
    JourneyProgram program;
    RtmpTestServer server(program.profile().root() + "/rtmp");
    ASSERT_TRUE(server.ready());
    storeSettings(program,
        "[record_format]\nformat=true\n[PushStream]\ncodeRate=800\nresolution=12\nstreamUrl=" + server.url("desk")
            + "\n");
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    ASSERT_TRUE(openCamera(program)) << program.output();
    ASSERT_TRUE(showLivePage(program));
    program.clickScreen(kStartPushButton);
    const std::string copy = server.recording("desk");
    ASSERT_TRUE(serverCopyGrows(copy))
        << program.output();

    const std::string folder = program.profile().dataHome() + "/vantiro/UserRecord";
    std::vector<fs::path> made;
    std::vector<double> recorded;
    for (int n = 0; n < 30; ++n) {
        SCOPED_TRACE(n);
        program.clickScreen(kRecordButton);
        fs::path file;
        ASSERT_TRUE(JourneyDisplay::waitUntil(
            [&] {
                std::error_code error;
                for (const auto& entry : fs::directory_iterator(folder, error))
                    if (std::find(made.begin(), made.end(), entry.path()) == made.end())
                        file = entry.path();
                return !file.empty();
            },
            60s))
            << program.output();
        const auto seen = std::chrono::steady_clock::now();
        made.push_back(file);
        waitFor(std::chrono::milliseconds(2500 + 100 * (n % 5)));
        program.clickScreen(kRecordButton);
        recorded.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - seen).count());
        waitFor(800ms);
    }
    program.signal(SIGTERM);
    ASSERT_EQ(program.waitForExit(60s), 0) << program.output();
    // Each is there and plays, its pictures from about its start to its
    // stop (a busy machine may bring its first picture late, and a picture
    // held up lasts longer), with its sound.
    int kept = 0;
    for (std::size_t i = 0; i < made.size(); ++i) {
        const fs::path& file = made[i];
        SCOPED_TRACE(file.string());
        ASSERT_TRUE(fs::exists(file)) << "the recording was lost";
        std::string complaints;
        ChildProcess::run("/usr/bin/ffprobe", {"-v", "error", "-show_frames", "-o", "/dev/null", file.string()},
            &complaints);
        EXPECT_EQ(complaints, "");
        const DecodedMedia media = decodeMedia(file.string());
        ASSERT_GE(media.pictures.size(), 2u);
        const double span = media.pictures.back().time - media.pictures.front().time;
        EXPECT_GE(span, recorded[i] - 1.5) << media.pictures.size() << " pictures over " << span << " s of "
                                           << recorded[i] << " s recorded";
        EXPECT_FALSE(media.sound.empty());
        kept += complaints.empty() && span >= recorded[i] - 1.5 && !media.sound.empty();
    }
    std::cout << kept << " of " << made.size() << " FLV recordings during the push kept whole\n";
}

// The microphone hears a tone while the user pushes and records, in FLV and
// in MP4; Stop on the recording and on the push, one after the other (the
// one stopped last ends the sound capture). The sound still on its way at
// each Stop goes in too: the recording's sound track and the server's
// copy's end within one sound frame of their pictures' end (the
// last picture lasts as long as the one before it); the recording's sound
// begins with its pictures.
TEST(LivePush, TheSoundOfTheRecordingAndOfThePushEndsWithTheirPictures)
{
    for (const bool flv : {true, false}) {
        SCOPED_TRACE(flv ? "FLV" : "MP4");
        // The microphone alone hears the tone, played into a sink of its
        // own (the same tone from the loop-back as well would drift in and
        // out of phase with it in the mix, and cancel).
        PulseServerProcess sound({"module-null-sink sink_name=mic_sink rate=48000",
            "module-remap-source master=mic_sink.monitor source_name=test_mic"});
        if (!sound.start())
            GTEST_SKIP() << "pulseaudio cannot start here";
        JourneyProgram program;
        const std::string tone = program.profile().root() + "/tone.raw";
        writeWholeFile(tone, toneBytes(60));
        ChildProcess player;
        ASSERT_TRUE(player.start("/usr/bin/pacat",
            {"--playback", "--raw", "--device=mic_sink", "--rate=48000", "--channels=2", "--format=s16le", tone}));
        RtmpTestServer server(program.profile().root() + "/rtmp");
        ASSERT_TRUE(server.ready());
        storeSettings(program,
            std::string("[record_format]\nformat=") + (flv ? "true" : "false")
                + "\n[PushStream]\ncodeRate=800\nresolution=12\nstreamUrl=" + server.url("desk") + "\n");
        ASSERT_TRUE(program.startAndShowScreen()) << program.output();
        ASSERT_TRUE(openCamera(program)) << program.output();
        ASSERT_TRUE(showLivePage(program));
        program.clickScreen(kStartPushButton);
        const std::string copy = server.recording("desk");
        ASSERT_TRUE(serverCopyGrows(copy))
            << program.output();
        program.clickScreen(kRecordButton);
        const std::string folder = program.profile().dataHome() + "/vantiro/UserRecord";
        fs::path file;
        ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return !(file = firstFileIn(folder)).empty(); }, 60s));
        waitFor(4s);
        const auto stopRecording = [&] {
            program.clickScreen(kRecordButton);
            return JourneyDisplay::waitUntil(
                [&] { return program.log().find("recording finished: " + file.string()) != std::string::npos; }, 60s);
        };
        const auto stopPush = [&] {
            // The recording showed Media › Record: back to the Live page,
            // whose button now stops the push.
            program.clickScreen(kLiveTab);
            if (!JourneyDisplay::waitUntil(
                    [&] { return qGray(program.display().pixel(program.onScreen(kStartPushButton))) < 200; }, 30s))
                return false;
            program.clickScreen(kStartPushButton);
            // The server ends its copy once the push said goodbye.
            return JourneyDisplay::waitUntil([&] { return !server.writing("desk"); }, 60s);
        };
        // The one stopped last stops the sound: the recording with the FLV,
        // the push with the MP4.
        if (flv) {
            ASSERT_TRUE(stopPush()) << program.output();
            waitFor(1s);
            ASSERT_TRUE(stopRecording()) << program.log();
        } else {
            ASSERT_TRUE(stopRecording()) << program.log();
            waitFor(1s);
            ASSERT_TRUE(stopPush()) << program.output();
        }

        const double frame = 1024.0 / numbered_media::kRate;
        for (const std::string& made : {file.string(), copy}) {
            SCOPED_TRACE(made);
            const DecodedMedia media = decodeMedia(made);
#ifdef VANTIRO_ADDRESS_SANITIZER
            constexpr std::size_t kFewestPictures = 10; // an instrumented encoder keeps a fraction of the pace
#else
            constexpr std::size_t kFewestPictures = 30;
#endif
            ASSERT_GE(media.pictures.size(), kFewestPictures);
            ASSERT_FALSE(media.sound.empty());
            const auto& p = media.pictures;
            const double end = p.back().time + (p.back().time - p[p.size() - 2].time);
            // Where the tone is last heard. (Not judged: the mixer leaves out
            // a source's sound that comes later than it waits, so a busy
            // machine may leave a short hole anywhere, the end too.)
            float loudest = 0;
            double lastLoud = 0;
            for (const auto& [time, value] : media.sound) {
                loudest = std::max(loudest, std::abs(value));
                if (std::abs(value) > 0.1f)
                    lastLoud = time;
            }
            std::cout << made << ": the sound ends " << media.sound.back().first - end
                      << " s after the pictures, the tone " << end - lastLoud << " s before their end\n";
            // The file waits for its last sound: when it gave up, the log says.
            const std::string log = program.log();
            const auto gaveUp = log.find("recording finished with silence for its last");
            if (made == file.string() && gaveUp != std::string::npos)
                std::cout << log.substr(gaveUp, log.find('\n', gaveUp) - gaveUp) << "\n";
            EXPECT_NEAR(media.sound.back().first, end, frame + 0.005) << "pictures end at " << end << " s";
            // (The recording's track starts with its pictures; the push's
            // starts with the first sound that reached it.)
            if (made == file.string()) {
                EXPECT_LE(media.sound.front().first, p.front().time + frame);
            }
            EXPECT_GT(loudest, 0.1f) << "the tone is heard";
        }
        program.signal(SIGTERM);
        EXPECT_EQ(program.waitForExit(60s), 0) << program.output();
    }
}
