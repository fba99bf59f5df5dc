#include "platform/echotap/PulseCirculator.h"

#include "platform/pulse/MonitorHold.h"
#include "platform/pulse/PulseServer.h"
#include "platform/threads/ThreadName.h"
#include "platform/tracewell/Logger.h"

#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace ov::echotap {

namespace {
constexpr const char* kLogSource = "platform\\echotap";
} // namespace

PulseCirculator::~PulseCirculator()
{
    Stop();
}

void PulseCirculator::Release()
{
    delete this;
}

void PulseCirculator::SetEventSink(ILoopBackAudioEvent* sink)
{
    sink_ = sink;
}

bool PulseCirculator::GetFormat(WAVEFORMATEX* format)
{
    if (!format)
        return false;
    std::optional<ov::pulse::SourceInfo> monitor = ov::pulse::defaultSinkMonitor();
    waitForServer_ = !monitor && !ov::pulse::serverAnswers();
    if (waitForServer_) {
        // No server now: the monitor of whatever sink is the default once
        // one is there, in stereo at 48 kHz (the server converts).
        monitor = ov::pulse::SourceInfo {{}, {}, 2, 48000, true};
    }
    if (!monitor || monitor->channels <= 0 || monitor->rate <= 0)
        return false;
    monitor_ = monitor->name;
    format->wFormatTag = WAVE_FORMAT_PCM;
    format->nChannels = std::uint16_t(monitor->channels);
    format->nSamplesPerSec = std::uint32_t(monitor->rate);
    format->wBitsPerSample = 16;
    format->nBlockAlign = std::uint16_t(format->nChannels * 2);
    format->nAvgBytesPerSec = format->nSamplesPerSec * format->nBlockAlign;
    format->cbSize = 0;
    return true;
}

bool PulseCirculator::Init(int channels, int sampleRate, int bitsPerSample)
{
    if (channels <= 0 || sampleRate <= 0 || bitsPerSample != 16)
        return false;
    if (monitor_.empty() && !waitForServer_) {
        const std::optional<ov::pulse::SourceInfo> monitor = ov::pulse::defaultSinkMonitor();
        if (!monitor)
            return false;
        monitor_ = monitor->name;
    }
    channels_ = std::min(channels, 2);
    rate_ = sampleRate;
    return true;
}

int PulseCirculator::Start()
{
    if (running_ || rate_ <= 0)
        return -1;
    running_ = true;
    thread_ = std::thread([this] { run(); });
    return 0;
}

namespace {

using Clock = std::chrono::steady_clock;

Clock::duration toDuration(double ms)
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(ms));
}

// One pass of the loop, waiting at most `timeoutMs`; false when the loop
// failed.
bool iterate(pa_mainloop* loop, int timeoutMs)
{
    return pa_mainloop_prepare(loop, timeoutMs * 1000) >= 0 && pa_mainloop_poll(loop) >= 0
        && pa_mainloop_dispatch(loop) >= 0;
}

// The state of a context or stream, driven until it is ready, failed, the
// deadline passed or the circulator is stopped.
template <typename State>
bool waitUntilReady(pa_mainloop* loop, const std::atomic<bool>& running, Clock::time_point deadline, State state)
{
    while (running) {
        const int now = state();
        if (now == 1)
            return true;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (now < 0 || left <= 0 || !iterate(loop, int(std::min<long long>(left, 100000))))
            return false;
    }
    return false;
}

} // namespace

// The loop's poll looks at the running flag after the loop has cleared its
// wake-ups and before it sleeps, so that a stop at any moment ends a wait.
int PulseCirculator::pollWhileRunning(pollfd* fds, unsigned long count, int timeoutMs, void* self)
{
    if (!static_cast<PulseCirculator*>(self)->running_)
        return 0;
    return ::poll(fds, nfds_t(count), timeoutMs);
}

void PulseCirculator::run()
{
    setThreadName("echotap");
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop)
        return;
    pa_mainloop_set_poll_func(loop, &PulseCirculator::pollWhileRunning, this);
    {
        std::lock_guard lock(loopMutex_);
        loop_ = loop;
    }
    bool first = true;
    std::optional<Clock::time_point> awaySince;
    long long handed = 0;
    while (running_) {
        const bool opened = record(loop, first ? kOpenWaitMs : kReopenWaitMs, awaySince);
        first = false;
        if (!running_)
            break;
        if (opened || !awaySince) {
            awaySince = Clock::now();
            handed = 0;
            if (opened)
                OV_LOG(ov::logger::kWarning, kLogSource, __LINE__,
                    "loop-back of " << monitorText() << " went away (sound server gone?); silence until it is back");
            else
                OV_LOG(ov::logger::kWarning, kLogSource, __LINE__,
                    "loop-back of " << monitorText() << " is not there (no sound server?); silence until it is");
        }
        silence(*awaySince, handed, kReopenEveryMs);
    }
    {
        std::lock_guard lock(loopMutex_);
        loop_ = nullptr;
    }
    pa_mainloop_free(loop);
}

