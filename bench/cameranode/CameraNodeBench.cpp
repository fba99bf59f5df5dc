// The camera as other programs see it, at 1280 × 720 with clients that ask
// for 30 pictures a second: the PipeWire camera node (a PipeWire consumer in
// this process) beside the client pin (a capture graph in this process, as a
// client program builds it: camera, sample grabber, null renderer), the two
// taking turns, kTurn each, kTurns times, in one run, reading the pictures
// an engine-like writer puts into the shared area.
//
// Each picture carries its number in blocks along its top rows, which stay
// readable in every format. For each of the two: the delay from the write
// of a picture to the client's receipt of it (first receipts, median and
// 95th percentile), the pictures the client got a second, how many written
// pictures it got exactly once (beside how many of them the engine wrote off
// its beat, less than half or more than one and a half frame times after
// the one before, when a loaded machine held it up: a client at the
// engine's rate misses or repeats one picture for each), and the processor
// time per picture it got of every thread that serves it (the node: all
// threads the node made, its pacing thread, its PipeWire loop and PipeWire's
// data loop; the pin: its streaming thread, which fills each sample and
// hands it on). node_vs_pin is the ratio of the two processor times. The load average (1 minute) at the
// start and at the end of the case goes beside the figures.
// Cases: BGRx beside the pin's RGB32 and I420 beside the pin's I420 with the
// engine writing 30 pictures a second (targets: median at most 10 ms, 95th
// percentile at most 25 ms, 30 pictures a second, every picture once, node
// at most 1.5 times the pin's processor time), and BGRx with the engine
// writing 60 a second, where both clients take the newest at their own 30.
// PinFill is the pin's fill alone, right after a write by the same thread.

#include "filter/CameraNode.h"
#include "filter/FrameDelivery.h"
#include "filter/SharedAreaAccess.h"
#include "platform/shm/SharedSection.h"
#include "platform/tracewell/Logger.h"
#include "tests/filter/CameraGraph.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PrivatePipeWire.h"
#include "tests/support/TempXdgEnv.h"

#include <benchmark/benchmark.h>
#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1280, kHeight = 720;
constexpr auto kTurn = std::chrono::seconds(3);
constexpr int kTurns = 4;
// After a client starts, the measured stretch begins once this many
// pictures came (its link's and its buffers' setup is a cost per client,
// not per picture), or after kWarmLimit.
constexpr int kWarmPictures = 10;
constexpr auto kWarmLimit = std::chrono::seconds(20);
// The number's blocks: 16 bits, then a fixed mark, each block kBlock
// pixels wide and kBlockRows rows high along the picture's top.
constexpr int kBits = 16;
constexpr std::uint32_t kMark = 0b1010;
constexpr int kMarkBits = 4;
constexpr int kBlock = 32;
constexpr int kBlockRows = 16;

std::int64_t nowNs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

double loadAverage()
{
    double load[1] = {-1};
    getloadavg(load, 1);
    return load[0];
}

// The threads of this process, by id.
std::set<pid_t> threadIds()
{
    std::set<pid_t> ids;
    DIR* dir = opendir("/proc/self/task");
    while (dirent* entry = dir ? readdir(dir) : nullptr) {
        if (entry->d_name[0] != '.')
            ids.insert(pid_t(std::atol(entry->d_name)));
    }
    if (dir)
        closedir(dir);
    return ids;
}

std::set<pid_t> newThreads(const std::set<pid_t>& before)
{
    std::set<pid_t> added;
    for (pid_t id : threadIds())
        if (!before.count(id))
            added.insert(id);
    return added;
}

// The processor time the given threads used so far (threads that ended
// count no more).
std::int64_t cpuNs(const std::set<pid_t>& threads)
{
    std::int64_t sum = 0;
    for (pid_t tid : threads) {
        const clockid_t clock = clockid_t((~tid) << 3) | 6; // the thread's scheduler clock
        timespec ts {};
        if (clock_gettime(clock, &ts) == 0)
            sum += std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }
    return sum;
}

// The number in a picture, from the blocks' middles in the row `row` points
// at (`step` bytes a pixel, the level in the byte at `channel`); -1 when the
// mark is not there (a splash picture).
long readNumber(const std::uint8_t* row, int step, int channel)
{
    std::uint32_t bits = 0;
    for (int i = 0; i < kBits + kMarkBits; ++i)
        if (row[std::size_t(i * kBlock + kBlock / 2) * step + channel] > 128)
            bits |= 1u << i;
    if ((bits >> kBits) != kMark)
        return -1;
    return long(bits & 0xFFFF);
}

