#include "platform/pipewire/PipeWireVideoSource.h"

#include "platform/pipewire/PipeWireConsumers.h"

#include <pipewire/pipewire.h>
#include <spa/pod/builder.h>
#include <spa/utils/result.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <mutex>

namespace {

constexpr std::int64_t kNsPerSecond = 1000000000;
constexpr int kStartSeconds = 5; // how long start() waits for the server to make the node
// Buffers the node offers unless a consumer asks for more: each picture is
// written into the next, and fewer buffers stay warm in the caches.
constexpr int kBuffers = 3;
// How often a node whose server went away tries to connect again: a
// restarted server is back within a second, and a connect that finds no
// server costs next to nothing.
constexpr std::int64_t kRetryNs = 500000000;
// The longest sendPicture() waits for the node's thread: a picture takes a
// millisecond, but a loaded machine may keep the thread from running for a
// while, and a caller that must stop never waits longer than this.
constexpr auto kSendWait = std::chrono::seconds(1);

std::int64_t monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * kNsPerSecond + now.tv_nsec;
}

} // namespace

struct PipeWireVideoSource::Loop {
    explicit Loop(const Options& o)
        : options(o)
        , offer(o.sizes, o.framesPerSecond)
    {
    }

    Options options;
    VideoFormatOffer offer;
    Handler* handler = nullptr;
    pw_thread_loop* thread = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    spa_hook coreListener {};
    pw_stream* stream = nullptr;
    spa_hook streamListener {};
    spa_source* send = nullptr; // sendPicture() wakes the loop's thread with it
    spa_source* retry = nullptr; // connects again after the server went away
    spa_source* rename = nullptr; // setDescription() wakes the loop's thread with it
    int watchFd = -1; // inotify on the watched file's folder
    spa_source* watch = nullptr;
    std::unique_ptr<PipeWireConsumers> consumers;
    std::vector<std::uint8_t> formatPods;
    std::vector<const spa_pod*> formats;

    // Written on the loop's thread; read by start() under the loop lock and
    // by nodeId() on any thread.
    std::atomic<std::uint32_t> nodeId {SPA_ID_INVALID};
    std::string failure;
    bool settled = false;
    bool started = false; // start() has handed the node out
    bool away = false; // the server went away and the node is not back yet
    bool remade = false; // the node was made again under a new name and is not there yet
    bool streaming = false;

    VideoBufferLayout layout; // the consumer's format; size 0 while none
    std::uint64_t sequence = 0;
    bool pictureWent = false; // the last process call queued a picture
    // The buffer that holds the last picture handed on, while the node's
    // buffers and format stay; null otherwise.
    pw_buffer* lastQueued = nullptr;

    // sendPicture()'s requests and their answers: requests are numbered, and
    // the loop's thread answers all asked so far at once.
    std::mutex sendMutex;
    std::condition_variable sendAnswered;
    std::uint64_t sendsAsked = 0;
    std::uint64_t sendsAnswered = 0;
    bool lastWent = false;
    bool closing = false;

    ~Loop();
    bool prepare(std::string* error);
    bool connect(std::string* error);
    bool makeStream(std::string* error);
    void dropStream();
    void disconnect();
    void lose(const std::string& reason);
    void retryIn(std::int64_t ns);
    void setStreaming(bool on);
    void watchFile(pw_loop* loop);

    static void onCoreError(void* data, std::uint32_t id, int seq, int res, const char* message);
    static void onStateChanged(void* data, pw_stream_state old, pw_stream_state state, const char* error);
    static void onParamChanged(void* data, std::uint32_t id, const spa_pod* param);
    static void onProcess(void* data);
    static void onRemoveBuffer(void* data, pw_buffer* buffer);
    static void onSend(void* data, std::uint64_t count);
    static void onRetry(void* data, std::uint64_t expirations);
    static void onRename(void* data, std::uint64_t count);
    static void onWatch(void* data, int fd, std::uint32_t mask);
};

