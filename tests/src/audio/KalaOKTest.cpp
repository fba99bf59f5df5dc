#include "tests/support/ChildProcess.h"
#include "tests/support/LogCapture.h"
#include "src/base/AudioData.h"
#include "platform/com/HResult.h"
#include "src/audio/KalaOK.h"
#include "tests/platform/pulse/PulseServerProcess.h"
#include "tests/platform/pulse/PulseTestServer.h"
#include "src/base/SourceDataCallBack.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <mutex>
#include <regex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Keeps what arrives, by source type, and the loudest sample of each type.
class Sink : public SourceDataCallBack {
public:
    void onVideoSource(boost::shared_ptr<VideoData>&) override { }
    void onAudioSource(boost::shared_ptr<AudioData>& data) override
    {
        std::lock_guard lock(mutex_);
        const QByteArray& bytes = data->pcm.data();
        Seen& seen = data->sourceType == 3 ? loopBack : microphone;
        ++seen.blocks;
        seen.bytes += bytes.size();
        seen.recentLoudest = largestSample(bytes.constData(), int(bytes.size()));
        seen.channels = data->channels;
        seen.bits = data->bitsPerSample;
        seen.rate = data->sampleRate;
        seen.loudest = std::max(seen.loudest, largestSample(bytes.constData(), int(bytes.size())));
        if (&seen == &microphone && data->sampleRate > 0 && data->channels > 0)
            micBlocks.push_back({std::chrono::nanoseconds(data->captureTime * 100),
                std::chrono::nanoseconds(bytes.size() * 1'000'000'000LL / (2LL * data->channels * data->sampleRate)),
                std::chrono::steady_clock::now(), seen.recentLoudest == 0});
        changed_.notify_all();
    }
    // A microphone block: when its sound was taken (the steady clock, as
    // stamped), how long it lasts, when it came and whether it is silent.
    struct Block {
        std::chrono::nanoseconds taken, length;
        std::chrono::steady_clock::time_point arrived;
        bool silent;
    };
    std::vector<Block> blocks()
    {
        std::lock_guard lock(mutex_);
        return micBlocks;
    }
    struct Seen {
        int blocks = 0, channels = 0, bits = 0, rate = 0, loudest = 0;
        long long bytes = 0;
        int recentLoudest = 0; // of the last block
    };
    // Bounded wait, so a fault fails instead of hanging.
    bool waitForSound(Seen Sink::*which)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return (this->*which).loudest > 3000; });
    }
    // Waits until the condition holds for what came so far.
    template <typename Condition>
    bool waitUntil(Condition condition, std::chrono::seconds bound = std::chrono::seconds(10))
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, bound, [&] { return condition(microphone, loopBack); });
    }
    Seen microphone, loopBack;
    std::vector<Block> micBlocks;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
};

class NoServer {
public:
    NoServer() { setenv("PULSE_SERVER", "unix:/nonexistent/vantiro-test/native", 1); }
    ~NoServer() { unsetenv("PULSE_SERVER"); }
};

// A capture on a private sound server whose test microphone hears what
// the test plays, handing its blocks to `sink`.
class KalaOKOnATestServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server.running())
            GTEST_SKIP() << "pulseaudio cannot start here";
        boost::weak_ptr<SourceDataCallBack> weak = sink;
        sound.setDataCallback(weak);
    }

    PulseTestServer server;
    boost::shared_ptr<Sink> sink = boost::make_shared<Sink>();
    KalaOK sound;
};

TEST(KalaOK, LevelsAreHeldAndStoredWithoutAGraph)
{
    NoServer none;
    KalaOK sound;
    struct Case {
        int level, stored;
    };
    for (const Case& c : {Case {150, 100}, Case {-5, 0}, Case {0, 0}, Case {73, 73}}) {
        EXPECT_TRUE(sound.setSoundLevel(c.level));
        EXPECT_EQ(sound.getSoundLevel(), c.stored);
    }
    EXPECT_TRUE(sound.setTestSoundOutLevel(80));
    EXPECT_TRUE(sound.setTestSoundInLevel(40));
    EXPECT_EQ(sound.getSoundOutWaves(), 0); // no test has run yet
    EXPECT_EQ(sound.getSountInWaves(), 0);
    KalaOK copy(sound);
    EXPECT_EQ(copy.getSoundLevel(), 73); // copies share one source
}