bool PulseCirculator::record(pa_mainloop* loop, int waitMs, std::optional<Clock::time_point>& awaySince)
{
    if (waitForServer_ && monitor_.empty()) {
        // The default sink's monitor, once a server names one.
        const std::optional<ov::pulse::SourceInfo> monitor = ov::pulse::defaultSinkMonitor();
        if (!monitor)
            return false;
        monitor_ = monitor->name;
    }
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "vantiro");
    pa_stream* stream = nullptr;
    bool opened = false;
    const int frame = channels_ * 2;
    // A server that went away is waited for, not started.
    const pa_context_flags_t flags = awaySince || waitForServer_ ? PA_CONTEXT_NOAUTOSPAWN : PA_CONTEXT_NOFLAGS;
    if (context && pa_context_connect(context, nullptr, flags, nullptr) >= 0
        && waitUntilReady(loop, running_, deadline, [&] {
               const pa_context_state_t state = pa_context_get_state(context);
               return state == PA_CONTEXT_READY ? 1 : PA_CONTEXT_IS_GOOD(state) ? 0 : -1;
           })) {
        pa_sample_spec sampleFormat {};
        sampleFormat.format = PA_SAMPLE_S16LE;
        sampleFormat.channels = std::uint8_t(channels_);
        sampleFormat.rate = std::uint32_t(rate_);
        pa_buffer_attr attributes {};
        attributes.maxlength = std::uint32_t(-1);
        attributes.fragsize = kBlockBytes;
        stream = pa_stream_new(context, "loop-back", &sampleFormat, nullptr);
        // The stream's time follows the server's latest word, back as well
        // as forth: held never to go back, it stood still after a sink
        // re-rendered what lay ahead (another stream started on it), and
        // said blocks were heard that were yet to be. The stream stays on
        // its monitor: the server moves a capture that may move to its
        // default source when that changes (a microphone unplugged and
        // plugged in again), and the loop-back would record the
        // microphone. A monitor that goes ends the stream, and it is
        // opened again once the monitor is back, as when the server goes.
        if (stream
            && pa_stream_connect_record(stream, monitor_.c_str(), &attributes,
                   pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_ADJUST_LATENCY
                       | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_NOT_MONOTONIC | PA_STREAM_DONT_MOVE))
                >= 0
            && waitUntilReady(loop, running_, deadline, [&] {
                   const pa_stream_state_t state = pa_stream_get_state(stream);
                   return state == PA_STREAM_READY ? 1 : PA_STREAM_IS_GOOD(state) ? 0 : -1;
               })) {
            opened = true;
            if (awaySince) {
                const auto awayMs
                    = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - *awaySince).count();
                OV_LOG(ov::logger::kNotice, kLogSource, __LINE__,
                    "loop-back of " << monitorText() << " is back after " << awayMs << " ms; recording it again");
                awaySince.reset();
            }
            readBlocks(loop, stream, frame);
        }
    }
    if (stream) {
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
    }
    if (context) {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    return opened;
}

void PulseCirculator::silence(Clock::time_point since, long long& handed, int ms)
{
    const int frame = channels_ * 2;
    const std::size_t blockBytes = std::size_t(kBlockBytes / frame * frame);
    const std::vector<std::uint8_t> quiet(blockBytes, 0);
    const double bytesPerMs = double(rate_) * frame / 1000.0;
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(ms);
    while (running_) {
        const Clock::time_point due = since
            + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(
                double(handed + static_cast<long long>(blockBytes)) / bytesPerMs));
        const Clock::time_point next = std::min(due, until);
        waitFor(std::chrono::duration<double, std::milli>(next - Clock::now()).count());
        if (!running_ || due > until)
            return;
        const auto heardAgo = Clock::now() - (since + toDuration(double(handed) / bytesPerMs));
        const double heardAgoUs = std::chrono::duration<double, std::micro>(heardAgo).count();
        LoopBackBlock block {
            std::int32_t(blockBytes), channels_, rate_, std::int32_t(std::clamp(heardAgoUs, 0.0, 2e9)), quiet.data()};
        if (ILoopBackAudioEvent* sink = sink_)
            sink->onLoopBackAudio(&block);
        handed += static_cast<long long>(blockBytes);
    }
}

