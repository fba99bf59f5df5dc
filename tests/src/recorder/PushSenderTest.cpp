// The push's send path without a network: a connection whose sends wait at
// a gate stands for a server that has stopped reading.
#include "src/recorder/CComBuf.h"
#include "src/recorder/PushSender.h"
#include "src/recorder/RtmpPublisherImpl.h"
#include "src/recorder/audio_frame.h"
#include "src/recorder/video_frame.h"
#include "tests/support/HeldThreads.h"
#include "tests/support/StarvedThread.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace std::chrono_literals;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Records what goes out; every send waits while the gate is shut.
class GatedPublisher : public rtmp_publisher::impl {
public:
    struct Message {
        int type;
        std::uint8_t first; // the tag's first byte: 0x17 key picture, 0x27 other picture, 0xAF sound
        std::int64_t timestamp;
    };

    int send_packet(std::uint8_t* body, int size, int type, std::int64_t timestamp, bool) override
    {
        if (const std::function<void()> during = std::exchange(duringNextSend, {}))
            during();
        std::unique_lock<std::mutex> guard(lock);
        ++waiting;
        changed.notify_all();
        changed.wait(guard, [&] { return open; });
        --waiting;
        sent.push_back({type, size > 0 ? body[0] : std::uint8_t(0), timestamp});
        changed.notify_all();
        return 1;
    }
    void setOpen(bool value)
    {
        std::lock_guard<std::mutex> guard(lock);
        open = value;
        changed.notify_all();
    }
    bool waitUntil(const std::function<bool()>& done)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, 30s, done);
    }

    std::mutex lock;
    std::condition_variable changed;
    bool open = true;
    int waiting = 0;
    std::vector<Message> sent;
    // Runs on the sender's thread inside the next send (set before it).
    std::function<void()> duringNextSend;
};

const Bytes kKeyPicture {0, 0, 0, 1, 0x67, 0x4D, 0x40, 0x1E, 0, 0, 0, 1, 0x68, 0xEE, 0, 0, 1, 0x65, 0x88, 0x80};
const Bytes kPicture {0, 0, 0, 1, 0x41, 0x9A, 0x02};

boost::shared_ptr<video_frame> picture(bool key)
{
    auto frame = boost::make_shared<video_frame>();
    const Bytes& bytes = key ? kKeyPicture : kPicture;
    frame->setData(bytes.data(), int(bytes.size()));
    frame->setFrameFlag(key ? 1 : 0);
    frame->setWidth(640);
    frame->setHeight(480);
    return frame;
}

// The push times of the sound that went out, each once.
std::vector<std::int64_t> soundsSent(const GatedPublisher& impl)
{
    std::vector<std::int64_t> sounds;
    for (const GatedPublisher::Message& m : impl.sent)
        if (m.type == 8 && m.first == 0xAF)
            sounds.push_back(m.timestamp);
    sounds.erase(std::unique(sounds.begin(), sounds.end()), sounds.end());
    return sounds;
}

boost::shared_ptr<audio_frame> sound(std::int64_t timestamp)
{
    auto buffer = boost::make_shared<CComBuf>(3);
    buffer->Write("\x21\x10\x05", 3, 0);
    return boost::make_shared<audio_frame>(0, timestamp, buffer);
}

} // namespace