// A sound server that lists no microphone: the capture fails and says so.
TEST(KalaOK, WithoutDevicesCaptureFailsAndTheListStaysAsItWas)
{
    PulseServerProcess server({}); // a sink, and only its monitor as a source
    if (!server.start())
        GTEST_SKIP() << "pulseaudio cannot start here";
    LogCapture log;
    KalaOK sound;
    EXPECT_EQ(sound.startCapture(), E_FAIL);
    EXPECT_TRUE(log.contains("not find audio capture device on your computer."));
    std::vector<KalaOK::DeviceMsg> list {{L"kept", L"kept"}};
    EXPECT_EQ(sound.EnumAudioCaptureDevice(list), 1);
    EXPECT_TRUE(log.contains("create class enumerator failed,hr:1"));
    EXPECT_EQ(list.size(), 1u);
}

// No sound server at all (it crashed a moment before): the microphone and
// the loop-back are captured all the same, silent until a server is there,
// and the log says once what waits. The device list is the server's own.
TEST(KalaOK, WithoutASoundServerTheCaptureRunsSilentUntilOneIsThere)
{
    NoServer none;
    LogCapture log;
    auto sink = boost::make_shared<Sink>();
    boost::weak_ptr<SourceDataCallBack> callback = sink;
    KalaOK sound;
    sound.setDataCallback(callback);
    EXPECT_EQ(sound.startCapture(), 0);
    EXPECT_EQ(sound.startRender(), 0);
    EXPECT_TRUE(sink->waitUntil([](const Sink::Seen& mic, const Sink::Seen& loopBack) {
        return mic.blocks >= 2 && loopBack.blocks >= 2 && mic.loudest == 0 && loopBack.loudest == 0;
    })) << "silence from both";
    EXPECT_TRUE(log.contains("sound source (the server's default) is not there"));
    EXPECT_TRUE(log.contains("loop-back of the default sink is not there"));
    std::vector<KalaOK::DeviceMsg> list {{L"kept", L"kept"}};
    EXPECT_EQ(sound.EnumAudioCaptureDevice(list), 1);
    EXPECT_EQ(list.size(), 1u);
    sound.stopCapture();
    sound.stopRender();
    sound.stopRender();
}

TEST(KalaOK, DevicesAreListedAndChosenByDisplayName)
{
    PulseTestServer server;
    if (!server.running())
        GTEST_SKIP() << "pulseaudio cannot start here";
    KalaOK sound;
    std::vector<KalaOK::DeviceMsg> list;
    ASSERT_EQ(sound.EnumAudioCaptureDevice(list), 0);
    auto mic = std::find_if(list.begin(), list.end(), [](const auto& d) { return d.friendlyName == L"TestMic"; });
    ASSERT_NE(mic, list.end());
    EXPECT_EQ(mic->displayName, L"@device:pulse:test_mic");
    for (const auto& device : list)
        EXPECT_EQ(device.displayName.find(L"monitor"), std::wstring::npos) << "the loop-back is no microphone";

    // A friendly name is no display name: nothing is found.
    EXPECT_EQ(sound.setCaptureDevice(L"TestMic"), 0);
    EXPECT_EQ(sound.startCapture(), E_FAIL);
    EXPECT_EQ(sound.setCaptureDevice(mic->displayName), 0);
    EXPECT_EQ(sound.getCaptureDevice(), mic->displayName);
}

