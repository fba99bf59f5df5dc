/*
 * Checks that the loop-back delivers what is played into the default sink of a PulseAudio server
 * started for each test. A Receiver collects the delivered blocks and lets the test thread wait
 * for a number of blocks or for a loud enough sample. The tests take the format from GetFormat,
 * pass it to Init, set the event sink and call Start; they finish with Stop, Uninit and Release. A
 * test is skipped where the sound server cannot start.
 */
#include "platform/echotap/LoopBackCirculator.h"
#include "tests/platform/pulse/PulseServerProcess.h"
#include "tests/platform/pulse/PulseTestServer.h"
#include "tests/platform/pulse/TestTone.h"
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

extern "C" ILoopBackCirculator* CreateACirculator();

namespace {

class Receiver : public ILoopBackAudioEvent {
public:
    void onLoopBackAudio(const LoopBackBlock* block) override
    {
        std::lock_guard lock(mutex_);
        ++blocks_;
        // Keeps the loudest sample since the receiver was made and never resets it, so a sound
        // that came before the wait began still counts.
        loudest_ = std::max(loudest_, largestSample(reinterpret_cast<const char*>(block->pcm), block->bytes));
        changed_.notify_all();
    }
    void onLoopBackNotify(std::int32_t, std::int32_t) override { }
    bool waitForSound(int loud = 5000)
    {
        std::unique_lock lock(mutex_);
        // Returns false if nothing louder than the limit came within ten seconds. The check runs
        // before the first wait, so an earlier notification is not missed.
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return loudest_ > loud; });
    }
    bool waitForBlocks(int blocks)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return blocks_ >= blocks; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int blocks_ = 0;
    int loudest_ = 0;
};

TEST(Echotap, LoopBackCapturesWhatIsPlayedIntoTheDefaultSink)
{
    PulseTestServer server;
    if (!server.running())
        GTEST_SKIP() << "pulseaudio cannot start here";
    ILoopBackCirculator* circulator = CreateACirculator();
    ASSERT_NE(circulator, nullptr);
    WAVEFORMATEX format {};
    ASSERT_TRUE(circulator->GetFormat(&format));
    EXPECT_EQ(format.nSamplesPerSec, 48000u);
    EXPECT_EQ(format.nChannels, 2);
    EXPECT_EQ(format.wBitsPerSample, 16);
    ASSERT_TRUE(circulator->Init(format.nChannels, int(format.nSamplesPerSec), format.wBitsPerSample));
    Receiver receiver;
    // Set before Start so that the receiver gets the blocks from the first one on.
    circulator->SetEventSink(&receiver);
    ASSERT_EQ(circulator->Start(), 0);
    server.startPlaying();
    EXPECT_TRUE(receiver.waitForSound());
    circulator->Stop();
    circulator->Uninit();
    circulator->Release();
}

// No sound server runs when the loop-back starts (it crashed a moment
// before): it hands on silence in stereo at 48 kHz, and what is played once
// a server is there.
TEST(Echotap, ASoundServerThatComesLateIsRecordedOnceItIsThere)
{
    // Only constructed here; start() comes later, so the format below has to be found without a
    // server.
    PulseServerProcess server({});
    ILoopBackCirculator* circulator = CreateACirculator();
    ASSERT_NE(circulator, nullptr);
    WAVEFORMATEX format {};
    ASSERT_TRUE(circulator->GetFormat(&format));
    EXPECT_EQ(format.nSamplesPerSec, 48000u);
    EXPECT_EQ(format.nChannels, 2);
    // A refused Init must leave the object usable, since the next line calls it again with the
    // proper format.
    EXPECT_FALSE(circulator->Init(2, 48000, 24)); // only 16-bit delivery exists
    ASSERT_TRUE(circulator->Init(format.nChannels, int(format.nSamplesPerSec), format.wBitsPerSample));
    Receiver receiver;
    circulator->SetEventSink(&receiver);
    ASSERT_EQ(circulator->Start(), 0);
    // Blocks have to keep coming with no server, which proves the loop-back is already running
    // before the server appears.
    EXPECT_TRUE(receiver.waitForBlocks(3)) << "silence while no server is there";
    if (!server.start()) {
        circulator->Release();
        GTEST_SKIP() << "pulseaudio cannot start here";
    }
    const std::string tone = server.folder() + "/tone.raw";
    // The temporary stream closes the file at the end of this statement, so the whole tone is on
    // disk before the player opens it.
    std::ofstream(tone, std::ios::binary) << toneBytes(30);
    ChildProcess player;
    ASSERT_TRUE(player.start("/usr/bin/pacat",
        {"--playback", "--raw", "--device=test_sink", "--rate=48000", "--channels=2", "--format=s16le", tone}));
    EXPECT_TRUE(receiver.waitForSound(3000));
    circulator->Stop();
    circulator->Uninit();
    circulator->Release();
}

// A microphone unplugged while the loop-back records leaves the sink's
// monitor as the server's default source; plugged in again, the
// microphone is the default once more, and the server moves every capture
// that only followed the default onto it. The loop-back stays on the sink
// it was opened on: it records what is played, never the microphone.
TEST(Echotap, TheLoopBackStaysOnItsSinkWhenAMicrophoneComesBackAsTheDefault)
{
    const std::vector<std::string> microphone {"module-null-source", "source_name=test_mic", "rate=48000"};
    PulseServerProcess server({microphone[0] + " " + microphone[1] + " " + microphone[2]});
    if (!server.start())
        GTEST_SKIP() << "pulseaudio cannot start here";
    // Makes the microphone the default, so that a loop-back which merely followed the default
    // source would record it instead of the sink's monitor.
    ASSERT_EQ(ChildProcess::run("/usr/bin/pactl", {"set-default-source", "test_mic"}), 0);
    ILoopBackCirculator* circulator = CreateACirculator();
    ASSERT_NE(circulator, nullptr);
    WAVEFORMATEX format {};
    ASSERT_TRUE(circulator->GetFormat(&format));
    ASSERT_TRUE(circulator->Init(format.nChannels, int(format.nSamplesPerSec), format.wBitsPerSample));
    Receiver receiver;
    circulator->SetEventSink(&receiver);
    ASSERT_EQ(circulator->Start(), 0);
    // The capture must be open and delivering before the microphone goes, or the change of default
    // would happen too early to test anything.
    ASSERT_TRUE(receiver.waitForBlocks(3));
    ASSERT_EQ(ChildProcess::run("/usr/bin/pactl", {"unload-module", microphone[0]}), 0);
    // Builds the pactl arguments from the same list that loaded the module at server start, so the
    // microphone returns under the same name and rate.
    std::vector<std::string> load {"load-module"};
    load.insert(load.end(), microphone.begin(), microphone.end());
    ASSERT_EQ(ChildProcess::run("/usr/bin/pactl", load), 0);
    ASSERT_EQ(ChildProcess::run("/usr/bin/pactl", {"set-default-source", "test_mic"}), 0);
    const std::string tone = server.folder() + "/tone.raw";
    std::ofstream(tone, std::ios::binary) << toneBytes(30);
    ChildProcess player;
    ASSERT_TRUE(player.start("/usr/bin/pacat",
        {"--playback", "--raw", "--device=test_sink", "--rate=48000", "--channels=2", "--format=s16le", tone}));
    // A null source delivers only silence, so a sample above 3000 can come only from the tone
    // played into the sink.
    EXPECT_TRUE(receiver.waitForSound(3000)) << "what is played is recorded";
    circulator->Stop();
    circulator->Uninit();
    circulator->Release();
}

} // namespace
