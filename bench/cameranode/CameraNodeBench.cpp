// The camera node at 1280 × 720, 30 fps, in a private PipeWire graph: an
// engine-like writer stamps a number into each frame, a PipeWire consumer in
// this process reads it back. Counters: latency_ms (write to the consumer's
// buffer, mean and p95; BGRx only), node_cpu_ms (processor time of the node's
// thread per delivered frame), frames; pin_cpu_ms, the processor time per
// sample of a client pin's fill of the same frames, in the same format and
// size, over the same stretch of the run (a thread of its own at the same
// pace, as a client's streaming thread), and node_vs_pin, their ratio.
// Both are measured once the consumer is streaming: the link's setup (format,
// buffers, their first touch) is a cost per consumer, not per frame, and the
// pin's own setup is not counted either; node_setup_ms is the node thread's
// processor time from the consumer's arrival to its kWarmPictures-th picture.
// PinFill is the pin's fill alone, right after a write by the same thread:
// the frame still in that processor's cache.

#include "filter/CameraNode.h"
#include "platform/tracewell/Logger.h"
#include "filter/FrameDelivery.h"
#include "tests/support/PrivatePipeWire.h"
#include "filter/SharedAreaAccess.h"
#include "platform/shm/SharedSection.h"
#include "tests/support/TempXdgEnv.h"

#include <benchmark/benchmark.h>
#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <mutex>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr auto kRun = std::chrono::seconds(4);
// Pictures the consumer receives before the measured stretch: every buffer
// of the link has been written by then.
constexpr int kWarmPictures = 15;
constexpr auto kWarmLimit = std::chrono::seconds(20);

std::int64_t nowNs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The processor time of this process's thread with the given name.
std::int64_t threadCpuNs(const std::string& name)
{
    DIR* dir = opendir("/proc/self/task");
    std::int64_t result = -1;
    while (dirent* entry = dir ? readdir(dir) : nullptr) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string line;
        std::getline(comm, line);
        if (line != name)
            continue;
        const pid_t tid = pid_t(std::stol(entry->d_name));
        const clockid_t clock = clockid_t((~tid) << 3) | 6; // the thread's scheduler clock
        timespec ts {};
        if (clock_gettime(clock, &ts) == 0)
            result = std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }
    if (dir)
        closedir(dir);
    return result;
}

// The engine's side: a whole record written through the area's own writer,
// its pixel (0, 0) carrying the frame's number.
class Writer {
public:
    explicit Writer(SharedAreaAccess& access)
        : access_(access)
        , record_(SharedFrameArea::kRecordBytes, 0x40)
    {
        FrameHeader header {};
        header.width = kWidth;
        header.height = kHeight;
        header.payloadBytes = kWidth * kHeight * 4;
        std::memcpy(record_.data(), &header, sizeof header);
    }
    void write(std::uint32_t number)
    {
        // Bottom-up rows: the last row in memory is the picture's top row.
        const std::size_t topLeft = SharedFrameArea::kHeaderBytes + std::size_t(kHeight - 1) * kWidth * 4;
        std::memcpy(record_.data() + topLeft, &number, sizeof number);
        {
            std::lock_guard<std::mutex> lock(timesMutex);
            times[number] = nowNs();
        }
        access_.setFrameData(record_.data(), std::int32_t(record_.size()));
    }
    std::mutex timesMutex;
    std::map<std::uint32_t, std::int64_t> times;

private:
    SharedAreaAccess& access_;
    std::vector<std::uint8_t> record_;
};

// The processor time of the calling thread.
std::int64_t ownCpuNs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// A client pin beside the node: fills a sample of the same size and format
// from the same frames at the camera's pace, as a client's streaming thread
// does, and keeps its processor time per sample.
class PinBeside {
public:
    PinBeside(SharedAreaAccess& access, FrameFitter::Format format)
        : thread_([this, &access, format] {
            FrameDelivery delivery(&access);
            std::vector<std::uint8_t> sample(FrameFitter::outputBytes(format, kWidth, kHeight));
            auto next = std::chrono::steady_clock::now();
            while (!stop_) {
                const std::int64_t before = ownCpuNs();
                {
                    std::lock_guard<std::mutex> lock(access.frameLock());
                    delivery.fill(sample.data(), sample.size(), kWidth, kHeight, format);
                }
                cpuNs_ += ownCpuNs() - before;
                ++fills_;
                next += std::chrono::microseconds(33333);
                std::this_thread::sleep_until(next);
            }
        })
    {
    }
    ~PinBeside()
    {
        stop_ = true;
        thread_.join();
    }
    struct Count {
        std::int64_t cpuNs;
        int fills;
    };
    Count count() const { return {cpuNs_, fills_}; }
    static double msPerFill(Count from, Count to)
    {
        const int fills = to.fills - from.fills;
        return fills > 0 ? double(to.cpuNs - from.cpuNs) / 1e6 / fills : -1;
    }

private:
    std::atomic<bool> stop_ {false};
    std::atomic<std::int64_t> cpuNs_ {0};
    std::atomic<int> fills_ {0};
    std::thread thread_;
};

