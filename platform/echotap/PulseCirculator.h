#pragma once

#include "platform/echotap/LoopBackCirculator.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

struct pa_mainloop;
struct pa_stream;
struct pollfd;

namespace ov::echotap {

// Loop-back capture over PulseAudio: records the monitor source of the
// default sink on a thread of its own ("echotap") and hands every block to
// the event sink once it is heard. More than 2 channels are delivered as 2.
// When the server goes away, or is not there when the capture starts,
// silence is handed on at the pace of the clock until the monitor of the
// default sink can be recorded again.
class PulseCirculator final : public ILoopBackCirculator {
public:
    static constexpr int kBlockBytes = 8192;
    // How many of the stream's events a block waits at most for the
    // server's word on its timing.
    static constexpr int kTimingTries = 20;
    // How long the first open may wait for the server.
    static constexpr int kOpenWaitMs = 5000;
    // Between tries to record again after the server went away, and how
    // long each may wait for it.
    static constexpr int kReopenEveryMs = 250;
    static constexpr int kReopenWaitMs = 1000;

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
    // Records the monitor until the server or the stream fails or the
    // circulator is stopped; false when the stream never opened.
    // `awaySince` is set while the server is away; an open clears it.
    bool record(pa_mainloop* loop, int waitMs, std::optional<std::chrono::steady_clock::time_point>& awaySince);
    void readBlocks(pa_mainloop* loop, pa_stream* stream, int frame);
    // Hands on silence from `since` on, block by block at the pace of the
    // clock, for `ms`; `handed` counts the bytes given since `since`.
    void silence(std::chrono::steady_clock::time_point since, long long& handed, int ms);
    // Waits `ms` or until the circulator is stopped.
    void waitFor(double ms);
    static int pollWhileRunning(pollfd* fds, unsigned long count, int timeoutMs, void* self);
    std::string monitorText() const;

    std::string monitor_;
    // No server answered when the capture was set up: the default sink's
    // monitor is looked up once one is there, and none is started for it.
    bool waitForServer_ = false;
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
