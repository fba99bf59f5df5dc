// What a push makes of its server's replies: whatever a server on the path
// sends or withholds, the push fails with its usual event within its bound,
// and the recorder neither crashes, nor keeps memory, nor stays blocked for
// the recordings that follow.
#include "src/recorder/Record.h"
#include "tests/support/HostileRtmpServer.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/TempXdgEnv.h"

#include <gtest/gtest.h>

#include <QImage>

#include <malloc.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Script = HostileRtmpServer::Script;

namespace {

// Collects the recorder's events.
struct Events {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> seen;

    Record::EventCallback callback()
    {
        return [this](Record::record_event event, boost::any) {
            std::lock_guard<std::mutex> lock(mutex);
            seen.push_back(int(event));
            changed.notify_all();
        };
    }
    int count(int event)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return int(std::count(seen.begin(), seen.end(), event));
    }
    bool waitForCount(int event, int n, std::chrono::milliseconds limit = 30s)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, limit, [&] { return std::count(seen.begin(), seen.end(), event) >= n; });
    }
};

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

// Ends the recorder on a thread of its own; false when that did not return
// within the limit (the thread is then left to itself).
bool endsWithin(std::unique_ptr<Record> record, std::chrono::milliseconds limit)
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ended = done->get_future();
    std::thread([record = std::move(record), done]() mutable {
        record.reset();
        done->set_value();
    }).detach();
    return ended.wait_for(limit) == std::future_status::ready;
}

} // namespace

TEST(PushServerReplies, RepliesThatBreakTheRulesOrNeverComeFailThePush)
{
    ConnectBound bound(2000);
    struct Case {
        const char* what;
        Script script;
        int depth;
    };
    const Case cases[] = {
        {"a result nested 1,000,000 deep", Script::NestedReply, 1000000},
        {"a result nested 100 deep, small", Script::NestedReply, 100},
        {"16 MB announced, then the end", Script::AnnounceAndClose, 0},
        {"a result librtmp cannot decode", Script::MalformedReply, 0},
        {"a handshake dripped a byte every 10 s", Script::Drip, 0},
        {"pings and nothing else", Script::PingOnly, 0},
        {"an error that asks for credentials", Script::AskForCredentials, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostileRtmpServer server(c.script, c.depth);
        ASSERT_TRUE(server.listening());
        Record record;
        Events events;
        record.set_event_callback(events.callback());
        record.setRtmpUrl(server.url());
        QSize size(320, 240);
        record.start_rtmp_push(size, 100);
        EXPECT_TRUE(events.waitForCount(Record::rtmp_connect_failed, 1));
        EXPECT_FALSE(record.is_rtmp_pusing());
        EXPECT_EQ(events.count(Record::rtmp_connected), 0);
    }
}

TEST(PushServerReplies, BrokenRepliesOverAndOverKeepNoMemory)
{
    for (Script script : {Script::AnnounceAndClose, Script::MalformedReply}) {
        SCOPED_TRACE(int(script));
        HostileRtmpServer server(script);
        Record record;
        Events events;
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
// recorder's end does not wait for the server either.
TEST(PushServerReplies, StopOrTheEndFreesTheRecorderFromAServerThatOnlyPings)
{
    TempXdgEnv env;
    for (bool stopFirst : {true, false}) {
        SCOPED_TRACE(stopFirst ? "stop, record, end" : "end");
        HostileRtmpServer server(Script::PingOnly);
        auto record = std::make_unique<Record>();
        Events events;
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
    }
}