// While the server takes nothing, the frames wait up to kMaxPictureLagMs of
// pictures; the pictures after that are dropped whole up to the next key
// frame that fits (never a picture after a gap), the sound waits longer,
// and once the server reads again everything kept goes out in order.
TEST(PushSender, BehindItDropsWholePicturesUpToTheNextKeyFrame)
{
    auto impl = boost::make_shared<GatedPublisher>();
    auto publisher = boost::make_shared<rtmp_publisher>(impl);
    int failures = 0;
    PushSender sender(publisher, [&](PushSender::Failure) { ++failures; });

    constexpr std::int64_t kLag = PushSender::kMaxPictureLagMs;
    // The last picture that still fits (a key frame; the lag is measured
    // from the oldest picture waiting, the one at 33: the one at 0 is under
    // way), the last moment handed while stalled, and the moments after the
    // server reads again.
    const std::int64_t fitting = (kLag + 33) / 33 * 33;
    const std::int64_t last = (kLag + 500) / 33 * 33;
    const std::int64_t after = last + 100;
    impl->setOpen(false);
    sender.sendVideo(picture(true), 0);
    // The first picture's first message waits at the gate: the server stalls.
    ASSERT_TRUE(impl->waitUntil([&] { return impl->waiting == 1; }));
    for (std::int64_t t = 33; t <= last; t += 33) {
        sender.sendVideo(picture(t == fitting), t);
        sender.sendAudio(sound(t), t);
    }
    sender.sendVideo(picture(true), after); // more than the bound behind: dropped too
    EXPECT_GT(sender.picturesDropped(), 0);
    impl->setOpen(true);
    // Everything kept has gone: the last of it was the sound of the last moment.
    ASSERT_TRUE(impl->waitUntil([&] {
        return !impl->sent.empty() && impl->sent.back().type == 8 && impl->sent.back().timestamp == last;
    }));
    // Caught up: a picture before a key frame is still dropped, the key
    // frame and what follows go.
    sender.sendVideo(picture(false), after + 33);
    sender.sendVideo(picture(true), after + 66);
    sender.sendVideo(picture(false), after + 100);
    sender.sendAudio(sound(after + 100), after + 100);
    ASSERT_TRUE(impl->waitUntil([&] {
        return !impl->sent.empty() && impl->sent.back().type == 8 && impl->sent.back().timestamp == after + 100;
    }));

    std::vector<std::int64_t> pictures;
    std::vector<std::int64_t> sounds;
    for (const GatedPublisher::Message& m : impl->sent) {
        if (m.type == 9 && (m.first == 0x17 || m.first == 0x27) && m.timestamp >= 0)
            pictures.push_back(m.timestamp);
        if (m.type == 8 && m.first == 0xAF)
            sounds.push_back(m.timestamp);
    }
    // Each key picture brings its sequence header (type 9 too) first.
    pictures.erase(std::unique(pictures.begin(), pictures.end()), pictures.end());
    std::vector<std::int64_t> expected {0};
    for (std::int64_t t = 33; t <= fitting; t += 33)
        expected.push_back(t);
    expected.push_back(after + 66);
    expected.push_back(after + 100);
    EXPECT_EQ(pictures, expected);
    // Sound waits up to four seconds: none of it was dropped.
    static_assert(PushSender::kMaxSoundLagMs > kLag + 700);
    std::vector<std::int64_t> expectedSound;
    for (std::int64_t t = 33; t <= last; t += 33)
        expectedSound.push_back(t);
    expectedSound.push_back(after + 100);
    sounds.erase(std::unique(sounds.begin(), sounds.end()), sounds.end());
    EXPECT_EQ(sounds, expectedSound);
    EXPECT_EQ(failures, 0);
}

// A send that fails ends the push: one failure told, nothing sent after it.
// A finish the user asked for is no failure, and drops what waits for a
// server that is behind.
TEST(PushSender, AFailedSendEndsThePushOnceAndAFinishIsNoFailure)
{
    class Failing : public rtmp_publisher::impl {
    public:
        int send_packet(std::uint8_t*, int, int, std::int64_t, bool) override
        {
            ++sends;
            return 0;
        }
        std::atomic<int> sends {0};
    };
    auto impl = boost::make_shared<Failing>();
    std::mutex lock;
    std::condition_variable changed;
    std::vector<PushSender::Failure> failures;
    {
        PushSender sender(boost::make_shared<rtmp_publisher>(impl), [&](PushSender::Failure f) {
            std::lock_guard<std::mutex> guard(lock);
            failures.push_back(f);
            changed.notify_all();
        });
        sender.sendAudio(sound(0), 0);
        {
            std::unique_lock<std::mutex> guard(lock);
            ASSERT_TRUE(changed.wait_for(guard, 30s, [&] { return !failures.empty(); }));
        }
        const int sends = impl->sends;
        sender.sendAudio(sound(40), 40);
        sender.sendVideo(picture(true), 40);
        while (!sender.ended())
            std::this_thread::sleep_for(5ms);
        EXPECT_EQ(impl->sends, sends);
    }
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], PushSender::Failure::Broken);

    auto gated = boost::make_shared<GatedPublisher>();
    int told = 0;
    {
        PushSender sender(boost::make_shared<rtmp_publisher>(gated), [&](PushSender::Failure) { ++told; });
        gated->setOpen(false);
        sender.sendAudio(sound(0), 0);
        ASSERT_TRUE(gated->waitUntil([&] { return gated->waiting == 1; }));
        sender.sendAudio(sound(40), 40);
        // The server is behind once a send waited for it long enough.
        for (int i = 0; i < 3000 && !sender.behind(); ++i)
            std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(sender.behind());
        sender.finish();
        gated->setOpen(true);
    }
    EXPECT_EQ(told, 0);
    EXPECT_LE(gated->sent.size(), 2u); // the sound under way and its header; not the one waiting
}