// The engine: numbered pictures written through its own mapping of the
// area, as the engine's process writes them, `perSecond` a second.
class Engine {
public:
    explicit Engine(int perSecond)
        : perSecond_(perSecond)
        , section_(SharedSection::attach())
        , pixels_(std::size_t(kWidth) * kHeight * 4, 0x40)
    {
        if (!section_)
            return;
        access_.emplace(*section_->area(), frameLock_, flagLock_);
        header_.width = kWidth;
        header_.height = kHeight;
        header_.payloadBytes = kWidth * kHeight * 4;
        thread_ = std::thread([this, perSecond] {
            const auto frame = std::chrono::nanoseconds(1000000000 / perSecond);
            auto next = Clock::now();
            for (std::uint32_t number = 1; !stop_; ++number) {
                write(number & 0xFFFF);
                next += frame;
                std::this_thread::sleep_until(next);
            }
        });
    }
    ~Engine()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    bool ok() const { return access_.has_value(); }
    std::int64_t writtenAt(long number)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto at = times_.find(number);
        return at == times_.end() ? -1 : at->second;
    }
    // The numbers written between two moments, and when.
    std::map<long, std::int64_t> writtenBetween(std::int64_t from, std::int64_t to)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::map<long, std::int64_t> numbers;
        for (const auto& [number, at] : times_)
            if (at >= from && at < to)
                numbers.emplace(number, at);
        return numbers;
    }
    int perSecond() const { return perSecond_; }

private:
    void write(std::uint32_t number)
    {
        const std::uint32_t bits = number | kMark << kBits;
        // Rows bottom-up: the picture's top rows are the last in memory.
        for (int y = kHeight - kBlockRows; y < kHeight; ++y) {
            std::uint8_t* row = pixels_.data() + std::size_t(y) * kWidth * 4;
            for (int i = 0; i < kBits + kMarkBits; ++i)
                std::memset(row + std::size_t(i) * kBlock * 4, (bits >> i & 1) ? 0xFF : 0x00, kBlock * 4);
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            times_[long(number)] = nowNs();
        }
        access_->setFrameRows(&header_, pixels_.data(), kWidth * 4, kHeight, kWidth * 4);
    }

    const int perSecond_;
    std::unique_ptr<SharedSection> section_;
    std::mutex frameLock_, flagLock_;
    std::optional<SharedAreaAccess> access_;
    FrameHeader header_ {};
    std::vector<std::uint8_t> pixels_;
    std::mutex mutex_;
    std::map<long, std::int64_t> times_;
    std::atomic<bool> stop_ {false};
    std::thread thread_;
};

// What one client received while counting.
struct Receipts {
    std::mutex mutex;
    bool counting = false;
    int pictures = 0;
    std::map<long, int> times; // receipts of each number
    std::vector<double> delaysMs; // of first receipts
    std::int64_t started = 0, ended = 0;

    void received(Engine& engine, long number)
    {
        const std::int64_t arrived = nowNs();
        std::lock_guard<std::mutex> lock(mutex);
        if (!counting)
            return;
        ++pictures;
        if (number < 0)
            return;
        if (times[number]++ == 0) {
            const std::int64_t written = engine.writtenAt(number);
            if (written > 0)
                delaysMs.push_back(double(arrived - written) / 1e6);
        }
    }
    void count(bool on)
    {
        std::lock_guard<std::mutex> lock(mutex);
        counting = on;
        (on ? started : ended) = nowNs();
    }
    int total()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return pictures;
    }
    void reset()
    {
        std::lock_guard<std::mutex> lock(mutex);
        counting = false;
        pictures = 0;
        times.clear();
        delaysMs.clear();
    }
};

// The tally of one client over all its turns.
struct Tally {
    std::vector<double> delaysMs;
    int pictures = 0;
    int writtenInTurns = 0; // written at least 50 ms inside a turn's stretch
    int gotOnce = 0; // of those, received exactly once
    // Of those, written less than half a frame time after the picture
    // before or more than one and a half after it: a loaded machine kept
    // the engine from its beat, and a client at the engine's rate then
    // misses one picture or gets one twice.
    int offBeat = 0;
    double seconds = 0;
    std::int64_t cpuNs = 0;