TEST_F(KalaOKOnATestServer, MicrophoneAndLoopBackDeliverWhatIsPlayed)
{
    ASSERT_EQ(sound.setCaptureDevice(L"@device:pulse:test_mic"), 0);
    ASSERT_EQ(sound.startTestCapture(), 0);
    ASSERT_EQ(sound.startRender(), 0);
    server.startPlaying();
    EXPECT_TRUE(sink->waitForSound(&Sink::microphone));
    EXPECT_TRUE(sink->waitForSound(&Sink::loopBack));
    sound.stopRender();
    // The sine peaks at 12000 of 32767: the meter reads 36, scaled by the test levels.
    sound.setTestSoundInLevel(50);
    EXPECT_NEAR(sound.getSountInWaves(), 18, 1);
    // The test graph plays through the audio renderer, whose volume follows the levels.
    EXPECT_TRUE(sound.setSoundLevel(20));
    EXPECT_TRUE(sound.setTestSoundOutLevel(30));
    // Naming the device that runs keeps it as it is (the sound window names
    // it as it opens).
    EXPECT_EQ(sound.setCaptureDevice(L"@device:pulse:test_mic"), 0);
    EXPECT_TRUE(sound.setSoundLevel(30)) << "the test graph plays on";
    // A capture without the test plays nothing: no volume control, so a
    // level change reports failure but keeps the level.
    sound.stopCapture();
    ASSERT_EQ(sound.startCapture(), 0);
    LogCapture log;
    EXPECT_FALSE(sound.setSoundLevel(40));
    EXPECT_EQ(sound.getSoundLevel(), 40);
    EXPECT_TRUE(log.contains("set play file sound level failed!"));
    sound.stopCapture();
    server.stopPlaying();

    EXPECT_EQ(sink->microphone.channels, 2);
    EXPECT_EQ(sink->microphone.bits, 16);
    EXPECT_EQ(sink->microphone.rate, 48000);
    EXPECT_EQ(sink->loopBack.channels, 2);
    EXPECT_EQ(sink->loopBack.bits, 16);
    EXPECT_EQ(sink->loopBack.rate, 48000);
}

// One stored level, one loudness: the level the microphone starts with
// scales its sound as that level set again after another one does.
TEST_F(KalaOKOnATestServer, TheLevelItStartsWithScalesTheMicrophoneAsTheSameLevelSetAgain)
{
    ASSERT_EQ(sound.getSoundLevel(), 50);
    ASSERT_EQ(sound.setCaptureDevice(L"@device:pulse:test_mic"), 0);
    ASSERT_EQ(sound.startCapture(), 0);
    server.startPlaying();
    // The loudest sample of the blocks that come after this call.
    const auto loudestFromNow = [&] {
        int blocks = 0;
        sink->waitUntil([&](const Sink::Seen& mic, const Sink::Seen&) {
            blocks = mic.blocks;
            return true;
        });
        int loudest = 0;
        sink->waitUntil([&](const Sink::Seen& mic, const Sink::Seen&) {
            loudest = std::max(loudest, mic.recentLoudest);
            return mic.blocks > blocks + 20 && loudest > 0;
        });
        return loudest;
    };
    ASSERT_TRUE(sink->waitForSound(&Sink::microphone));
    const int atStart = loudestFromNow();
    sound.setSoundLevel(80);
    sound.setSoundLevel(50);
    const int setAgain = loudestFromNow();
    sound.stopCapture();
    server.stopPlaying();
    // The sine peaks at 12000: half of it at level 50.
    EXPECT_NEAR(atStart, 6000, 300);
    EXPECT_NEAR(setAgain, 6000, 300);
}

// The sound page's test while a recording runs: the capture the recording
// takes goes on as it is (its record stream is never opened again, which
// would cut words out of the file), the meters read it, and nothing is
// played on the speakers; its end leaves the capture running.
TEST_F(KalaOKOnATestServer, ATestBesideARunningCaptureMetersItWithoutOpeningItAgain)
{
    const auto streams = [] {
        std::string out;
        ChildProcess::run("/usr/bin/pactl", {"list", "short", "source-outputs"}, &out);
        return out;
    };
    const auto playing = [] {
        std::string out;
        ChildProcess::run("/usr/bin/pactl", {"list", "short", "sink-inputs"}, &out);
        return out;
    };
    ASSERT_EQ(sound.setCaptureDevice(L"@device:pulse:test_mic"), 0);
    EXPECT_NE(sound.meterRunningCapture(), 0) << "no capture runs yet";
    ASSERT_EQ(sound.startCapture(), 0);
    server.startPlaying();
    ASSERT_TRUE(sink->waitForSound(&Sink::microphone));
    const std::string before = streams();
    ASSERT_FALSE(before.empty());
    const std::string played = playing(); // the test's own sine

    LogCapture log;
    ASSERT_EQ(sound.meterRunningCapture(), 0);
    sound.setTestSoundInLevel(50);
    sound.setTestSoundOutLevel(50);
    int blocks = 0; // read under the sink's lock: the capture's thread counts
    sink->waitUntil([&](const Sink::Seen& mic, const Sink::Seen&) { return (blocks = mic.blocks), true; });
    ASSERT_TRUE(sink->waitUntil([&](const Sink::Seen& mic, const Sink::Seen&) { return mic.blocks > blocks + 5; }));
    EXPECT_NEAR(sound.getSountInWaves(), 18, 1);
    EXPECT_EQ(streams(), before);
    EXPECT_EQ(playing(), played) << "the microphone is played on the speakers";
    ASSERT_EQ(sound.captureWithoutTest(), 0);
    EXPECT_EQ(streams(), before);
    EXPECT_FALSE(log.contains("set play file sound level failed!"));
    sound.stopCapture();
    server.stopPlaying();
}

