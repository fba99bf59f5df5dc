#include "platform/pulse/PulseRecordStream.h"

#include <pulse/pulseaudio.h>

#include <poll.h>

#include <algorithm>
#include <cstring>
#include <thread>

namespace ov::pulse {

namespace {

using Clock = std::chrono::steady_clock;

// Whole milliseconds from now to `deadline`, rounded up, at least 0 (and
// short enough for the loop's timeout in microseconds).
int msUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return int(std::clamp<long long>(left, 0, 100000));
}

} // namespace

PulseRecordStream::PulseRecordStream(std::string source, int channels, int rate, std::uint32_t fragmentBytes)
    : source_(std::move(source))
    , channels_(channels)
    , rate_(rate)
    , fragmentBytes_(fragmentBytes)
    , loop_(pa_mainloop_new())
    , stamps_(rate * channels * 2)
{
    // The loop's poll looks at the interrupt after the loop has cleared its
    // wake-ups and before it sleeps: an interrupt at any moment ends the
    // wait (one just before is seen here, one after wakes the poll).
    if (loop_)
        pa_mainloop_set_poll_func(loop_, &PulseRecordStream::pollUnlessInterrupted, this);
}

PulseRecordStream::~PulseRecordStream()
{
    close();
    if (loop_)
        pa_mainloop_free(loop_);
}

int PulseRecordStream::pollUnlessInterrupted(pollfd* fds, unsigned long count, int timeoutMs, void* self)
{
    if (static_cast<PulseRecordStream*>(self)->interrupted_)
        return 0;
    return ::poll(fds, nfds_t(count), timeoutMs);
}

void PulseRecordStream::onMoved(pa_stream*, void* self)
{
    static_cast<PulseRecordStream*>(self)->moved_ = true;
}

// The server moves a stream whose source went away (a microphone unplugged)
// to another source, whose sound is not what was asked for. A stream of the
// server's default source follows the default as it should.
bool PulseRecordStream::movedAway()
{
    if (!moved_ || source_.empty())
        return false;
    moved_ = false;
    const char* now = pa_stream_get_device_name(stream_);
    if (!now || source_ == now)
        return false;
    movedTo_ = now;
    return true;
}

bool PulseRecordStream::iterate(int timeoutMs)
{
    if (pa_mainloop_prepare(loop_, timeoutMs < 0 ? -1 : timeoutMs * 1000) < 0)
        return false;
    if (pa_mainloop_poll(loop_) < 0)
        return false;
    return pa_mainloop_dispatch(loop_) >= 0;
}

void PulseRecordStream::interrupt()
{
    interrupted_ = true;
    if (loop_)
        pa_mainloop_wakeup(loop_);
}

bool PulseRecordStream::contextGood() const
{
    return context_ && PA_CONTEXT_IS_GOOD(pa_context_get_state(context_));
}

bool PulseRecordStream::streamGood() const
{
    return stream_ && PA_STREAM_IS_GOOD(pa_stream_get_state(stream_));
}

bool PulseRecordStream::open(std::chrono::milliseconds bound, bool mayStartServer)
{
    close();
    if (!loop_ || channels_ <= 0 || rate_ <= 0)
        return false;
    const Clock::time_point deadline = Clock::now() + bound;
    context_ = pa_context_new(pa_mainloop_get_api(loop_), "vantiro");
    if (!context_
        || pa_context_connect(context_, nullptr, mayStartServer ? PA_CONTEXT_NOFLAGS : PA_CONTEXT_NOAUTOSPAWN, nullptr)
            < 0) {
        close();
        return false;
    }
    while (contextGood() && pa_context_get_state(context_) != PA_CONTEXT_READY) {
        if (interrupted_ || Clock::now() >= deadline || !iterate(msUntil(deadline))) {
            close();
            return false;
        }
    }
    if (!contextGood()) {
        close();
        return false;
    }
    pa_sample_spec format {};
    format.format = PA_SAMPLE_S16LE;
    format.channels = std::uint8_t(channels_);
    format.rate = std::uint32_t(rate_);
    // Fragments of one block keep the latency at one block's length.
    pa_buffer_attr attributes {};
    attributes.maxlength = std::uint32_t(-1);
    attributes.fragsize = fragmentBytes_;
    stream_ = pa_stream_new(context_, "capture", &format, nullptr);
    moved_ = false;
    if (stream_)
        pa_stream_set_moved_callback(stream_, &PulseRecordStream::onMoved, this);
    if (!stream_
        || pa_stream_connect_record(stream_, source_.empty() ? nullptr : source_.c_str(), &attributes,
               PA_STREAM_ADJUST_LATENCY)
            < 0) {
        close();
        return false;
    }
    while (streamGood() && pa_stream_get_state(stream_) != PA_STREAM_READY) {
        if (interrupted_ || Clock::now() >= deadline || !iterate(msUntil(deadline))) {
            close();
            return false;
        }
    }
    if (!streamGood()) {
        close();
        return false;
    }
    pending_.clear();
    stamps_.reset();
    return true;
}

void PulseRecordStream::close()
{
    if (stream_) {
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }
    if (context_) {
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    pending_.clear();
    stamps_.reset();
}

PulseRecordStream::Read PulseRecordStream::read(void* data, std::size_t bytes, Clock::time_point& taken)
{
    auto* out = static_cast<std::uint8_t*>(data);
    // Everything that came is taken as it is seen, not only what this block
    // needs: a source that hands seconds at once (PulseAudio's sine source
    // hands two) has all of them here, and each piece is timed by when it
    // came rather than by a later read.
    // Whether the loop has looked for what the server sent since the last
    // piece was taken.
    bool looked = false;
    for (;;) {
        if (interrupted_)
            return Read::Interrupted;
        if (!contextGood() || !streamGood()) {
            close();
            return Read::Lost;
        }
        if (movedAway()) {
            close();
            return Read::Moved;
        }
        const void* fragment = nullptr;
        std::size_t length = 0;
        if (pa_stream_peek(stream_, &fragment, &length) < 0) {
            close();
            return Read::Lost;
        }
        if (length > 0) {
            if (fragment)
                pending_.insert(pending_.end(), static_cast<const std::uint8_t*>(fragment),
                    static_cast<const std::uint8_t*>(fragment) + length);
            else
                pending_.resize(pending_.size() + length, 0); // a hole in the stream: silence
            stamps_.pieceCame(length, Clock::now());
            pa_stream_drop(stream_);
            looked = false;
            continue;
        }
        if (pending_.size() >= bytes && looked)
            break;
        // What the server sent meanwhile, without waiting, until nothing
        // more is there (a large piece comes over the socket in parts, and
        // a part taken later would seem taken later); then, when the block
        // is still short, until more comes.
        if (!iterate(pending_.size() >= bytes ? 0 : -1)) {
            close();
            return Read::Lost;
        }
        looked = true;
    }
    std::memcpy(out, pending_.data(), bytes);
    taken = stamps_.take(bytes, Clock::now());
    pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(bytes));
    return Read::Done;
}

bool PulseRecordStream::waitUntil(Clock::time_point deadline)
{
    while (!interrupted_ && Clock::now() < deadline)
        if (!iterate(msUntil(deadline)))
            break;
    // A loop that failed still waits out the time, without it.
    while (!interrupted_ && Clock::now() < deadline)
        std::this_thread::sleep_for(std::min<Clock::duration>(deadline - Clock::now(), std::chrono::milliseconds(10)));
    return !interrupted_;
}

} // namespace ov::pulse