// A monitor hands on what its sink renders, and a sink renders ahead of
// what is heard by up to its latency (tens of milliseconds; seconds on an
// idle sink). Whoever receives the loop-back stamps sound by when it
// arrives, as with a microphone, so each block is held until it is heard:
// sound played with pictures then lies with them in a recording.
void PulseCirculator::readBlocks(pa_mainloop* loop, pa_stream* stream, int frame)
{
    const std::size_t blockBytes = std::size_t(kBlockBytes / frame * frame);
    std::vector<std::uint8_t> pending;
    while (running_ && PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) {
        const void* data = nullptr;
        std::size_t bytes = 0;
        if (pa_stream_peek(stream, &data, &bytes) < 0)
            break;
        if (bytes == 0) {
            if (pa_mainloop_iterate(loop, 1, nullptr) < 0)
                break;
            continue;
        }
        if (data)
            pending.insert(
                pending.end(), static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + bytes);
        else
            pending.resize(pending.size() + bytes, 0); // a hole in the stream: silence
        pa_stream_drop(stream);
        while (pending.size() >= blockBytes && running_) {
            // When the block's last sample is heard: the server's timing
            // tells it for the sample after all read so far (negative
            // while it is yet to be heard), and only a word the server gave
            // after the block came is taken (MonitorHold). A block yet to
            // be heard is held until it is.
            const double blockMs = double(blockBytes) / frame * 1000.0 / rate_;
            const double heldMs = double(pending.size() - blockBytes) / frame * 1000.0 / rate_;
            bool answered = false; // the server answered a question asked after the block came
            const auto timing = [&]() -> std::optional<ov::pulse::MonitorHold::Timing> {
                pa_usec_t latency = 0;
                int negative = 0;
                if (pa_stream_get_latency(stream, &latency, &negative) != 0)
                    return std::nullopt;
                return ov::pulse::MonitorHold::Timing {
                    (negative ? double(latency) : -double(latency)) / 1000.0, answered};
            };
            std::optional<double> holdMs;
            pa_operation* asked = nullptr;
            int tries = 0;
            while (running_ && !(holdMs = ov::pulse::MonitorHold::holdMs(timing(), heldMs, tries < kTimingTries))) {
                ++tries;
                if (!asked && !(asked = pa_stream_update_timing_info(stream, nullptr, nullptr))) {
                    tries = kTimingTries;
                    continue;
                }
                if (pa_mainloop_iterate(loop, 1, nullptr) < 0)
                    break;
                if (pa_operation_get_state(asked) != PA_OPERATION_RUNNING) {
                    answered = pa_operation_get_state(asked) == PA_OPERATION_DONE;
                    tries = answered ? tries : kTimingTries;
                    pa_operation_unref(asked);
                    asked = nullptr;
                }
            }
            if (asked) {
                pa_operation_cancel(asked);
                pa_operation_unref(asked);
            }
            if (holdMs && *holdMs > 0)
                waitFor(*holdMs);
            // Heard by now, at the latest, and told so. (Where the server
            // says it was heard earlier, it is not believed: its figures
            // wander by tens of milliseconds and lie off by half a second
            // while a stream settles, and the receiver counts a stream from
            // its least late blocks.)
            LoopBackBlock block {std::int32_t(blockBytes), channels_, rate_,
                std::int32_t(std::llround(blockMs * 1000.0)), pending.data()};
            if (ILoopBackAudioEvent* sink = sink_)
                sink->onLoopBackAudio(&block);
            pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(blockBytes));
        }
    }
}

std::string PulseCirculator::monitorText() const
{
    return monitor_.empty() ? std::string("the default sink") : monitor_;
}

void PulseCirculator::waitFor(double ms)
{
    std::unique_lock lock(loopMutex_);
    stopped_.wait_for(lock, std::chrono::microseconds(std::int64_t(ms * 1000)), [this] { return !running_; });
}

void PulseCirculator::Stop()
{
    {
        std::lock_guard lock(loopMutex_);
        running_ = false;
        if (loop_)
            pa_mainloop_wakeup(loop_);
    }
    stopped_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void PulseCirculator::Uninit()
{
    Stop();
    channels_ = 0;
    rate_ = 0;
}

} // namespace ov::echotap