// The sound server killed and started again while both capture: silence
// stands in for the time it is away, at the clock's pace, and both open
// their sources again once it is back (and say so in the log).
TEST(KalaOK, MicrophoneAndLoopBackGoOnWithSilenceWhileTheServerIsAwayAndComeBack)
{
    PulseServerProcess server({"module-sine-source source_name=test_mic rate=48000 frequency=440"});
    if (!server.start())
        GTEST_SKIP() << "pulseaudio cannot start here";
    auto sink = boost::make_shared<Sink>();
    boost::weak_ptr<SourceDataCallBack> weak = sink;
    KalaOK sound;
    sound.setDataCallback(weak);
    ASSERT_EQ(sound.setCaptureDevice(L"@device:pulse:test_mic"), 0);
    LogCapture log;
    ASSERT_EQ(sound.startCapture(), 0);
    ASSERT_EQ(sound.startRender(), 0);
    ASSERT_TRUE(sink->waitForSound(&Sink::microphone));

    // Taken before the kill: the capture may notice the server's end before
    // the kill has waited for the server's process.
    const auto killed = std::chrono::steady_clock::now();
    server.kill();
    // Two seconds away: both go on, with silence.
    long long micSilence = -1, loopBackAtKill = -1;
    ASSERT_TRUE(sink->waitUntil([&](const Sink::Seen& mic, const Sink::Seen& loop) {
        if (loopBackAtKill < 0)
            loopBackAtKill = loop.bytes;
        if (mic.recentLoudest == 0 && micSilence < 0)
            micSilence = mic.bytes;
        return micSilence >= 0 && mic.bytes - micSilence >= 2LL * mic.rate * mic.channels * 2;
    }));
    EXPECT_TRUE(sink->waitUntil([&](const Sink::Seen&, const Sink::Seen& loop) {
        return loop.bytes - loopBackAtKill >= 1LL * loop.rate * loop.channels * 2;
    })) << "the loop-back goes on while the server is away";
    EXPECT_TRUE(log.contains("went away"));
    // At the clock's pace, judged by the blocks' own stamps (a busy machine
    // notices the server's end late, and hands blocks on late): the silence
    // starts once the server is gone and runs on without a hole or overlap,
    // and no silent block comes before its sound's time is over, so two
    // seconds of silence take two seconds.
    const std::vector<Sink::Block> blocks = sink->blocks();
    const auto first = std::find_if(
        blocks.begin(), blocks.end(), [&](const Sink::Block& b) { return b.silent && b.arrived >= killed; });
    ASSERT_NE(first, blocks.end());
    EXPECT_GE(first->taken, killed.time_since_epoch());
    std::chrono::nanoseconds silence {0};
    for (auto b = first; b != blocks.end() && b->silent; ++b) {
        SCOPED_TRACE(b - first);
        if (b != first) {
            EXPECT_NEAR(double(b->taken.count()), double((b[-1].taken + b[-1].length).count()), 1e6);
        }
        EXPECT_GE(b->arrived.time_since_epoch(), b->taken + b->length - 1ms);
        silence += b->length;
    }
    EXPECT_GE(silence, 1900ms);

    ASSERT_TRUE(server.start());
    EXPECT_TRUE(sink->waitUntil([](const Sink::Seen& mic, const Sink::Seen&) { return mic.recentLoudest > 3000; }))
        << "the microphone is heard again";
    EXPECT_TRUE(sink->waitUntil(
        [&](const Sink::Seen&, const Sink::Seen&) { return log.contains("loop-back of test_sink.monitor is back"); }));
    EXPECT_TRUE(log.contains("sound source test_mic is back"));
    sound.stopRender();
    sound.stopCapture();
}

