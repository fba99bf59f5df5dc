#include "platform/echotap/LoopBackCirculator.h"
#include "tests/platform/pulse/PulseTestServer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

extern "C" ILoopBackCirculator* CreateACirculator();

namespace {

class Receiver : public ILoopBackAudioEvent {
public:
    void onLoopBackAudio(const LoopBackBlock* block) override
    {
        std::lock_guard lock(mutex_);
        ++blocks_;
        loudest_ = std::max(loudest_, largestSample(reinterpret_cast<const char*>(block->pcm), block->bytes));
        changed_.notify_all();
    }
    void onLoopBackNotify(std::int32_t, std::int32_t) override { }
    bool waitForSound()
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return loudest_ > 5000; });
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
    circulator->SetEventSink(&receiver);
    ASSERT_EQ(circulator->Start(), 0);
    server.startPlaying();
    EXPECT_TRUE(receiver.waitForSound());
    circulator->Stop();
    circulator->Uninit();
    circulator->Release();
}

TEST(Echotap, WithoutServerTheFormatIsUnknown)
{
    setenv("PULSE_SERVER", "unix:/nonexistent/vantiro-test/native", 1);
    ILoopBackCirculator* circulator = CreateACirculator();
    WAVEFORMATEX format {};
    EXPECT_FALSE(circulator->GetFormat(&format));
    EXPECT_FALSE(circulator->Init(2, 48000, 24)); // only 16-bit delivery exists
    circulator->Release();
    unsetenv("PULSE_SERVER");
}

} // namespace
