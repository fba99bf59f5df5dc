#include "platform/pulse/PulseSoundStream.h"

#include "platform/tracewell/Logger.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>

#if defined(VANTIRO_THREAD_SANITIZER)
#include <sanitizer/tsan_interface.h>
#endif

namespace ov::pulse {

namespace {

constexpr const char* kLogSource = "platform\\pulse\\soundstream";
constexpr std::size_t kFrameBytes = sizeof(std::int16_t) * PulseSoundStream::kChannels;

constexpr std::uint32_t bytesOfMs(std::uint32_t ms)
{
    return static_cast<std::uint32_t>(PulseSoundStream::kRate / 1000 * ms * kFrameBytes);
}

// The smallest piece the server asks for.
constexpr std::uint32_t kRequestBytes = bytesOfMs(5);

bool isDefault(const std::string& description)
{
    return description.empty() || description == "Default";
}

// The race detector does not see the loop's lock, which PulseAudio takes
// inside its own library: it is told when the lock is held. No code in
// other builds.
void lockTaken([[maybe_unused]] pa_threaded_mainloop* loop)
{
#if defined(VANTIRO_THREAD_SANITIZER)
    __tsan_acquire(loop);
#endif
}

void lockLeft([[maybe_unused]] pa_threaded_mainloop* loop)
{
#if defined(VANTIRO_THREAD_SANITIZER)
    __tsan_release(loop);
#endif
}

// A record made by one thread and read by the loop's thread in the server's
// answer to a request: the answer comes after the request was sent, which the
// detector cannot see either. No code in other builds.
void handOver([[maybe_unused]] const void* record)
{
#if defined(VANTIRO_THREAD_SANITIZER)
    __tsan_release(const_cast<void*>(record));
#endif
}

void takeOver([[maybe_unused]] const void* record)
{
#if defined(VANTIRO_THREAD_SANITIZER)
    __tsan_acquire(const_cast<void*>(record));
#endif
}

// The loop's lock for one call from outside the loop's thread.
class Locked {
public:
    explicit Locked(pa_threaded_mainloop* loop)
        : loop_(loop)
    {
        if (loop_) {
            pa_threaded_mainloop_lock(loop_);
            lockTaken(loop_);
        }
    }
    ~Locked()
    {
        if (loop_) {
            lockLeft(loop_);
            pa_threaded_mainloop_unlock(loop_);
        }
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

// A callback of the server's: the loop's thread runs it with the lock held.
class OnLoop {
public:
    explicit OnLoop(pa_threaded_mainloop* loop)
        : loop_(loop)
    {
        lockTaken(loop_);
    }
    ~OnLoop() { lockLeft(loop_); }
    OnLoop(const OnLoop&) = delete;
    OnLoop& operator=(const OnLoop&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

} // namespace

// Everything below runs with the loop's lock held: on the loop's thread in
// the server's callbacks, or under Locked in the public calls.
struct PulseSoundStream::Impl {
    Source source;
    Options options;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    std::string description; // the sink asked for
    std::string sinkName; // the server's name of it; empty for the default
    std::string streamSink; // the sink the open stream plays on
    unsigned lookups = 0; // the sink lookup that counts
    bool startWhenOpen = false;
    bool failureLogged = false;
    std::atomic<bool> open {false};

    bool contextUsable() const
    {
        return context && PA_CONTEXT_IS_GOOD(pa_context_get_state(context));
    }
    bool streamReady() const { return stream && pa_stream_get_state(stream) == PA_STREAM_READY; }

    void connect()
    {
        dropContext();
        context = pa_context_new(pa_threaded_mainloop_get_api(loop), (std::string("Vantiro ") + options.name).c_str());
        if (!context)
            return;
        pa_context_set_state_callback(context, &Impl::onContextState, this);
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            logFailure("no sound server answers");
    }

    void dropContext()
    {
        dropStream();
        if (!context)
            return;
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
    }

    void dropStream()
    {
        open = false;
        if (!stream)
            return;
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_set_write_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
        stream = nullptr;
    }

    void logFailure(const char* what)
    {
        if (failureLogged)
            return;
        failureLogged = true;
        OV_LOG(ov::logger::kWarning, kLogSource, __LINE__, options.name << " cannot play: " << what);
    }

    static void onContextState(pa_context* c, void* self)
    {
        auto* impl = static_cast<Impl*>(self);
        const OnLoop held(impl->loop);
        switch (pa_context_get_state(c)) {
        case PA_CONTEXT_READY:
            impl->lookUpSink();
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            impl->dropStream();
            impl->logFailure(pa_strerror(pa_context_errno(c)));
            break;
        default:
            break;
        }
    }

    // Finds the server's name of the described sink, then opens the stream
    // there (again only when the sink changed).
    void lookUpSink()
    {
        const unsigned lookup = ++lookups;
        if (isDefault(description)) {
            sinkFound(lookup, std::string());
            return;
        }
        struct Search {
            Impl* impl;
            unsigned lookup;
            std::string found;
        };
        auto* search = new Search {this, lookup, {}};
        handOver(search);
        pa_operation* operation = pa_context_get_sink_info_list(
            context,
            [](pa_context*, const pa_sink_info* info, int last, void* data) {
                takeOver(data);
                auto* s = static_cast<Search*>(data);
                const OnLoop held(s->impl->loop);
                if (last == 0 && info) {
                    if (s->found.empty()
                        && ((info->description && s->impl->description == info->description)
                            || (info->name && s->impl->description == info->name)))
                        s->found = info->name;
                    return;
                }
                s->impl->sinkFound(s->lookup, s->found);
                delete s;
            },
            search);
        if (operation)
            pa_operation_unref(operation);
        else
            delete search;
    }

    void sinkFound(unsigned lookup, const std::string& name)
    {
        if (lookup != lookups)
            return;
        sinkName = name;
        if (!stream || !PA_STREAM_IS_GOOD(pa_stream_get_state(stream)) || streamSink != sinkName)
            openStream();
    }

    void openStream()
    {
        dropStream();
        const pa_sample_spec format {PA_SAMPLE_S16LE, static_cast<std::uint32_t>(kRate), kChannels};
        stream = pa_stream_new(context, options.name, &format, nullptr);
        if (!stream) {
            logFailure(pa_strerror(pa_context_errno(context)));
            return;
        }
        pa_stream_set_state_callback(stream, &Impl::onStreamState, this);
        pa_stream_set_write_callback(
            stream,
            [](pa_stream*, std::size_t bytes, void* self) {
                auto* impl = static_cast<Impl*>(self);
                const OnLoop held(impl->loop);
                impl->pull(bytes);
            },
            this);
        pa_buffer_attr attr {};
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.tlength = aheadBytes();
        attr.prebuf = static_cast<std::uint32_t>(-1);
        attr.minreq = kRequestBytes;
        attr.fragsize = static_cast<std::uint32_t>(-1);
        streamSink = sinkName;
        if (pa_stream_connect_playback(stream, sinkName.empty() ? nullptr : sinkName.c_str(), &attr,
                pa_stream_flags_t(
                    PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE),
                nullptr, nullptr)
            < 0) {
            logFailure(pa_strerror(pa_context_errno(context)));
            dropStream();
        }
    }

    static void onStreamState(pa_stream* s, void* self)
    {
        auto* impl = static_cast<Impl*>(self);
        const OnLoop held(impl->loop);
        switch (pa_stream_get_state(s)) {
        case PA_STREAM_READY:
            impl->open = true;
            impl->failureLogged = false;
            if (impl->startWhenOpen) {
                impl->startWhenOpen = false;
                impl->start();
            }
            break;
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            impl->open = false;
            break;
        default:
            break;
        }
    }

    // Writes what the source has, up to `bytes`.
    void pull(std::size_t bytes)
    {
        if (!streamReady())
            return;
        while (bytes >= kFrameBytes) {
            void* data = nullptr;
            std::size_t room = bytes - bytes % kFrameBytes;
            if (pa_stream_begin_write(stream, &data, &room) < 0 || !data)
                return;
            room -= room % kFrameBytes;
            const std::size_t frames
                = room ? source(static_cast<std::int16_t*>(data), room / kFrameBytes, heardAtUs()) : 0;
            if (frames == 0) {
                pa_stream_cancel_write(stream);
                return;
            }
            if (pa_stream_write(stream, data, frames * kFrameBytes, nullptr, 0, PA_SEEK_RELATIVE) < 0)
                return;
            if (frames * kFrameBytes < room)
                return;
            bytes -= frames * kFrameBytes;
        }
    }

    std::uint32_t aheadBytes() const { return bytesOfMs(options.aheadMs); }

    // When what is written next will be heard: after what the server holds
    // for this stream and the sink's own latency.
    std::int64_t heardAtUs() const
    {
        pa_usec_t latency = 0;
        int negative = 0;
        if (pa_stream_get_latency(stream, &latency, &negative) != 0)
            return 0;
        const std::int64_t now = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now().time_since_epoch())
                                     .count();
        return negative ? now - std::int64_t(latency) : now + std::int64_t(latency);
    }

    void flush()
    {
        if (pa_operation* operation = pa_stream_flush(stream, nullptr, nullptr))
            pa_operation_unref(operation);
    }

    // A new sound: whatever the server still holds goes, the new samples
    // take its place and play without waiting for the buffer to fill.
    void start()
    {
        flush();
        // More than the server asked for is allowed: right after the flush
        // it has not asked yet.
        pull(std::max<std::size_t>(aheadBytes(), pa_stream_writable_size(stream)));
        if (pa_operation* operation = pa_stream_trigger(stream, nullptr, nullptr))
            pa_operation_unref(operation);
    }
};

PulseSoundStream::PulseSoundStream(Source source)
    : PulseSoundStream(std::move(source), Options())
{
}

PulseSoundStream::PulseSoundStream(Source source, Options options)
    : impl_(std::make_unique<Impl>())
{
    impl_->source = std::move(source);
    impl_->options = options;
    impl_->loop = pa_threaded_mainloop_new();
    if (!impl_->loop)
        return;
    pa_threaded_mainloop_set_name(impl_->loop, "pulse-sounds");
    if (pa_threaded_mainloop_start(impl_->loop) < 0) {
        pa_threaded_mainloop_free(impl_->loop);
        impl_->loop = nullptr;
        return;
    }
    Locked lock(impl_->loop);
    impl_->connect();
}

PulseSoundStream::~PulseSoundStream()
{
    if (!impl_->loop)
        return;
    {
        Locked lock(impl_->loop);
        impl_->dropContext();
    }
    pa_threaded_mainloop_stop(impl_->loop);
    pa_threaded_mainloop_free(impl_->loop);
}

void PulseSoundStream::setOutput(const std::string& description)
{
    Locked lock(impl_->loop);
    const bool changed = description != impl_->description;
    impl_->description = description;
    if (changed && impl_->context && pa_context_get_state(impl_->context) == PA_CONTEXT_READY)
        impl_->lookUpSink();
}

void PulseSoundStream::restart()
{
    if (!impl_->loop)
        return;
    Locked lock(impl_->loop);
    if (!impl_->contextUsable()) {
        // The server went away (or never answered): try again; the sound
        // starts once the stream is open.
        impl_->startWhenOpen = true;
        impl_->connect();
        return;
    }
    if (!impl_->streamReady()) {
        impl_->startWhenOpen = true;
        // A stream the server closed (its sink went away) is opened again.
        const bool closed = !impl_->stream || !PA_STREAM_IS_GOOD(pa_stream_get_state(impl_->stream));
        if (closed && pa_context_get_state(impl_->context) == PA_CONTEXT_READY)
            impl_->lookUpSink();
        return;
    }
    impl_->start();
}

void PulseSoundStream::stop()
{
    if (!impl_->loop)
        return;
    Locked lock(impl_->loop);
    impl_->startWhenOpen = false;
    if (impl_->streamReady())
        impl_->flush();
}

void PulseSoundStream::kick()
{
    if (!impl_->loop)
        return;
    Locked lock(impl_->loop);
    if (!impl_->streamReady())
        return;
    impl_->pull(pa_stream_writable_size(impl_->stream));
}

bool PulseSoundStream::ready() const
{
    return impl_->open;
}

} // namespace ov::pulse