PipeWireVideoSource::Loop::~Loop()
{
    {
        std::lock_guard<std::mutex> lock(sendMutex);
        closing = true;
    }
    sendAnswered.notify_all();
    if (thread)
        pw_thread_loop_lock(thread);
    // Unhooked first: the stream's last state change must not reach the
    // handler while it goes.
    disconnect();
    if (send)
        pw_loop_destroy_source(pw_thread_loop_get_loop(thread), send);
    if (retry)
        pw_loop_destroy_source(pw_thread_loop_get_loop(thread), retry);
    if (rename)
        pw_loop_destroy_source(pw_thread_loop_get_loop(thread), rename);
    if (watch)
        pw_loop_destroy_source(pw_thread_loop_get_loop(thread), watch);
    if (watchFd >= 0)
        ::close(watchFd);
    if (thread) {
        pw_thread_loop_unlock(thread);
        pw_thread_loop_stop(thread);
    }
    if (context)
        pw_context_destroy(context);
    if (thread)
        pw_thread_loop_destroy(thread);
}

// What stays from one server to the next: the wake-ups for pictures and
// for a new name, the timer that connects again, the watch on the name's
// file and the offered formats.
bool PipeWireVideoSource::Loop::prepare(std::string* error)
{
    pw_loop* loop = pw_thread_loop_get_loop(thread);
    send = pw_loop_add_event(loop, &Loop::onSend, this);
    retry = pw_loop_add_timer(loop, &Loop::onRetry, this);
    rename = pw_loop_add_event(loop, &Loop::onRename, this);
    if (!send || !retry || !rename) {
        *error = std::string("cannot make the camera node's events: ") + std::strerror(errno);
        return false;
    }
    watchFile(loop);
    formats = offer.enumFormats(formatPods);
    if (formats.empty()) {
        *error = "the camera's formats do not fit their buffer";
        return false;
    }
    return true;
}

bool PipeWireVideoSource::Loop::connect(std::string* error)
{
    core = pw_context_connect(context, nullptr, 0);
    if (!core) {
        *error = std::string("no PipeWire server: ") + std::strerror(errno);
        return false;
    }
    static const pw_core_events coreEvents = [] {
        pw_core_events e {};
        e.version = PW_VERSION_CORE_EVENTS;
        e.error = &Loop::onCoreError;
        return e;
    }();
    pw_core_add_listener(core, &coreListener, &coreEvents, this);
    consumers = std::make_unique<PipeWireConsumers>(core, [this](const std::string& program) {
        handler->consumerJoined(program);
    });
    return makeStream(error);
}

// The node itself, under the name in the options. Its properties are fixed
// in the graph's registry once it is made: programs that list cameras read
// them there, so a new name takes a new node.
bool PipeWireVideoSource::Loop::makeStream(std::string* error)
{
    pw_properties* props = pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
        PW_KEY_MEDIA_ROLE, "Camera", PW_KEY_MEDIA_CLASS, "Video/Source", PW_KEY_NODE_NAME, options.nodeName.c_str(),
        PW_KEY_NODE_DESCRIPTION, options.description.c_str(), nullptr);
    stream = pw_stream_new(core, options.nodeName.c_str(), props);
    if (!stream) {
        *error = std::string("cannot make the camera node: ") + std::strerror(errno);
        return false;
    }
    static const pw_stream_events events = [] {
        pw_stream_events e {};
        e.version = PW_VERSION_STREAM_EVENTS;
        e.state_changed = &Loop::onStateChanged;
        e.param_changed = &Loop::onParamChanged;
        e.process = &Loop::onProcess;
        e.remove_buffer = &Loop::onRemoveBuffer;
        return e;
    }();
    pw_stream_add_listener(stream, &streamListener, &events, this);
    std::vector<const spa_pod*> params = formats;
    const int res = pw_stream_connect(stream, PW_DIRECTION_OUTPUT, PW_ID_ANY,
        static_cast<pw_stream_flags>(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS), params.data(),
        std::uint32_t(params.size()));
    if (res < 0) {
        *error = std::string("cannot connect the camera node: ") + spa_strerror(res);
        return false;
    }
    return true;
}