// A microphone that stops delivering (a pipe nobody writes to) does not
// hold the stop.
TEST(KalaOK, StopReturnsAtOnceWhenTheMicrophoneDeliversNothing)
{
    PulseServerProcess server(
        {"module-pipe-source source_name=test_mic rate=48000 channels=2 format=s16le file={folder}/mic"});
    if (!server.start())
        GTEST_SKIP() << "pulseaudio cannot start here";
    auto sink = boost::make_shared<Sink>();
    boost::weak_ptr<SourceDataCallBack> weak = sink;
    KalaOK sound;
    sound.setDataCallback(weak);
    ASSERT_EQ(sound.setCaptureDevice(L"@device:pulse:test_mic"), 0);
    ASSERT_EQ(sound.startCapture(), 0);
    const auto asked = std::chrono::steady_clock::now();
    std::future<void> stopped = std::async(std::launch::async, [&] { sound.stopCapture(); });
    const bool returned = stopped.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    EXPECT_TRUE(returned) << "the stop waits for sound that never comes";
    if (!returned)
        server.kill(); // the read ends with its server
    stopped.wait();
    if (returned) {
        EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(1));
    }
    EXPECT_EQ(sink->microphone.blocks, 0);
}

// What the microphone's capture told, as it came.
class MicrophoneEvents {
public:
    KalaOK::MicrophoneCallback callback()
    {
        return [this](KalaOK::MicrophoneEvent event) {
            std::lock_guard lock(mutex_);
            events_.push_back(event);
            changed_.notify_all();
        };
    }
    bool waitFor(std::size_t count)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(15), [&] { return events_.size() >= count; });
    }
    std::vector<KalaOK::MicrophoneEvent> events()
    {
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<KalaOK::MicrophoneEvent> events_;
};

// A microphone turned down to 0 hands silence, which is no stall. Unplugged
// while it is captured (the server moves the capture to another source),
// nothing of the other source is handed on, and the capture is told as
// handing no sound within two seconds of its last block; plugged in again,
// it is recorded again and told back.
TEST(KalaOK, AMicrophoneUnpluggedIsToldWithinTwoSecondsAndBackOncePluggedInAgain)
{
    const std::string module = "module-null-source";
    PulseServerProcess server({module + " source_name=test_mic rate=48000"});
    if (!server.start())
        GTEST_SKIP() << "pulseaudio cannot start here";
    auto sink = boost::make_shared<Sink>();
    boost::weak_ptr<SourceDataCallBack> weak = sink;
    KalaOK sound;
    sound.setDataCallback(weak);
    MicrophoneEvents told;
    sound.setMicrophoneCallback(told.callback());
    ASSERT_EQ(sound.setCaptureDevice(L"@device:pulse:test_mic"), 0);
    LogCapture log;
    ASSERT_TRUE(sound.setSoundLevel(0));
    ASSERT_EQ(sound.startCapture(), 0);
    // Six seconds of its silence (past the wait for a first sound, though
    // the source hands its first second and a half at once): no stall.
    ASSERT_TRUE(sink->waitUntil(
        [](const Sink::Seen& mic, const Sink::Seen&) { return mic.rate > 0 && mic.bytes >= 6LL * mic.rate * 4; }));
    EXPECT_TRUE(told.events().empty());

    ASSERT_EQ(ChildProcess::run("/usr/bin/pactl", {"unload-module", module}), 0);
    ASSERT_TRUE(told.waitFor(1)) << "the stall is told";
    const auto stalled = std::chrono::steady_clock::now();
    EXPECT_EQ(told.events(), std::vector {KalaOK::MicrophoneEvent::Stalled});
    EXPECT_TRUE(log.contains("sound source test_mic went away (unplugged?)"));
    int quietMs = -1;
    for (const std::string& line : log.lines())
        if (std::smatch m; std::regex_search(line, m, std::regex("the microphone has handed no sound for (\\d+) ms")))
            quietMs = std::stoi(m[1]);
    EXPECT_GT(quietMs, 1000);
    EXPECT_LE(quietMs, 2000);

    const auto replugged = std::chrono::steady_clock::now();
    ASSERT_EQ(ChildProcess::run("/usr/bin/pactl", {"load-module", module, "source_name=test_mic", "rate=48000"}), 0);
    ASSERT_TRUE(told.waitFor(2)) << "the sound back is told";
    EXPECT_EQ(told.events(), (std::vector {KalaOK::MicrophoneEvent::Stalled, KalaOK::MicrophoneEvent::Back}));
    EXPECT_TRUE(log.contains("sound source test_mic is back"));
    EXPECT_TRUE(log.contains("the microphone hands sound again after"));
    // Nothing of the other source came meanwhile.
    for (const Sink::Block& b : sink->blocks())
        EXPECT_FALSE(b.arrived > stalled && b.arrived < replugged);
    sound.stopCapture();
}

