// What a push makes of its server's replies: whatever a server on the path
// sends or withholds, the push fails with its usual event within its bound,
// and the recorder neither crashes, nor keeps memory, nor stays blocked for
// the recordings that follow.
#include "src/recorder/Record.h"
#include "tests/support/HostileRtmpServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/NumberedMedia.h"
#include "tests/support/QueueingListener.h"
#include "tests/support/RecorderEnd.h"
#include "tests/support/RecorderEvents.h"
#include "tests/support/SilentNameServer.h"
#include "tests/support/TempXdgEnv.h"

#include <gtest/gtest.h>

#include <QImage>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Script = HostileRtmpServer::Script;

namespace {

using Events = RecorderEvents;

// Shortens the push's connect bound (15 s) while it lives.
class ConnectBound {
public:
    explicit ConnectBound(int ms) { setenv("VANTIRO_PUSH_CONNECT_MS", std::to_string(ms).c_str(), 1); }
    ~ConnectBound() { unsetenv("VANTIRO_PUSH_CONNECT_MS"); }
};

// Heap the process holds, small blocks and mapped large ones alike.
std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}


} // namespace

TEST(PushServerReplies, RepliesThatBreakTheRulesOrNeverComeFailThePush)
{
    ConnectBound bound(2000);
    struct Case {
        const char* what;
        Script script;
        int depth;
        // What the log says of it; none where the server's end of the
        // connection may come before its reply is read.
        const char* logged;
    };
    const char* const kBreaks = "it breaks the protocol";
    const char* const kSilent = "did not take the stream within";
    const Case cases[] = {
        {"a result nested 1,000,000 deep", Script::NestedReply, 1000000, kBreaks},
        {"a result nested 100 deep, small", Script::NestedReply, 100, kBreaks},
        {"16 MB announced, then the end", Script::AnnounceAndClose, 0, nullptr},
        {"a result librtmp cannot decode", Script::MalformedReply, 0, nullptr},
        {"a handshake dripped a byte every 10 s", Script::Drip, 0, kSilent},
        {"pings and nothing else", Script::PingOnly, 0, kSilent},
        {"an error that asks for credentials", Script::AskForCredentials, 0,
            "push refused: the server asks for a login (user name and password)"},
        // librtmp would find no description in these and read a null pointer.
        {"an error to connect whose details are an ECMA array", Script::ErrorDetailsAsEcmaArray, 0, kBreaks},
        {"an error to connect whose description is an XML document", Script::ErrorDescriptionAsXml, 0, kBreaks},
        {"a plain error to connect", Script::RejectConnect, 0, "push server refused the connection"},
        // librtmp's answers to the result fail as it writes them.
        {"a result to connect and a reset at once", Script::ResultThenReset, 0, nullptr},
    };
    // librtmp's own complaints go to the log, never to the terminal.
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        HostileRtmpServer server(c.script, c.depth);
        ASSERT_TRUE(server.listening());
        Events events;
        Record record;
        record.set_event_callback(events.callback());
        record.setRtmpUrl(server.url());
        QSize size(320, 240);
        record.start_rtmp_push(size, 100);
        EXPECT_TRUE(events.waitForCount(Record::rtmp_connect_failed, 1));
        EXPECT_FALSE(record.is_rtmp_pusing());
        EXPECT_EQ(events.count(Record::rtmp_connected), 0);
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged));
            // A login asked for is no broken rule.
            EXPECT_EQ(log.contains(kBreaks), c.logged == kBreaks);
        }
        // The failure says whether the server asked for a login.
        EXPECT_EQ(events.lastPayload(), c.script == Script::AskForCredentials ? Record::kLoginAsked : 0);
    }
    const std::string terminal = testing::internal::GetCapturedStderr();
    EXPECT_EQ(terminal.find("RTMP"), std::string::npos) << terminal;
}

TEST(PushServerReplies, BrokenRepliesOverAndOverKeepNoMemory)
{
    for (Script script : {Script::AnnounceAndClose, Script::MalformedReply}) {
        SCOPED_TRACE(int(script));
        HostileRtmpServer server(script);
        Events events;
        Record record;
        record.set_event_callback(events.callback());
        record.setRtmpUrl(server.url());
        int failures = 0;
        const auto attempt = [&] {
            QSize size(320, 240);
            record.start_rtmp_push(size, 100);
            return events.waitForCount(Record::rtmp_connect_failed, ++failures);
        };
        // The first push sets up what librtmp keeps for the process.
        ASSERT_TRUE(attempt());
        const std::size_t before = heapInUse();
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE(attempt()) << i;
        // One announced message kept would be 16 MB, one broken result about
        // 3 MB; a hundred of either, far more.
        EXPECT_LT(heapInUse(), before + 16 * 1024 * 1024);
    }
}