// Takes the node out of the graph; nothing of it calls back afterwards.
void PipeWireVideoSource::Loop::dropStream()
{
    if (stream) {
        spa_hook_remove(&streamListener);
        pw_stream_destroy(stream);
        stream = nullptr;
    }
    nodeId = SPA_ID_INVALID;
    layout = {};
    lastQueued = nullptr;
    streaming = false;
}

// Lets go of the server's objects, also those of a connect that failed
// half-way. Nothing of them calls back afterwards.
void PipeWireVideoSource::Loop::disconnect()
{
    dropStream();
    consumers.reset();
    if (core) {
        spa_hook_remove(&coreListener);
        pw_core_disconnect(core);
        core = nullptr;
    }
}

void PipeWireVideoSource::Loop::retryIn(std::int64_t ns)
{
    timespec value {};
    value.tv_sec = ns / kNsPerSecond;
    value.tv_nsec = std::max<std::int64_t>(ns % kNsPerSecond, 1);
    timespec interval {};
    pw_loop_update_timer(pw_thread_loop_get_loop(thread), retry, &value, &interval, false);
}

// The server's end is gone (or refused the node). Before start() has handed
// the node out that is its failure; afterwards the node is made again. The
// old objects go on the next turn of the loop, not inside the callback that
// told of it.
void PipeWireVideoSource::Loop::lose(const std::string& reason)
{
    if (!started) {
        failure = reason;
        settled = true;
        pw_thread_loop_signal(thread, false);
        return;
    }
    setStreaming(false);
    if (!away) {
        away = true;
        handler->serverLost(reason);
    }
    retryIn(1);
}

void PipeWireVideoSource::Loop::onCoreError(void* data, std::uint32_t id, int, int res, const char* message)
{
    auto* self = static_cast<Loop*>(data);
    // Errors of single objects reach the stream by its own listener.
    if (id == PW_ID_CORE && res == -EPIPE)
        self->lose(std::string("the PipeWire server went away: ") + (message ? message : spa_strerror(res)));
}

void PipeWireVideoSource::Loop::onRetry(void* data, std::uint64_t)
{
    auto* self = static_cast<Loop*>(data);
    self->disconnect();
    std::string error;
    if (!self->connect(&error)) {
        self->disconnect();
        self->retryIn(kRetryNs);
    }
    // Connected: the node's new id comes with its first state change.
}

// The camera has a new name: the node goes and is made again under it. Its
// consumers lose it as they would lose an unplugged camera, and pick it
// again under the new name. While the server is away the next node takes
// the name anyway.
void PipeWireVideoSource::Loop::onRename(void* data, std::uint64_t)
{
    auto* self = static_cast<Loop*>(data);
    if (!self->stream || self->away)
        return;
    self->setStreaming(false);
    self->dropStream();
    self->remade = true;
    std::string error;
    if (!self->makeStream(&error))
        self->lose(error);
}

void PipeWireVideoSource::Loop::watchFile(pw_loop* loop)
{
    const std::string& file = options.watchedFile;
    const auto slash = file.rfind('/');
    if (file.empty() || slash == std::string::npos)
        return;
    watchFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // The folder is watched: a file written through a temporary and renamed
    // is a new file each time.
    if (watchFd < 0
        || inotify_add_watch(watchFd, file.substr(0, slash).c_str(),
               IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MOVED_FROM)
            < 0) {
        if (watchFd >= 0)
            ::close(watchFd);
        watchFd = -1;
        return;
    }
    watch = pw_loop_add_io(loop, watchFd, SPA_IO_IN, false, &Loop::onWatch, this);
}

