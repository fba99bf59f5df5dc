#pragma once

#include "platform/echotap/LoopBackCirculator.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace ov::echotap {

// Loop-back capture over PulseAudio: records the monitor source of the
// default sink on a thread of its own ("echotap") and hands every block to
// the event sink. More than 2 channels are delivered as 2.
class PulseCirculator final : public ILoopBackCirculator {
public:
    static constexpr int kBlockBytes = 8192;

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

    std::string monitor_;
    int channels_ = 0;
    int rate_ = 0;
    std::atomic<ILoopBackAudioEvent*> sink_ {nullptr};
    std::atomic<bool> running_ {false};
    std::thread thread_;
};

} // namespace ov::echotap