// A server that answers the handshake and then only pings: Stop push ends the
// connect at once, so a recording started next gets its pictures, and the
// recorder's end does not wait for the server either. Either way the user
// took the push back: it did not fail.
TEST(PushServerReplies, StopOrTheEndFreesTheRecorderFromAServerThatOnlyPings)
{
    TempXdgEnv env;
    for (bool stopFirst : {true, false}) {
        SCOPED_TRACE(stopFirst ? "stop, record, end" : "end");
        LogCapture log;
        HostileRtmpServer server(Script::PingOnly);
        Events events;
        auto record = std::make_unique<Record>();
        record->set_event_callback(events.callback());
        record->setRtmpUrl(server.url());
        QSize size(320, 240);
        record->start_rtmp_push(size, 100);
        ASSERT_TRUE(server.waitForCommand(0, 30s));
        if (stopFirst) {
            record->stop_rtmp_push();
            const std::string file = env.root() + "/after-stop.flv";
            record->set_record_file_path(file);
            record->start_record(size);
            for (int i = 0; i < 30; ++i) {
                QImage frame(size, QImage::Format_ARGB32);
                frame.fill(QColor::fromHsv((i * 7) % 360, 200, 200));
                record->add_video_data(frame);
                std::this_thread::sleep_for(40ms); // the pipeline's pace
            }
            record->stop_record();
            EXPECT_GT(probeMedia(file).seconds, 0.5);
        }
        // Well within the connect bound of 15 s.
        EXPECT_TRUE(endsWithin(std::move(record), 10s));
        EXPECT_EQ(events.count(Record::rtmp_connected), 0);
        EXPECT_EQ(events.count(Record::rtmp_connect_failed), 0);
        EXPECT_TRUE(log.contains("push connect stopped"));
        EXPECT_FALSE(log.contains("rtmp connect failed"));
    }
}

// A recording started while a push still waits for its server: the connect
// holds up none of its pictures, and the program's quit in that moment (the
// recording stops, the recorder goes) finishes the file whole at once.
TEST(PushServerReplies, ARecordingWhileAPushConnectsKeepsItsPicturesAndTheQuitIsPrompt)
{
    TempXdgEnv env;
    HostileRtmpServer server(Script::PingOnly);
    Events events;
    auto record = std::make_unique<Record>();
    record->set_event_callback(events.callback());
    record->setRtmpUrl(server.url());
    QSize size(1280, 720);
    record->start_rtmp_push(size, 800);
    ASSERT_TRUE(server.waitForCommand(0, 30s));

    const std::string file = env.root() + "/while-connecting.flv";
    record->set_record_file_path(file);
    record->start_record(size);
    constexpr int kPictures = 90; // three seconds
    for (int i = 0; i < kPictures; ++i) {
        QImage picture = numbered_media::picture(size, i, false).convertToFormat(QImage::Format_ARGB32);
        record->add_video_data(picture);
        std::this_thread::sleep_for(33ms); // the pipeline's pace
    }
    ASSERT_TRUE(endsWithin(std::move(record), 5s));
    EXPECT_EQ(events.count(Record::rtmp_connected), 0);
    EXPECT_EQ(events.count(Record::rtmp_connect_failed), 0);

    // Every picture reached the file but those a busy machine dropped, up
    // to the last ones (the recorder keeps a second of them waiting).
    const DecodedMedia decoded = decodeMedia(file);
    ASSERT_FALSE(decoded.pictures.empty()) << file;
    std::vector<int> numbers;
    for (const DecodedMedia::Picture& p : decoded.pictures)
        numbers.push_back(p.number);
    EXPECT_LE(numbers.front(), 1);
    EXPECT_GE(*std::max_element(numbers.begin(), numbers.end()), kPictures - 31);
    EXPECT_GE(decoded.pictures.back().time - decoded.pictures.front().time, 2.0);
}

