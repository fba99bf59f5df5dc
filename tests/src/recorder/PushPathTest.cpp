// The push's path to its server: a server (or a network) that stops reading
// never costs the recording a picture or its sound, fails the push once
// nothing moves for a few seconds, and neither Stop push nor the recorder's
// end waits for it; one that reads only a trickle is told; a far path that
// carries the rate carries every picture; rtmps:// goes only to a server
// whose certificate the system trusts for its name, over TLS 1.2 or 1.3, and
// takes what the push said last at its stop.
#include "src/recorder/Record.h"
#include "tests/support/FarPath.h"
#include "tests/support/HostileRtmpServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/NumberedMedia.h"
#include "tests/support/RecorderEnd.h"
#include "tests/support/RecorderEvents.h"
#include "tests/support/RtmpFront.h"
#include "tests/support/RtmpTestServer.h"
#include "tests/support/TempXdgEnv.h"
#include "tests/support/TestAuthority.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

using Events = RecorderEvents;

// An environment variable set while the object lives.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value)
        : name_(name)
    {
        if (const char* old = std::getenv(name)) {
            had_ = true;
            old_ = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

// Hands numbered pictures at 30 a second and the second-marking tone in
// mixer blocks, as the pipeline and the mixer do. Grain in the upper
// quarter of every picture, new each time as a camera's sensor makes it,
// keeps the stream at its bit rate (still pictures would make hardly any).
class NumberedFeeder {
public:
    NumberedFeeder(Record& record, QSize size)
        : record_(record)
        , size_(size)
    {
    }

    // One picture and the sound of its time.
    void step()
    {
        QImage picture = numbered_media::picture(size_, number_, number_ % 30 == 0).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < picture.height() / 4; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x) {
                seed_ ^= seed_ << 13;
                seed_ ^= seed_ >> 17;
                seed_ ^= seed_ << 5;
                const std::uint32_t grey = 64 + (seed_ & 0x7F);
                row[x] = 0xFF000000u | grey << 16 | grey << 8 | grey;
            }
        }
        record_.add_video_data(picture);
        ++number_;
        pendingSamples_ += numbered_media::kRate / 30;
        while (pendingSamples_ >= 2048) {
            pendingSamples_ -= 2048;
            std::vector<std::int16_t> block = numbered_media::tone(sample_, 2048);
            sample_ += 2048;
            record_.add_audio_data(block.data(), int(block.size() * sizeof(std::int16_t)));
        }
        // The pipeline's pace, held to its schedule.
        if (number_ == 1)
            start_ = std::chrono::steady_clock::now();
        std::this_thread::sleep_until(start_ + number_ * 1000ms / 30);
    }
    void run(int pictures)
    {
        for (int i = 0; i < pictures; ++i)
            step();
    }
    // Feeds until `done` or the bound; false after the bound.
    template <typename Done>
    bool runUntil(Done done, std::chrono::seconds bound = 60s)
    {
        const auto end = std::chrono::steady_clock::now() + bound;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            step();
        }
        return true;
    }
    int handed() const { return number_; }
    int soundSeconds() const { return int(sample_ / numbered_media::kRate); }

private:
    Record& record_;
    QSize size_;
    int number_ = 0;
    int pendingSamples_ = 0;
    std::int64_t sample_ = 0;
    std::uint32_t seed_ = 2463534242u;
    std::chrono::steady_clock::time_point start_ {};
};


} // namespace

