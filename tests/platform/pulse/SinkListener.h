#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct pa_simple;

// What a private PulseAudio server's sink carries (through its "test_mic"),
// as the peak of each 2 ms block, heard on a thread of its own.
class SinkListener {
public:
    SinkListener();
    ~SinkListener();
    SinkListener(const SinkListener&) = delete;
    SinkListener& operator=(const SinkListener&) = delete;

    bool ok() const { return stream_ != nullptr; }
    // The blocks heard from now on.
    void clear();
    std::vector<int> heard();
    // Waits until the blocks heard since clear() pass the test. The bound
    // only keeps a broken player from hanging the run.
    bool waitUntil(const std::function<bool(const std::vector<int>&)>& test,
        std::chrono::seconds bound = std::chrono::seconds(20));

private:
    void run();

    pa_simple* stream_ = nullptr;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable heard_;
    std::vector<int> peaks_;
    bool stop_ = false;
};