void PipeWireVideoSource::Loop::onWatch(void* data, int fd, std::uint32_t)
{
    auto* self = static_cast<Loop*>(data);
    const std::string& file = self->options.watchedFile;
    const std::string name = file.substr(file.rfind('/') + 1);
    alignas(inotify_event) char events[4096];
    bool changed = false;
    for (ssize_t n; (n = ::read(fd, events, sizeof events)) > 0;) {
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            changed = changed || (event->len > 0 && name == event->name);
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    if (changed)
        self->handler->watchedFileChanged();
}

void PipeWireVideoSource::Loop::setStreaming(bool on)
{
    if (streaming == on)
        return;
    streaming = on;
    if (on) {
        // A consumer again, on the format the node kept from the last one.
        if (layout.size > 0)
            handler->formatChosen(layout);
    } else {
        // The links to the last consumer are gone.
        handler->consumersLeft();
    }
    handler->streamingChanged(on);
}

void PipeWireVideoSource::Loop::onStateChanged(
    void* data, pw_stream_state old, pw_stream_state state, const char* error)
{
    auto* self = static_cast<Loop*>(data);
    if (state != PW_STREAM_STATE_STREAMING)
        self->setStreaming(false);
    if (state == PW_STREAM_STATE_ERROR || (state == PW_STREAM_STATE_UNCONNECTED && self->started)) {
        self->lose(error ? error : "the camera node failed");
        return;
    }
    if (state == PW_STREAM_STATE_PAUSED && self->nodeId == SPA_ID_INVALID) {
        self->nodeId = pw_stream_get_node_id(self->stream);
        self->consumers->watchNode(self->nodeId);
        self->settled = true;
        pw_thread_loop_signal(self->thread, false);
        if (self->away || self->remade) {
            self->away = false;
            self->remade = false;
            self->handler->offeredAgain(self->nodeId);
        }
    } else if (state == PW_STREAM_STATE_STREAMING && old != state) {
        self->setStreaming(true);
    }
}

void PipeWireVideoSource::Loop::onParamChanged(void* data, std::uint32_t id, const spa_pod* param)
{
    auto* self = static_cast<Loop*>(data);
    if (id != SPA_PARAM_Format)
        return;
    self->layout = {};
    self->lastQueued = nullptr;
    if (!param)
        return;
    const VideoBufferLayout layout = self->offer.accept(param);
    if (layout.size == 0) {
        // The node keeps no format: that link's buffers stay empty.
        self->handler->formatRefused();
        return;
    }
    self->layout = layout;

    std::uint8_t buffer[512];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    const spa_pod* params[2];
    params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(&b, SPA_TYPE_OBJECT_ParamBuffers,
        SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers, SPA_POD_CHOICE_RANGE_Int(kBuffers, 2, 8), SPA_PARAM_BUFFERS_blocks,
        SPA_POD_Int(1), SPA_PARAM_BUFFERS_size, SPA_POD_Int(int(layout.size)), SPA_PARAM_BUFFERS_stride,
        SPA_POD_Int(layout.strides[0]), SPA_PARAM_BUFFERS_dataType,
        SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd))));
    params[1] = static_cast<const spa_pod*>(spa_pod_builder_add_object(&b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta,
        SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Header), SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_header))));
    pw_stream_update_params(self->stream, params, 2);
    self->handler->formatChosen(layout);
}

void PipeWireVideoSource::Loop::onSend(void* data, std::uint64_t)
{
    auto* self = static_cast<Loop*>(data);
    std::uint64_t asked = 0;
    {
        std::lock_guard<std::mutex> lock(self->sendMutex);
        asked = self->sendsAsked;
    }
    // A driving stream's trigger asks for the picture on this thread before
    // it returns, and only then starts the graph's cycle that takes it to
    // the consumers.
    self->pictureWent = false;
    if (self->stream && self->streaming)
        pw_stream_trigger_process(self->stream);
    {
        std::lock_guard<std::mutex> lock(self->sendMutex);
        self->sendsAnswered = asked;
        self->lastWent = self->pictureWent;
    }
    self->sendAnswered.notify_all();
}