// A recording beside a push whose server stops reading: the recording gets
// every picture and its sound all along; the push fails once nothing moved
// for the stall bound (shortened here), saying the server stalled, and its
// connection is cut.
TEST(PushPath, ARecordingBesideAPushToAServerThatStopsReadingKeepsEveryPictureAndItsSound)
{
    TempXdgEnv env;
    ScopedEnv stall("VANTIRO_PUSH_STALL_MS", "1500");
    RtmpTestServer server(env.root() + "/nginx");
    ASSERT_TRUE(server.ready());
    RtmpFront::Options options;
    options.backendPort = server.port();
    options.smallReceiveBuffer = true;
    RtmpFront front(options);
    ASSERT_TRUE(front.listening());

    LogCapture log;
    Events events;
    Record record;
    record.set_event_callback(events.callback());
    record.setRtmpUrl(front.url("stalled"));
    const QSize size(1280, 720);
    QSize pushSize = size;
    ASSERT_TRUE(record.start_rtmp_push(pushSize, 800));
    ASSERT_TRUE(events.waitFor(Record::rtmp_connected));

    const std::string file = env.root() + "/beside-a-stalled-push.flv";
    record.set_record_file_path(file);
    QSize recordSize = size;
    record.start_record(recordSize);
    NumberedFeeder feeder(record, size);
    feeder.run(30);
    front.stopReading();
    ASSERT_TRUE(feeder.runUntil([&] { return events.count(Record::rtmp_send_failed) > 0; }));
    EXPECT_EQ(events.lastPayload(), Record::kServerStalled);
    EXPECT_TRUE(log.contains("push stopped: the server took nothing for 1500 ms"));
    // The push's connection is cut, though the server reads nothing.
    EXPECT_TRUE(front.waitForClose(0, 10s));
    record.stop_rtmp_push();
    feeder.run(30);
    record.stop_record();
    const int handed = feeder.handed();
    // The file is finished once its last sound came.
    ASSERT_TRUE(events.waitFor(101, 120s));

    const DecodedMedia decoded = decodeMedia(file);
    ASSERT_FALSE(decoded.pictures.empty()) << file;
    std::set<int> numbers;
    for (const DecodedMedia::Picture& p : decoded.pictures)
        numbers.insert(p.number);
    // Pictures only a machine too busy to encode them drops (it says so).
    if (!log.contains("recorder falls behind")) {
        for (int n = 0; n < handed; ++n)
            EXPECT_TRUE(numbers.count(n)) << "picture " << n << " of " << handed << " is missing";
    }
    // The recording went on all along: up to its last pictures.
    EXPECT_GE(*numbers.rbegin(), handed - 31);
    const double pictures = decoded.pictures.back().time - decoded.pictures.front().time;
    EXPECT_GT(pictures, (handed - 1) / 30.0 - 1.0);
    EXPECT_GT(decoded.soundSeconds(), pictures - 0.5);
    // The sound marks each of its seconds: every second handed is there.
    EXPECT_GE(int(decoded.beepOnsets().size()), feeder.soundSeconds() - 1);
}

// Stop push while the server reads nothing ends the push at once (its
// connection is cut: the server sees the reset), and so does the recorder's
// end (the program's quit) during such a push.
TEST(PushPath, StopPushAndTheEndAreAtOnceWhileTheServerReadsNothing)
{
    TempXdgEnv env;
    RtmpTestServer server(env.root() + "/nginx");
    ASSERT_TRUE(server.ready());
    for (bool stopPush : {true, false}) {
        SCOPED_TRACE(stopPush ? "Stop push" : "the end");
        RtmpFront::Options options;
        options.backendPort = server.port();
        options.smallReceiveBuffer = true;
        RtmpFront front(options);
        ASSERT_TRUE(front.listening());
        LogCapture log;
        Events events;
        auto record = std::make_unique<Record>();
        record->set_event_callback(events.callback());
        record->setRtmpUrl(front.url(stopPush ? "stop" : "end"));
        const QSize size(1280, 720);
        QSize pushSize = size;
        ASSERT_TRUE(record->start_rtmp_push(pushSize, 800));
        ASSERT_TRUE(events.waitFor(Record::rtmp_connected));
        NumberedFeeder feeder(*record, size);
        feeder.run(15);
        front.stopReading();
        // The push's frames wait for the server: its send is blocked.
        ASSERT_TRUE(feeder.runUntil([&] {
            return log.contains("push falls behind") || events.count(Record::rtmp_send_failed) > 0;
        }));
        if (events.count(Record::rtmp_send_failed) > 0) {
#ifdef VANTIRO_INSTRUMENTED
            // The instrumented encoder can fall so far behind that its
            // pictures lag less than the bound in the stall's five seconds:
            // the push ends stalled, its connection cut, and the end that
            // follows is judged.
            EXPECT_EQ(events.lastPayload(), Record::kServerStalled);
            EXPECT_TRUE(front.waitForClose(0, 1s));
            EXPECT_TRUE(endsWithin(std::move(record), 2s));
            continue;
#else
            FAIL() << "the push failed before its pictures waited: " << events.lastPayload();
#endif
        }
        if (stopPush) {
            record->stop_rtmp_push();
            EXPECT_TRUE(front.waitForClose(0, 1s));
            EXPECT_TRUE(endsWithin(std::move(record), 2s));
        } else {
            EXPECT_TRUE(endsWithin(std::move(record), 2s));
            EXPECT_TRUE(front.waitForClose(0, 1s));
        }
        // Either way the user ended it: no failure is told.
        EXPECT_EQ(events.count(Record::rtmp_send_failed), 0);
    }
}