// A consumer of the camera node; in BGRx it reads the number of each picture.
class Consumer {
public:
    Consumer(std::uint32_t node, Writer& writer, spa_video_format format)
        : writer_(writer)
        , numbered_(format == SPA_VIDEO_FORMAT_BGRx)
    {
        loop_ = pw_thread_loop_new("bench-consumer", nullptr);
        pw_thread_loop_lock(loop_);
        pw_thread_loop_start(loop_);
        static const pw_stream_events events = [] {
            pw_stream_events e {};
            e.version = PW_VERSION_STREAM_EVENTS;
            e.process = &Consumer::onProcess;
            return e;
        }();
        stream_ = pw_stream_new_simple(pw_thread_loop_get_loop(loop_), "camera-bench",
            pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture", PW_KEY_MEDIA_ROLE,
                "Camera", nullptr),
            &events, this);
        std::uint8_t buffer[512];
        spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
        spa_rectangle size {kWidth, kHeight};
        spa_fraction rate {30, 1};
        const spa_pod* wanted = static_cast<const spa_pod*>(spa_pod_builder_add_object(&b, SPA_TYPE_OBJECT_Format,
            SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype,
            SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format, SPA_POD_Id(format),
            SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&size), SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&rate)));
        pw_stream_connect(stream_, PW_DIRECTION_INPUT, node,
            static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS), &wanted, 1);
        pw_thread_loop_unlock(loop_);
    }
    ~Consumer()
    {
        pw_thread_loop_lock(loop_);
        pw_stream_destroy(stream_);
        pw_thread_loop_unlock(loop_);
        pw_thread_loop_stop(loop_);
        pw_thread_loop_destroy(loop_);
    }
    std::vector<double> latenciesMs()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return latencies_;
    }
    int pictures() const { return pictures_; }

private:
    static void onProcess(void* data)
    {
        auto* self = static_cast<Consumer*>(data);
        pw_buffer* b = pw_stream_dequeue_buffer(self->stream_);
        if (!b)
            return;
        const std::int64_t arrived = nowNs();
        const spa_data& d = b->buffer->datas[0];
        if (d.data && d.chunk->size >= 4) {
            ++self->pictures_;
            if (!self->numbered_) {
                pw_stream_queue_buffer(self->stream_, b);
                return;
            }
            std::uint32_t number = 0;
            std::memcpy(&number, d.data, sizeof number);
            std::lock_guard<std::mutex> times(self->writer_.timesMutex);
            const auto written = self->writer_.times.find(number);
            if (written != self->writer_.times.end() && self->seen_.insert(number).second) {
                std::lock_guard<std::mutex> lock(self->mutex_);
                self->latencies_.push_back(double(arrived - written->second) / 1e6);
            }
        }
        pw_stream_queue_buffer(self->stream_, b);
    }

    Writer& writer_;
    const bool numbered_; // BGRx keeps the frame's number intact; I420 does not
    pw_thread_loop* loop_ = nullptr;
    pw_stream* stream_ = nullptr;
    std::mutex mutex_;
    std::vector<double> latencies_;
    std::set<std::uint32_t> seen_;
    std::atomic<int> pictures_ {0};
};