void PipeWireVideoSource::Loop::onProcess(void* data)
{
    auto* self = static_cast<Loop*>(data);
    // No free buffer: the consumer is behind and this picture is dropped.
    pw_buffer* buffer = pw_stream_dequeue_buffer(self->stream);
    if (!buffer)
        return;
    spa_buffer* buf = buffer->buffer;
    spa_data& d = buf->datas[0];
    const VideoBufferLayout& layout = self->layout;
    if (!d.data || layout.size == 0 || d.maxsize < layout.size) {
        d.chunk->size = 0;
        if (buffer == self->lastQueued)
            self->lastQueued = nullptr;
        pw_stream_queue_buffer(self->stream, buffer);
        return;
    }
    const std::uint8_t* last
        = self->lastQueued ? static_cast<const std::uint8_t*>(self->lastQueued->buffer->datas[0].data) : nullptr;
    self->handler->fillPicture(static_cast<std::uint8_t*>(d.data), layout, last);
    self->lastQueued = buffer;
    self->pictureWent = true;
    d.chunk->offset = 0;
    d.chunk->size = std::uint32_t(layout.size);
    d.chunk->stride = layout.strides[0];
    d.chunk->flags = 0;
    if (auto* header = static_cast<spa_meta_header*>(spa_buffer_find_meta_data(buf, SPA_META_Header, sizeof(spa_meta_header)))) {
        header->flags = 0;
        header->offset = 0;
        header->pts = monotonicNs();
        header->dts_offset = 0;
        header->seq = self->sequence++;
    }
    pw_stream_queue_buffer(self->stream, buffer);
}

void PipeWireVideoSource::Loop::onRemoveBuffer(void* data, pw_buffer* buffer)
{
    auto* self = static_cast<Loop*>(data);
    if (buffer == self->lastQueued)
        self->lastQueued = nullptr;
}

PipeWireVideoSource::PipeWireVideoSource(std::unique_ptr<Loop> loop)
    : loop_(std::move(loop))
{
}

PipeWireVideoSource::~PipeWireVideoSource() = default;

std::unique_ptr<PipeWireVideoSource> PipeWireVideoSource::start(
    const Options& options, Handler& handler, std::string* error)
{
    std::string ignored;
    if (!error)
        error = &ignored;
    pw_init(nullptr, nullptr);
    auto loop = std::make_unique<Loop>(options);
    loop->handler = &handler;
    loop->thread = pw_thread_loop_new("pw-camera", nullptr);
    if (!loop->thread) {
        *error = "cannot make the PipeWire loop";
        return nullptr;
    }
    loop->context = pw_context_new(pw_thread_loop_get_loop(loop->thread), nullptr, 0);
    if (!loop->context || pw_thread_loop_start(loop->thread) < 0) {
        *error = "cannot start the PipeWire loop";
        return nullptr;
    }
    pw_thread_loop_lock(loop->thread);
    bool ok = loop->prepare(error) && loop->connect(error);
    while (ok && !loop->settled) {
        if (pw_thread_loop_timed_wait(loop->thread, kStartSeconds) != 0) {
            *error = "the PipeWire server did not make the camera node in time";
            ok = false;
        }
    }
    if (ok && loop->nodeId == SPA_ID_INVALID) {
        *error = loop->failure;
        ok = false;
    }
    loop->started = ok;
    pw_thread_loop_unlock(loop->thread);
    if (!ok)
        return nullptr;
    return std::unique_ptr<PipeWireVideoSource>(new PipeWireVideoSource(std::move(loop)));
}

std::uint32_t PipeWireVideoSource::nodeId() const
{
    return loop_->nodeId;
}

bool PipeWireVideoSource::sendPicture()
{
    Loop& loop = *loop_;
    std::unique_lock<std::mutex> lock(loop.sendMutex);
    if (loop.closing)
        return false;
    const std::uint64_t ticket = ++loop.sendsAsked;
    pw_loop_signal_event(pw_thread_loop_get_loop(loop.thread), loop.send);
    loop.sendAnswered.wait_for(lock, kSendWait, [&] { return loop.sendsAnswered >= ticket || loop.closing; });
    return loop.sendsAnswered >= ticket && loop.lastWent;
}

void PipeWireVideoSource::setDescription(const std::string& description)
{
    pw_thread_loop_lock(loop_->thread);
    const bool changed = loop_->options.description != description;
    loop_->options.description = description;
    // The node is made again on the loop's thread, where the handler hears
    // of its consumers leaving.
    if (changed)
        pw_loop_signal_event(pw_thread_loop_get_loop(loop_->thread), loop_->rename);
    pw_thread_loop_unlock(loop_->thread);
}