    void add(Receipts& r, Engine& engine, std::int64_t cpu)
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        delaysMs.insert(delaysMs.end(), r.delaysMs.begin(), r.delaysMs.end());
        pictures += r.pictures;
        seconds += double(r.ended - r.started) / 1e9;
        cpuNs += cpu;
        // Pictures written at the stretch's very edges may fall either way.
        const std::int64_t frameNs = 1'000'000'000 / engine.perSecond();
        std::int64_t before = -1;
        for (const auto& [number, at] : engine.writtenBetween(r.started + 50'000'000, r.ended - 50'000'000)) {
            ++writtenInTurns;
            const auto got = r.times.find(number);
            gotOnce += got != r.times.end() && got->second == 1;
            offBeat += before >= 0 && (at - before < frameNs / 2 || at - before > frameNs * 3 / 2);
            before = at;
        }
    }
    double percentile(int p) const
    {
        if (delaysMs.empty())
            return -1;
        std::vector<double> v = delaysMs;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, v.size() * std::size_t(p) / 100)];
    }
    double perSecond() const { return seconds > 0 ? pictures / seconds : -1; }
    double cpuMsPerPicture() const { return pictures > 0 ? double(cpuNs) / 1e6 / pictures : -1; }
};

// A PipeWire consumer of the camera node in the given format at 30 pictures
// a second.
class Consumer {
public:
    Consumer(std::uint32_t node, spa_video_format format, Engine& engine, Receipts& receipts)
        : engine_(engine)
        , receipts_(receipts)
        , i420_(format == SPA_VIDEO_FORMAT_I420)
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
            pw_properties_new(
                PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture", PW_KEY_MEDIA_ROLE, "Camera", nullptr),
            &events, this);
        std::uint8_t buffer[512];
        spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
        spa_rectangle size {kWidth, kHeight};
        spa_fraction rate {30, 1};
        const spa_pod* wanted = static_cast<const spa_pod*>(spa_pod_builder_add_object(&b, SPA_TYPE_OBJECT_Format,
            SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype,
            SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format, SPA_POD_Id(format), SPA_FORMAT_VIDEO_size,
            SPA_POD_Rectangle(&size), SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&rate)));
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

private:
    static void onProcess(void* data)
    {
        auto* self = static_cast<Consumer*>(data);
        pw_buffer* b = pw_stream_dequeue_buffer(self->stream_);
        if (!b)
            return;
        const spa_data& d = b->buffer->datas[0];
        const int step = self->i420_ ? 1 : 4;
        const int stride = d.chunk->stride > 0 ? d.chunk->stride : kWidth * step;
        if (d.data && d.chunk->size >= std::uint32_t(stride) * kBlockRows) {
            // Top-down in both formats; I420's first plane is the luma.
            const auto* row = static_cast<const std::uint8_t*>(d.data) + std::size_t(stride) * (kBlockRows / 2);
            self->receipts_.received(self->engine_, readNumber(row, step, 0));
        }
        pw_stream_queue_buffer(self->stream_, b);
    }

    Engine& engine_;
    Receipts& receipts_;
    const bool i420_;
    pw_thread_loop* loop_ = nullptr;
    pw_stream* stream_ = nullptr;
};

