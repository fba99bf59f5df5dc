/*
 * Records the test microphone on a background thread and keeps one peak for each block read. The
 * mutex guards the peaks and the stop flag, and each new peak wakes those waiting on a condition.
 */
#include "tests/platform/pulse/SinkListener.h"

#include <pulse/simple.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// 48000 frames of 4 bytes, over 500 blocks a second: 384 bytes, or 96 frames.
constexpr std::size_t kBlockBytes = 48000 * 4 / 500;

} // namespace

SinkListener::SinkListener()
{
    pa_sample_spec format {PA_SAMPLE_S16LE, 48000, 2};
    pa_buffer_attr attr {};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.fragsize = kBlockBytes;
    stream_ = pa_simple_new(nullptr, "sink-listener", PA_STREAM_RECORD, "test_mic", "listen", &format, nullptr,
        &attr, nullptr);
    if (stream_)
        thread_ = std::thread([this] { run(); });
}

SinkListener::~SinkListener()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    // The thread sees the flag only between reads, and the stream must outlive its last one.
    if (thread_.joinable())
        thread_.join();
    if (stream_)
        pa_simple_free(stream_);
}

void SinkListener::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    peaks_.clear();
}

std::vector<int> SinkListener::heard()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return peaks_;
}

bool SinkListener::waitUntil(const std::function<bool(const std::vector<int>&)>& test, std::chrono::seconds bound)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // The test runs with the mutex held, so it must not call clear() or heard().
    return heard_.wait_for(lock, bound, [&] { return test(peaks_); });
}

void SinkListener::run()
{
    std::int16_t block[kBlockBytes / 2];
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_)
                return;
        }
        // Read without the lock, as this blocks until a whole block has come.
        if (pa_simple_read(stream_, block, sizeof block, nullptr) < 0)
            return;
        int peak = 0;
        for (std::int16_t s : block)
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        {
            std::lock_guard<std::mutex> lock(mutex_);
            peaks_.push_back(peak);
        }
        heard_.notify_all();
    }
}