// A failure the push can name is told at once, with its reason, not after
// the connect's bound of 15 s: a stream key the server refuses (an error
// status in answer to the publish), an address longer than the push takes.
// Neither puts the stream key into the log.
TEST(PushServerReplies, AStreamKeyRefusedOrAnAddressTooLongFailsAtOnceSayingWhy)
{
    HostileRtmpServer server(Script::RefuseStreamName);
    ASSERT_TRUE(server.listening());
    const std::string longKey = "secret-" + std::string(Record::kMaxAddressLength, 'k');
    const struct {
        const char* what;
        std::string url;
        int payload;
        const char* logged;
    } cases[] = {
        {"NetStream.Publish.BadName", server.url("secret-key"), Record::kStreamRefused,
            "push server refused the stream (NetStream.Publish.BadName)"},
        {"an address of 290 bytes", server.url(longKey), Record::kAddressTooLong,
            "longer than the 255 taken"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        Events events;
        Record record;
        record.set_event_callback(events.callback());
        record.setRtmpUrl(c.url);
        QSize size(320, 240);
        const auto started = std::chrono::steady_clock::now();
        record.start_rtmp_push(size, 100);
        ASSERT_TRUE(events.waitFor(Record::rtmp_connect_failed, 3s));
        EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
        EXPECT_EQ(events.lastPayload(), c.payload);
        EXPECT_EQ(events.count(Record::rtmp_connected), 0);
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_FALSE(log.contains("secret")) << "the stream key is in the log";
    }
}

// The server's name is looked up at a name server that never answers (the
// system's resolver would wait half a minute). Stop push ends the push at
// once: a push to a server that answers, started right after it, reaches
// its server at once, and the recorder's end after a Stop is prompt. A push
// left alone fails at the connect's bound of 15 s, saying why.
TEST(PushServerReplies, ANameServerThatNeverAnswersHoldsUpNeitherStopNorTheNextPushNorTheEnd)
{
    std::string why;
    const bool ran = SilentNameServer::run(
        [](SilentNameServer& names) {
            const std::string unanswered = "rtmp://push.vantiro.test/live/key";
            HostileRtmpServer server(Script::PingOnly);
            ASSERT_TRUE(server.listening());
            {
                SCOPED_TRACE("Stop, a push to a server that answers, the end");
                LogCapture log;
                Events events;
                auto record = std::make_unique<Record>();
                record->set_event_callback(events.callback());
                record->setRtmpUrl(unanswered);
                QSize size(320, 240);
                record->start_rtmp_push(size, 100);
                ASSERT_TRUE(names.waitForQuery(10s));
                record->stop_rtmp_push();
                record->setRtmpUrl(server.url());
                const auto restarted = std::chrono::steady_clock::now();
                record->start_rtmp_push(size, 100);
                EXPECT_TRUE(server.waitForCommand(0, 3s)) << "the next push waited behind the look-up";
                std::cout << "the push after the Stop reached its server after "
                          << std::chrono::duration<double>(std::chrono::steady_clock::now() - restarted).count()
                          << " s\n";
                record->stop_rtmp_push();
                const auto ending = std::chrono::steady_clock::now();
                EXPECT_TRUE(endsWithin(std::move(record), 2s));
                std::cout << "the end after the Stop took "
                          << std::chrono::duration<double>(std::chrono::steady_clock::now() - ending).count() << " s\n";
                // The user took both back: neither failed.
                EXPECT_EQ(events.count(Record::rtmp_connect_failed), 0);
            }
            {
                SCOPED_TRACE("left alone");
                LogCapture log;
                Events events;
                Record record;
                record.set_event_callback(events.callback());
                record.setRtmpUrl(unanswered);
                QSize size(320, 240);
                const auto started = std::chrono::steady_clock::now();
                record.start_rtmp_push(size, 100);
                ASSERT_TRUE(events.waitFor(Record::rtmp_connect_failed, 25s));
                const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
                std::cout << "the push failed after " << took << " s\n";
                EXPECT_GE(took, 14.0);
                EXPECT_LT(took, 16.5);
                EXPECT_TRUE(log.contains("push server's name was not looked up in time"));
            }
        },
        &why);
    if (!ran)
        GTEST_SKIP() << "no name server of the test's own: " << why;
}

// An address with a login in front of its host, as some services hand it
// out: librtmp knows no such part, so it would take the user name for the
// host (a listener there got the stream key, the password in the connect's
// tcUrl) and send a user name that is a name to the name server. So would a
// login with a blank, tab or line end before its '@' or ':'. The push
// refuses it at once and says why; nothing reaches the listener where the
// user name leads nor the host after the '@', no name is looked up, and
// neither the password nor the user name is in the log.
TEST(PushServerReplies, AnAddressWithALoginReachesNoOneAndIsRefusedAtOnceSayingWhy)
{
    const auto refuse = [](SilentNameServer* names) {
        QueueingListener decoy("127.0.0.2");
        ASSERT_NE(decoy.port(), 0);
        HostileRtmpServer named(Script::PingOnly);
        ASSERT_TRUE(named.listening());
        const std::string decoyPort = std::to_string(decoy.port());
        const std::string namedAt = "@127.0.0.1:" + std::to_string(named.port()) + "/live/key";
        const char* const kBlank = "push address refused: it holds a blank or a control character in front of its path";
        const struct {
            const char* what;
            std::string url;
            int reason = Record::kAddressHasLogin;
            const char* logged = "push address refused: it carries a login";
        } cases[] = {
            {"a password whose digits are the decoy's port", "rtmp://127.0.0.2:" + decoyPort + "secretpw" + namedAt},
            {"a password of letters", "rtmp://127.0.0.2:secretpw" + namedAt},
            {"rtmps://", "rtmps://127.0.0.2:" + decoyPort + "secretpw" + namedAt},
            {"a user name alone", "rtmp://127.0.0.2" + namedAt},
            {"a user name that is a name", "rtmp://pusher.vantiro.test:secretpw" + namedAt},
            {"a password with a '?'", "rtmp://127.0.0.2:" + decoyPort + "?secretpw" + namedAt},
            {"librtmp's options after it", "rtmp://127.0.0.2:" + decoyPort + "secretpw" + namedAt + " live=1"},
            // librtmp reads a port's first digits and drops the rest: an
            // '@' written as %40 would lead to the host in front of it.
            {"an encoded '@' after the port",
                "rtmp://127.0.0.2:" + decoyPort + "%40127.0.0.1:" + std::to_string(named.port()) + "/live/key", 0,
                "push address refused: its port is not a number"},
            // librtmp reads the address up to the first space, and across a
            // tab or a line end: the decoy would be its server.
            {"a blank before the '@'", "rtmp://127.0.0.2:" + decoyPort + " " + namedAt, Record::kAddressHasBlank,
                kBlank},
            {"a blank before the password", "rtmp://127.0.0.2:" + decoyPort + " :secretpw" + namedAt,
                Record::kAddressHasBlank, kBlank},
            {"a tab before the '@'", "rtmp://127.0.0.2:" + decoyPort + "\t" + namedAt, Record::kAddressHasBlank,
                kBlank},
            {"a line end before the password", "rtmp://127.0.0.2:" + decoyPort + "\n:secretpw" + namedAt,
                Record::kAddressHasBlank, kBlank},
            {"a control character before the '@'", "rtmp://127.0.0.2:" + decoyPort + "\x1f" + namedAt,
                Record::kAddressHasBlank, kBlank},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            LogCapture log;
            Events events;
            Record record;
            record.set_event_callback(events.callback());
            record.setRtmpUrl(c.url);
            QSize size(320, 240);
            const auto started = std::chrono::steady_clock::now();
            record.start_rtmp_push(size, 100);
            // Within the connect's bound, so that what a push that was not
            // refused would do is seen as well.
            ASSERT_TRUE(events.waitFor(Record::rtmp_connect_failed, 30s));
            EXPECT_LT(std::chrono::steady_clock::now() - started, 3s) << "not at once";
            EXPECT_EQ(events.lastPayload(), c.reason);
            EXPECT_EQ(events.count(Record::rtmp_connected), 0);
            EXPECT_FALSE(decoy.reached());
            EXPECT_EQ(named.connections(), 0);
            if (names) {
                EXPECT_FALSE(names->waitForQuery(0ms)) << "a name was looked up";
            }
            EXPECT_TRUE(log.contains(c.logged));
            EXPECT_FALSE(log.contains("secretpw")) << "the password is in the log";
            EXPECT_FALSE(log.contains("127.0.0.2")) << "the user name is in the log";
            EXPECT_FALSE(log.contains("pusher.vantiro.test")) << "the user name is in the log";
        }
    };
    std::string why;
    if (!SilentNameServer::run([&](SilentNameServer& names) { refuse(&names); }, &why)) {
        std::cout << "no name server of the test's own (" << why << "): no look-up is judged\n";
        refuse(nullptr);
    }
}