// A stopped push ends with a burst: the silence standing for the sound that
// never came, queued at once just before the finish. A server that keeps up
// is not behind for it and gets all of it before the goodbye, also when the
// machine is too busy to run the sender for a while: frames that wait for
// our own thread say nothing of the server.
TEST(PushSender, AServerThatKeepsUpGetsTheBurstQueuedJustBeforeTheFinish)
{
    for (const bool senderLate : {false, true}) {
        SCOPED_TRACE(senderLate ? "the sender's thread held back" : "the sender's thread running");
        auto impl = boost::make_shared<GatedPublisher>();
        {
            PushSender sender(boost::make_shared<rtmp_publisher>(impl), [](PushSender::Failure) {});
            HeldThreads freezer;
            if (senderLate) {
                ASSERT_TRUE(freezer.hold({"push-send", "push-watch"}));
            }
            sender.sendVideo(picture(true), 0);
            for (std::int64_t t = 0; t <= 1000; t += 20)
                sender.sendAudio(sound(t), t);
            // Its frames wait longer than a server that is behind makes them.
            if (senderLate)
                std::this_thread::sleep_for(std::chrono::milliseconds(PushSender::kBehindMs + 100));
            EXPECT_FALSE(sender.behind());
            sender.finish();
            freezer.release();
        }
        const std::vector<std::int64_t> sounds = soundsSent(*impl);
        ASSERT_FALSE(sounds.empty());
        EXPECT_EQ(sounds.back(), 1000);
        EXPECT_GE(sounds.size(), std::size_t(51));
    }
}

// The machine holds the sender's thread back in the middle of a send, far
// longer than a server that is behind would make it wait, and past the
// finish: the time it waited for the processor is not the server's. The
// push is not behind, and the server, which keeps up, gets the last sound.
TEST(PushSender, AServerThatKeepsUpGetsTheLastSoundHoweverLongTheMachineHoldsTheSenderInASend)
{
    auto impl = boost::make_shared<GatedPublisher>();
    std::atomic<bool> inSend {false};
    std::atomic<bool> letGo {false};
    impl->duringNextSend = [&] {
        inSend = true;
        // Ready to run all along: only the machine keeps it from going on.
        while (!letGo)
            sched_yield();
    };
    {
        PushSender sender(boost::make_shared<rtmp_publisher>(impl), [](PushSender::Failure) {});
        sender.sendVideo(picture(true), 0);
        while (!inSend)
            std::this_thread::yield();
        StarvedThread held("push-send");
        ASSERT_TRUE(held.held());
        for (std::int64_t t = 0; t <= 1000; t += 20)
            sender.sendAudio(sound(t), t);
        std::this_thread::sleep_for(std::chrono::milliseconds(PushSender::kBehindMs + 100));
        EXPECT_FALSE(sender.behind());
        sender.finish();
        // Longer than any goodbye the server is given.
        std::this_thread::sleep_for(std::chrono::milliseconds(PushSender::kLongestGoodbyeMs + 500));
        letGo = true;
        held.release();
    }
    const std::vector<std::int64_t> sounds = soundsSent(*impl);
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.back(), 1000);
    EXPECT_GE(sounds.size(), std::size_t(51));
}

// Sound is handed on later than the pictures of its moment. A sound still
// waiting to be sent is no lag of the pictures queued after it: a push that
// keeps up drops no picture for it and is not cut at its finish.
TEST(PushSender, SoundHandedOnLateIsNoLagOfThePictures)
{
    auto impl = boost::make_shared<GatedPublisher>();
    int dropped = -1;
    {
        PushSender sender(boost::make_shared<rtmp_publisher>(impl), [](PushSender::Failure) {});
        impl->setOpen(false);
        sender.sendVideo(picture(true), 2000);
        // The picture's first message is under way: what follows waits.
        ASSERT_TRUE(impl->waitUntil([&] { return impl->waiting == 1; }));
        sender.sendAudio(sound(900), 900); // taken 1.1 s before the next picture
        sender.sendVideo(picture(false), 2033);
        sender.sendVideo(picture(false), 2066);
        dropped = sender.picturesDropped();
        impl->setOpen(true);
        ASSERT_TRUE(impl->waitUntil([&] {
            return !impl->sent.empty() && impl->sent.back().type == 9 && impl->sent.back().timestamp == 2066;
        }));
        EXPECT_FALSE(sender.behind());
        sender.finish();
    }
    EXPECT_EQ(dropped, 0);
    std::vector<std::int64_t> pictures;
    bool soundSent = false;
    for (const GatedPublisher::Message& m : impl->sent) {
        if (m.type == 9 && (m.first == 0x17 || m.first == 0x27))
            pictures.push_back(m.timestamp);
        soundSent = soundSent || (m.type == 8 && m.first == 0xAF && m.timestamp == 900);
    }
    pictures.erase(std::unique(pictures.begin(), pictures.end()), pictures.end());
    EXPECT_EQ(pictures, (std::vector<std::int64_t> {2000, 2033, 2066}));
    EXPECT_TRUE(soundSent);
}

