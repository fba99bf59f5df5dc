#pragma once

#include "platform/echotap/LoopBackCirculator.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

struct pa_mainloop;
struct pa_stream;

namespace ov::echotap {

// Loop-back capture over PulseAudio: records the monitor source of the
// default sink on a thread of its own ("echotap") and hands every block to
// the event sink once it is heard. More than 2 channels are delivered as 2.
class PulseCirculator final : public ILoopBackCirculator {
public:
    static constexpr int kBlockBytes = 8192;
    // The longest a block is held for its sound to be heard: an idle sink
    // renders up to about two seconds ahead, and sound handed on that late
    // would be of no use to anyone listening live.
    static constexpr int kMostAheadMs = 2500;
    // How many of the stream's events a block waits at most for its
    // timing to become known.
    static constexpr int kTimingTries = 20;

    PulseCirculator() = default;
    void Release() override;
    void SetEventSink(ILoopBackAudioEvent* sink) override;
    bool Init(int channels, int sampleRate, int bitsPerSample) override;
    bool GetFormat(WAVEFORMATEX* format) override;
    int Start() override;
    void Stop() override;
    void Uninit() override;

private:
    ~PulseCirculator();
    void run();
    void readBlocks(pa_mainloop* loop, pa_stream* stream, int frame);
    // Waits `ms` or until the circulator is stopped.
    void waitFor(double ms);

    std::string monitor_;
    int channels_ = 0;
    int rate_ = 0;
    std::atomic<ILoopBackAudioEvent*> sink_ {nullptr};
    std::atomic<bool> running_ {false};
    std::mutex loopMutex_; // guards loop_ against Stop()
    std::condition_variable stopped_;
    pa_mainloop* loop_ = nullptr;
    std::thread thread_;
};

} // namespace ov::echotap