void NodeAt720p30(benchmark::State& state, spa_video_format format)
{
    const FrameFitter::Format pinFormat
        = format == SPA_VIDEO_FORMAT_I420 ? FrameFitter::Format::I420 : FrameFitter::Format::Rgb32;
    TempXdgEnv env;
    ov::logger::init_log4plus_logger(env.root(), "bench", true, "logs", "", false);
    const std::string shm = "vantiro-cameranode-bench-" + std::to_string(getpid());
    setenv("VANTIRO_SHM_NAME", shm.c_str(), 1);
    PrivatePipeWire graph;
    if (!graph.ready()) {
        state.SkipWithError(graph.error().c_str());
        return;
    }
    auto section = SharedSection::attach();
    std::mutex frameLock, flagLock;
    SharedAreaAccess access(*section->area(), frameLock, flagLock);
    Writer writer(access);
    std::unique_ptr<CameraNode> node = CameraNode::start();
    if (!node) {
        state.SkipWithError("no camera node");
        return;
    }
    for (auto _ : state) {
        std::uint32_t number = 1;
        auto next = std::chrono::steady_clock::now();
        const auto writeFrame = [&] {
            writer.write(number++);
            next += std::chrono::microseconds(33333);
            std::this_thread::sleep_until(next);
        };
        // The engine is running when a program opens the camera.
        writeFrame();
        const std::int64_t cpuAtJoin = threadCpuNs("pw-camera");
        Consumer consumer(node->nodeId(), writer, format);
        std::optional<PinBeside> pin;
        pin.emplace(access, pinFormat);
        // Frames flow while the link settles, so the node is on its usual
        // path from the first picture on.
        const auto warmEnd = std::chrono::steady_clock::now() + kWarmLimit;
        while (consumer.pictures() < kWarmPictures && std::chrono::steady_clock::now() < warmEnd)
            writeFrame();
        if (consumer.pictures() < kWarmPictures) {
            state.SkipWithError("the consumer gets no pictures");
            break;
        }
        const std::int64_t cpuBefore = threadCpuNs("pw-camera");
        const int picturesBefore = consumer.pictures();
        const PinBeside::Count pinBefore = pin->count();
        const auto end = std::chrono::steady_clock::now() + kRun;
        while (std::chrono::steady_clock::now() < end)
            writeFrame();
        const std::int64_t cpu = threadCpuNs("pw-camera") - cpuBefore;
        const int pictures = consumer.pictures() - picturesBefore;
        const double pinMs = PinBeside::msPerFill(pinBefore, pin->count());
        pin.reset();
        state.counters["node_setup_ms"] = double(cpuBefore - cpuAtJoin) / 1e6;
        std::vector<double> latencies = consumer.latenciesMs();
        std::sort(latencies.begin(), latencies.end());
        double sum = 0;
        for (double l : latencies)
            sum += l;
        state.counters["frames"] = pictures;
        state.counters["latency_ms"] = latencies.empty() ? -1 : sum / latencies.size();
        state.counters["latency_p95_ms"] = latencies.empty() ? -1 : latencies[latencies.size() * 95 / 100];
        const double nodeMs = pictures > 0 ? double(cpu) / 1e6 / pictures : -1;
        state.counters["node_cpu_ms"] = nodeMs;
        state.counters["pin_cpu_ms"] = pinMs;
        state.counters["node_vs_pin"] = pinMs > 0 ? nodeMs / pinMs : -1;
    }
    node.reset();
    shm_unlink(("/" + shm).c_str());
}

// The client pin's fill of the same fresh 1280 × 720 frame, for comparison.
void PinFill(benchmark::State& state, FrameFitter::Format format)
{
    const std::string shm = "vantiro-pinfill-bench-" + std::to_string(getpid());
    setenv("VANTIRO_SHM_NAME", shm.c_str(), 1);
    auto section = SharedSection::attach();
    std::mutex frameLock, flagLock;
    SharedAreaAccess access(*section->area(), frameLock, flagLock);
    Writer writer(access);
    FrameDelivery delivery(&access);
    std::vector<std::uint8_t> sample(FrameFitter::outputBytes(format, kWidth, kHeight));
    std::uint32_t number = 1;
    for (auto _ : state) {
        state.PauseTiming();
        writer.write(number++);
        state.ResumeTiming();
        std::lock_guard<std::mutex> lock(frameLock);
        delivery.fill(sample.data(), sample.size(), kWidth, kHeight, format);
        benchmark::DoNotOptimize(sample.data());
    }
    shm_unlink(("/" + shm).c_str());
}

} // namespace

BENCHMARK_CAPTURE(NodeAt720p30, BGRx, SPA_VIDEO_FORMAT_BGRx)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(NodeAt720p30, I420, SPA_VIDEO_FORMAT_I420)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(PinFill, I420, FrameFitter::Format::I420)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(PinFill, RGB32, FrameFitter::Format::Rgb32)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

BENCHMARK_MAIN();