// A server that reads 2 KB a second, at 2500 kb/s: the push gets almost
// none of its pictures through, though the server acknowledges a trickle
// all along (the stall bound never acts). The program is told once, and the
// log says so; the push goes on. The share is judged over 20 s of the push's
// own time: told within 40 s leaves a busy machine's encoder and sender
// their lag behind the pictures handed.
TEST(PushPath, AServerThatReadsATrickleIsToldOnceAndThePushGoesOn)
{
    TempXdgEnv env;
    RtmpTestServer server(env.root() + "/nginx");
    ASSERT_TRUE(server.ready());
    RtmpFront::Options options;
    options.backendPort = server.port();
    options.smallReceiveBuffer = true;
    options.readBytesPerSecond = 2048;
    RtmpFront front(options);
    ASSERT_TRUE(front.listening());

    LogCapture log;
    Events events;
    Record record;
    record.set_event_callback(events.callback());
    record.setRtmpUrl(front.url("trickle"));
    const QSize size(1280, 720);
    QSize pushSize = size;
    ASSERT_TRUE(record.start_rtmp_push(pushSize, 2500));
    ASSERT_TRUE(events.waitFor(Record::rtmp_connected, 60s));
    NumberedFeeder feeder(record, size);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(feeder.runUntil([&] { return events.count(Record::rtmp_send_starved) > 0; }, 40s))
        << "not told within 40 s";
    std::cout << "told after " << std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count()
              << " s of pushing\n";
    EXPECT_TRUE(log.contains("push loses a large share of its pictures"));
    // Almost all of them.
    EXPECT_GE(events.lastPayload(), 75);
    // It goes on, and is not told again while nothing changes.
    feeder.run(90);
    EXPECT_TRUE(record.is_rtmp_pusing());
    EXPECT_EQ(events.count(Record::rtmp_send_starved), 1);
    EXPECT_EQ(events.count(Record::rtmp_send_failed), 0);
    record.stop_rtmp_push();
}

// A far path: a round trip of 300 ms, carrying far more than the rate. A
// push of 1280 x 720 grainy pictures at 8000 kb/s (one picture of 33 KB
// every 33 ms: a round trip's worth is 300 KB) keeps every picture for its
// 20 s: none is dropped on the way, the user is told of no trouble, and the
// server's copy holds them all.
TEST(PushPath, APushAt8000KbpsOverA300MsRoundTripKeepsEveryPicture)
{
    FarPath path(150ms);
    if (!path.ready())
        GTEST_SKIP() << "no far path of the test's own: " << path.whyNot();
    TempXdgEnv env;
    std::unique_ptr<RtmpTestServer> server;
    {
        const FarPath::Inside far = path.enterFar();
        server = std::make_unique<RtmpTestServer>(env.root() + "/nginx", FarPath::kFarAddress);
        ASSERT_TRUE(server->ready());
    }
    LogCapture log;
    Events events;
    std::unique_ptr<Record> record;
    {
        // The recorder's threads, and so its connections, are on the near side.
        const FarPath::Inside near = path.enterNear();
        record = std::make_unique<Record>();
    }
    record->set_event_callback(events.callback());
    record->setRtmpUrl(server->url("far"));
    const QSize size(1280, 720);
    QSize pushSize = size;
    ASSERT_TRUE(record->start_rtmp_push(pushSize, 8000));
    ASSERT_TRUE(events.waitFor(Record::rtmp_connected, 60s));
    NumberedFeeder feeder(*record, size);
    feeder.run(600);
    const int handed = feeder.handed();
    record->stop_rtmp_push();
    for (int i = 0; i < 1500 && server->writing("far"); ++i)
        std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(endsWithin(std::move(record), 10s));

    const DecodedMedia copy = decodeMedia(server->recording("far"));
    ASSERT_GE(copy.pictures.size(), 2u);
    std::set<int> numbers;
    for (const DecodedMedia::Picture& p : copy.pictures)
        if (p.number >= 0)
            numbers.insert(p.number);
    ASSERT_FALSE(numbers.empty());
    const double seconds = copy.pictures.back().time - copy.pictures.front().time;
    std::error_code error;
    const auto bytes = std::filesystem::file_size(server->recording("far"), error);
    std::cout << copy.pictures.size() << " pictures of " << handed << " in the server's copy over " << seconds
              << " s, " << (seconds > 0 ? double(bytes) * 8 / 1000 / seconds : 0) << " kb/s\n";
    EXPECT_FALSE(log.contains("push falls behind")) << "pictures were dropped on the way";
    EXPECT_EQ(events.count(Record::rtmp_send_starved), 0);
    EXPECT_EQ(events.count(Record::rtmp_send_failed), 0);
    // Every picture from the first to the last the copy holds (but those a
    // machine too busy to encode them drops, which it says), up to the
    // stop's last moments.
    if (!log.contains("recorder falls behind")) {
        for (int n = *numbers.begin(); n <= *numbers.rbegin(); ++n)
            EXPECT_TRUE(numbers.count(n)) << "picture " << n << " is missing";
    }
    EXPECT_LE(*numbers.begin(), 1);
    EXPECT_GE(*numbers.rbegin(), handed - 60);
}