namespace {

// Pictures at the pipeline's pace in push time (one every 33 ms, a key frame
// every 30), handed as fast as the sender takes them: only the gate decides
// what is dropped, never the machine's pace. Records what the push is told.
class PictureFeed {
public:
    PictureFeed()
        : impl_(boost::make_shared<GatedPublisher>())
        , sender_(boost::make_shared<rtmp_publisher>(impl_), [this](PushSender::Failure) { ++failures; },
              [this](int percent) { told.push_back({now(), percent}); })
    {
    }

    // The server reads: each picture has gone out before the next comes
    // (but those up to a key frame after a stall, which are dropped).
    void flowing(std::int64_t ms)
    {
        for (const std::int64_t end = now() + ms; now() < end; ++number_) {
            const int dropped = sender_.picturesDropped();
            sender_.sendVideo(picture(number_ % 30 == 0), now());
            if (sender_.picturesDropped() == dropped) {
                ASSERT_TRUE(sentLast(now()));
            }
        }
    }
    // The server reads nothing for a while (the first picture's send waits
    // at the gate), then reads again and takes what was kept.
    void stalled(std::int64_t ms)
    {
        impl_->setOpen(false);
        std::int64_t lastKept = -1;
        for (const std::int64_t end = now() + ms; now() < end; ++number_) {
            const int dropped = sender_.picturesDropped();
            sender_.sendVideo(picture(number_ % 30 == 0), now());
            if (sender_.picturesDropped() == dropped)
                lastKept = now();
        }
        impl_->setOpen(true);
        if (lastKept >= 0) {
            ASSERT_TRUE(sentLast(lastKept));
        }
    }
    std::int64_t now() const { return number_ * 33; }
    int dropped() const { return sender_.picturesDropped(); }

    struct Told {
        std::int64_t at; // push time of the picture that made it
        int percent;
    };
    std::vector<Told> told;
    std::atomic<int> failures {0};

private:
    bool sentLast(std::int64_t timestamp)
    {
        return impl_->waitUntil([&] {
            return !impl_->sent.empty() && impl_->sent.back().type == 9 && impl_->sent.back().timestamp == timestamp;
        });
    }

    boost::shared_ptr<GatedPublisher> impl_;
    std::int64_t number_ = 0;
    PushSender sender_;
};

} // namespace

// A push whose server takes about half of its pictures, for as long as it
// runs (here: a stall of 4 s again and again, of which the pictures of 2 s
// wait and the rest are dropped), is told once, with the share its viewers
// miss, once a whole window of it is seen; not again while nothing changes;
// again only after the push got through meanwhile.
TEST(PushSender, ViewersMissingAboutHalfThePicturesAreToldOnceAndAgainOnlyAfterThePushGotThrough)
{
    PictureFeed feed;
    const auto halfLost = [&](std::int64_t ms) {
        for (const std::int64_t end = feed.now() + ms; feed.now() < end;)
            ASSERT_NO_FATAL_FAILURE(feed.stalled(3960));
    };
    ASSERT_NO_FATAL_FAILURE(halfLost(40000));
    ASSERT_EQ(feed.told.size(), 1u);
    EXPECT_GE(feed.told[0].at, PushSender::kStarvedWindowMs);
    EXPECT_LT(feed.told[0].at, PushSender::kStarvedWindowMs + 4000);
    EXPECT_GE(feed.told[0].percent, 40);
    EXPECT_LE(feed.told[0].percent, 60);

    ASSERT_NO_FATAL_FAILURE(feed.flowing(PushSender::kStarvedWindowMs + 2000));
    ASSERT_NO_FATAL_FAILURE(halfLost(PushSender::kStarvedWindowMs + 4000));
    ASSERT_EQ(feed.told.size(), 2u);
    EXPECT_GE(feed.told[1].percent, 40);
    EXPECT_EQ(feed.failures, 0);
}

// A stall now and then (4 s in every 20, nearly the stall bound) costs
// viewers a few seconds of pictures each time: no share worth telling.
TEST(PushSender, AStallNowAndThenIsNotTold)
{
    PictureFeed feed;
    for (int i = 0; i < 4; ++i) {
        ASSERT_NO_FATAL_FAILURE(feed.flowing(16000));
        ASSERT_NO_FATAL_FAILURE(feed.stalled(4950));
    }
    EXPECT_GT(feed.dropped(), 0);
    EXPECT_TRUE(feed.told.empty());
    EXPECT_EQ(feed.failures, 0);
}