bool warmUp(Receipts& receipts)
{
    const auto end = Clock::now() + kWarmLimit;
    while (receipts.total() < kWarmPictures && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return receipts.total() >= kWarmPictures;
}

// A private install of the camera module beside a launcher that does
// nothing, registered for this run.
class PrivateModule {
public:
    explicit PrivateModule(const TempXdgEnv& env)
        : root_(env.root() + "/install")
        , module_(root_ + "/1.0.0.1/libSorvex.so")
    {
        fs::create_directories(root_ + "/1.0.0.1");
        fs::copy_file(std::string(VANTIRO_BENCH_VERSION_DIR) + "/libSorvex.so", module_);
        std::ofstream(root_ + "/vantiro") << "#!/bin/sh\n";
        chmod((root_ + "/vantiro").c_str(), 0755);
        env.vantiroConfigDir();
        registered_ = ChildProcess::run(std::string(VANTIRO_BENCH_VERSION_DIR) + "/regsvr", {module_}, &out_) == 0;
    }
    ~PrivateModule()
    {
        if (registered_)
            ChildProcess::run(std::string(VANTIRO_BENCH_VERSION_DIR) + "/regsvr", {"/u", module_}, &out_);
    }
    bool registered() const { return registered_; }
    const std::string& output() const { return out_; }

private:
    std::string root_, module_, out_;
    bool registered_ = false;
};

// The camera at 1280 × 720 in the pin's format, connected to the grabber.
bool connectPin(CameraGraph& graph, bool i420)
{
    AM_MEDIA_TYPE* type = nullptr;
    VIDEO_STREAM_CONFIG_CAPS caps {};
    if (!graph.ok() || graph.config->GetStreamCaps(11, &type, reinterpret_cast<BYTE*>(&caps)) != S_OK)
        return false;
    auto* info = reinterpret_cast<VIDEOINFOHEADER*>(type->pbFormat);
    info->bmiHeader.biBitCount = i420 ? 12 : 32;
    info->bmiHeader.biCompression = i420 ? MAKEFOURCC('I', '4', '2', '0') : BI_RGB;
    info->bmiHeader.biSizeImage = GetBitmapSize(&info->bmiHeader);
    type->subtype = i420 ? MEDIASUBTYPE_I420 : MEDIASUBTYPE_RGB32;
    type->lSampleSize = info->bmiHeader.biSizeImage;
    const bool ok = info->bmiHeader.biWidth == kWidth && info->bmiHeader.biHeight == kHeight
        && graph.config->SetFormat(type) == S_OK && graph.connect(type) == S_OK;
    DeleteMediaType(type);
    return ok;
}

void NodeBesidePin(benchmark::State& state, spa_video_format format, int engineRate)
{
    const bool i420 = format == SPA_VIDEO_FORMAT_I420;
    const double loadBefore = loadAverage();
    TempXdgEnv env;
    ov::logger::init_log4plus_logger(env.root(), "bench", true, "logs", "", false);
    const std::string shm = "vantiro-cameranode-bench-" + std::to_string(getpid());
    setenv("VANTIRO_SHM_NAME", shm.c_str(), 1);
    PrivateModule module(env);
    if (!module.registered()) {
        state.SkipWithError(("cannot register the camera: " + module.output()).c_str());
        return;
    }
    PrivatePipeWire graph;
    if (!graph.ready()) {
        state.SkipWithError(graph.error().c_str());
        return;
    }
    Engine engine(engineRate);
    if (!engine.ok()) {
        state.SkipWithError("no shared area");
        return;
    }
    const std::set<pid_t> beforeNode = threadIds();
    std::unique_ptr<CameraNode> node = CameraNode::start();
    if (!node) {
        state.SkipWithError("no camera node");
        return;
    }
    const std::set<pid_t> nodeThreads = newThreads(beforeNode);
    CameraGraph pin;
    if (!connectPin(pin, i420)) {
        state.SkipWithError("the camera does not connect at 1280 x 720");
        return;
    }
    Receipts* pinReceipts = nullptr;
    std::mutex pinMutex;
    pin.catcher.inspect = [&](const BYTE* sample, long length) {
        std::lock_guard<std::mutex> lock(pinMutex);
        if (!pinReceipts || length < long(kWidth) * kBlockRows * 4)
            return;
        // RGB32 rows run bottom-up; I420's luma top-down.
        const BYTE* row = i420 ? sample + std::size_t(kWidth) * (kBlockRows / 2)
                               : sample + std::size_t(kHeight - 1 - kBlockRows / 2) * kWidth * 4;
        pinReceipts->received(engine, readNumber(row, i420 ? 1 : 4, 0));
    };

    for (auto _ : state) {
        Tally nodeTally, pinTally;
        for (int turn = 0; turn < kTurns; ++turn) {
            {
                Receipts receipts;
                receipts.count(true);
                Consumer consumer(node->nodeId(), format, engine, receipts);
                if (!warmUp(receipts)) {
                    state.SkipWithError("the node's consumer gets no pictures");
                    return;
                }
                receipts.reset();
                const std::int64_t cpuBefore = cpuNs(nodeThreads);
                receipts.count(true);
                std::this_thread::sleep_for(kTurn);
                receipts.count(false);
                nodeTally.add(receipts, engine, cpuNs(nodeThreads) - cpuBefore);
            }
            {
                Receipts receipts;
                const std::set<pid_t> beforeRun = threadIds();
                {
                    std::lock_guard<std::mutex> lock(pinMutex);
                    pinReceipts = &receipts;
                }
                receipts.count(true);
                pin.control->Run();
                const std::set<pid_t> pinThreads = newThreads(beforeRun);
                if (!warmUp(receipts)) {
                    state.SkipWithError("the pin's client gets no samples");
                    return;
                }
                receipts.reset();
                const std::int64_t cpuBefore = cpuNs(pinThreads);
                receipts.count(true);
                std::this_thread::sleep_for(kTurn);
                receipts.count(false);
                const std::int64_t cpu = cpuNs(pinThreads) - cpuBefore;
                pin.control->Stop();
                {
                    std::lock_guard<std::mutex> lock(pinMutex);
                    pinReceipts = nullptr;
                }
                pinTally.add(receipts, engine, cpu);
            }
        }
        const double loadAfter = loadAverage();
        const double ratio
            = pinTally.cpuMsPerPicture() > 0 ? nodeTally.cpuMsPerPicture() / pinTally.cpuMsPerPicture() : -1;
        state.counters["node_median_ms"] = nodeTally.percentile(50);
        state.counters["node_p95_ms"] = nodeTally.percentile(95);
        state.counters["node_fps"] = nodeTally.perSecond();
        state.counters["node_once"]
            = nodeTally.writtenInTurns ? double(nodeTally.gotOnce) / nodeTally.writtenInTurns : -1;
        state.counters["node_cpu_ms"] = nodeTally.cpuMsPerPicture();
        state.counters["pin_median_ms"] = pinTally.percentile(50);
        state.counters["pin_p95_ms"] = pinTally.percentile(95);
        state.counters["pin_fps"] = pinTally.perSecond();
        state.counters["pin_once"] = pinTally.writtenInTurns ? double(pinTally.gotOnce) / pinTally.writtenInTurns : -1;
        state.counters["pin_cpu_ms"] = pinTally.cpuMsPerPicture();
        state.counters["node_vs_pin"] = ratio;
        state.counters["load"] = loadAfter;
        const auto line = [](const char* who, const Tally& t) {
            std::printf("  %-4s median %5.2f ms, p95 %5.2f ms, %4.1f pictures/s, %d of %d written pictures once "
                        "(%d written off the engine's beat), %.3f ms processor time a picture\n",
                who, t.percentile(50), t.percentile(95), t.perSecond(), t.gotOnce, t.writtenInTurns, t.offBeat,
                t.cpuMsPerPicture());
        };
        std::printf("\n1280x720 %s (pin %s), engine %d/s, clients 30/s, load %.2f -> %.2f:\n", i420 ? "I420" : "BGRx",
            i420 ? "I420" : "RGB32", engineRate, loadBefore, loadAfter);
        line("node", nodeTally);
        line("pin", pinTally);
        std::printf("  node / pin processor time %.2f\n", ratio);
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
    std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * 4, 0x40);
    FrameHeader header {};
    header.width = kWidth;
    header.height = kHeight;
    header.payloadBytes = kWidth * kHeight * 4;
    FrameDelivery delivery(&access);
    std::vector<std::uint8_t> sample(FrameFitter::outputBytes(format, kWidth, kHeight));
    for (auto _ : state) {
        state.PauseTiming();
        access.setFrameRows(&header, pixels.data(), kWidth * 4, kHeight, kWidth * 4);
        state.ResumeTiming();
        std::lock_guard<std::mutex> lock(frameLock);
        delivery.fill(sample.data(), sample.size(), kWidth, kHeight, format);
        benchmark::DoNotOptimize(sample.data());
    }
    state.counters["load"] = loadAverage();
    shm_unlink(("/" + shm).c_str());
}

} // namespace

BENCHMARK_CAPTURE(NodeBesidePin, BGRx_engine30, SPA_VIDEO_FORMAT_BGRx, 30)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(NodeBesidePin, I420_engine30, SPA_VIDEO_FORMAT_I420, 30)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(NodeBesidePin, BGRx_engine60, SPA_VIDEO_FORMAT_BGRx, 60)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(PinFill, I420, FrameFitter::Format::I420)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(PinFill, RGB32, FrameFitter::Format::Rgb32)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

BENCHMARK_MAIN();