// Each microphone block in order: its rate (which microphone), when its
// sound was taken and how long it lasts, in milliseconds.
class BlockLog : public SourceDataCallBack {
public:
    struct Block {
        int rate;
        double takenMs, lengthMs;
    };
    void onVideoSource(boost::shared_ptr<VideoData>&) override { }
    void onAudioSource(boost::shared_ptr<AudioData>& data) override
    {
        if (data->sourceType != 0 || data->sampleRate <= 0 || data->channels <= 0)
            return;
        std::lock_guard lock(mutex_);
        const double frames = double(data->pcm.data().size()) / (2 * data->channels);
        blocks_.push_back({data->sampleRate, double(data->captureTime) / 1e4, frames * 1000 / data->sampleRate});
        changed_.notify_all();
    }
    template <typename Condition> bool waitUntil(Condition condition)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(15), [&] { return condition(blocks_); });
    }
    std::vector<Block> blocks()
    {
        std::lock_guard lock(mutex_);
        return blocks_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Block> blocks_;
};

// Another microphone is chosen while one records. Both deliver, in
// two-second pieces (PulseAudio's sine source): the one that runs goes on
// until its sound reaches the new one's first, so the sound runs on without
// a hole of more than 50 ms; then only the new one is heard, and the one
// before is closed.
TEST(KalaOK, AnotherMicrophoneChosenWhileOneRecordsTakesOverAtItsFirstSound)
{
    PulseServerProcess server({"module-sine-source source_name=test_mic rate=48000 frequency=440",
        "module-sine-source source_name=other_mic rate=44100 frequency=880"});
    if (!server.start())
        GTEST_SKIP() << "pulseaudio cannot start here";
    auto log = boost::make_shared<BlockLog>();
    boost::weak_ptr<SourceDataCallBack> weak = log;
    KalaOK sound;
    sound.setDataCallback(weak);
    ASSERT_EQ(sound.setCaptureDevice(L"@device:pulse:test_mic"), 0);
    LogCapture lines;
    ASSERT_EQ(sound.startCapture(), 0);
    ASSERT_TRUE(log->waitUntil([](const std::vector<BlockLog::Block>& b) { return b.size() > 30; }));
    ASSERT_EQ(sound.setCaptureDevice(L"@device:pulse:other_mic"), 0);
    EXPECT_EQ(sound.getCaptureDevice(), L"@device:pulse:other_mic");
    ASSERT_TRUE(log->waitUntil([](const std::vector<BlockLog::Block>& b) {
        return std::count_if(b.begin(), b.end(), [](const BlockLog::Block& x) { return x.rate == 44100; }) > 30;
    })) << "the new microphone is heard";
    sound.stopCapture();

    const std::vector<BlockLog::Block> blocks = log->blocks();
    const auto first = std::find_if(blocks.begin(), blocks.end(), [](const auto& b) { return b.rate == 44100; });
    ASSERT_NE(first, blocks.begin());
    EXPECT_TRUE(std::all_of(first, blocks.end(), [](const auto& b) { return b.rate == 44100; }))
        << "the microphone before is not heard after the new one took over";
    // Where the sound before ends and the new one's begins.
    double before = 0;
    for (auto b = blocks.begin(); b != first; ++b)
        before = std::max(before, b->takenMs + b->lengthMs);
    EXPECT_LE(first->takenMs - before, 50) << "a hole at the change";
    EXPECT_TRUE(lines.contains("the one before is closed"));
}

} // namespace