// rtmps:// to a local TLS server: a certificate for another name, or one no
// trusted authority issued, is refused before a byte of RTMP (the stream
// key among them) goes out, with the push's own reason; a server the trust
// store vouches for takes the push over TLS 1.2 and over TLS 1.3, and its
// goodbye at the stop (the unpublish and deleteStream) reaches the server.
TEST(SecurePush, AnUntrustedServerIsRefusedBeforeTheKeyAndATrustedOneTakesThePush)
{
    TempXdgEnv env;
    TestAuthority authority(env.root() + "/authority");
    ASSERT_TRUE(authority.ready());
    // The trust store OpenSSL reads holds the test's authority alone.
    ScopedEnv trust("SSL_CERT_FILE", authority.ca());
    ScopedEnv noDir("SSL_CERT_DIR", env.root() + "/no-certificates");
    const TestAuthority::Issued trusted = authority.issue("localhost", "localhost", true);
    const TestAuthority::Issued otherName = authority.issue("other", "other.example", false);
    const TestAuthority::Issued untrusted = authority.selfSigned("self", "localhost");
    ASSERT_FALSE(trusted.certificate.empty());
    ASSERT_FALSE(otherName.certificate.empty());
    ASSERT_FALSE(untrusted.certificate.empty());

    RtmpTestServer server(env.root() + "/nginx");
    ASSERT_TRUE(server.ready());

    const struct {
        const char* what;
        TestAuthority::Issued certificate;
        std::string host;
    } refused[] = {
        {"a certificate for another name", otherName, "127.0.0.1"},
        {"a certificate for another name, by name", otherName, "localhost"},
        {"a certificate no trusted authority issued", untrusted, "localhost"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        RtmpFront::Options options;
        options.backendPort = server.port();
        options.certificate = c.certificate.certificate;
        options.key = c.certificate.key;
        RtmpFront front(options);
        ASSERT_TRUE(front.listening());
        Events events;
        Record record;
        record.set_event_callback(events.callback());
        record.setRtmpUrl(front.url("secret-key", c.host));
        QSize size(320, 240);
        record.start_rtmp_push(size, 100);
        ASSERT_TRUE(events.waitFor(Record::rtmp_connect_failed));
        EXPECT_EQ(events.lastPayload(), Record::kNotTrusted);
        EXPECT_EQ(events.count(Record::rtmp_connected), 0);
        EXPECT_TRUE(log.contains("push refused: the server's certificate is not trusted for " + c.host));
        // Not a byte after the handshake: no connect, no stream key.
        EXPECT_TRUE(front.waitForClose(0, 10s));
        EXPECT_EQ(front.received(0), 0u);
    }

    for (const std::string version : {"TLSv1.2", "TLSv1.3"}) {
        for (const std::string host : {"localhost", "127.0.0.1"}) {
            SCOPED_TRACE(version + " to " + host);
            LogCapture log;
            RtmpFront::Options options;
            options.backendPort = server.port();
            options.certificate = trusted.certificate;
            options.key = trusted.key;
            options.version = version;
            options.keepReceived = true;
            RtmpFront front(options);
            ASSERT_TRUE(front.listening());
            const std::string stream = "secure-" + version + "-" + host;
            Events events;
            Record record;
            record.set_event_callback(events.callback());
            record.setRtmpUrl(front.url(stream, host));
            const QSize size(640, 360);
            QSize pushSize = size;
            record.start_rtmp_push(pushSize, 400);
            ASSERT_TRUE(events.waitFor(Record::rtmp_connected)) << events.lastPayload();
            EXPECT_TRUE(log.contains("push connection to " + host + " over " + version));
            // What the server is to see has gone through the TLS before the
            // user stops (a stop drops what still waits).
            NumberedFeeder feeder(record, size);
            ASSERT_TRUE(feeder.runUntil([&] { return feeder.handed() >= 45 && front.received(0) >= 96 * 1024; }));
            record.stop_rtmp_push();
            EXPECT_TRUE(front.waitForClose(0, 10s));
            // The push's goodbye came through the TLS before its end.
            const std::string said = front.receivedBytes(0);
            EXPECT_NE(said.find("FCUnpublish"), std::string::npos) << "no unpublish reached the server";
            EXPECT_NE(said.find("deleteStream"), std::string::npos) << "no deleteStream reached the server";
            for (int i = 0; i < 1500 && server.writing(stream); ++i)
                std::this_thread::sleep_for(20ms);
            const DecodedMedia copy = decodeMedia(server.recording(stream));
            EXPECT_GT(copy.pictures.size(), 10u);
            EXPECT_GT(copy.soundSeconds(), 0.5);
            EXPECT_EQ(events.count(Record::rtmp_send_failed), 0);
        }
    }
}
