// The camera's delay: from the engine's write of a 1280 x 720 picture into
// the shared area to a client program's receipt of it in a 1280 x 720 RGB24
// sample, with the engine writing 30 pictures a second. Ours is the client
// pin in a capture graph, as a client program builds it (camera, sample
// grabber, null renderer); the reference is the same fill paced the way the
// pin once was: a sleep of the frame time less a millisecond after each
// sample. The two take turns, kTurn each, kTurns times, in one run.
// Counters: median_ms and p95_ms of ours, ref_median_ms and ref_p95_ms of
// the reference, and fps and ref_fps, the samples each client got a second
// (the client asks for 30). Targets: median at most 10 ms, 95th percentile
// at most 25 ms, 30 samples a second.
#include "filter/FrameDelivery.h"
#include "filter/SharedAreaAccess.h"
#include "platform/shm/SharedSection.h"
#include "tests/filter/CameraGraph.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempXdgEnv.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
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
constexpr auto kFrame = std::chrono::microseconds(33333);

std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The engine: numbered pictures (pixel 0 holds the number in blue and green,
// red 0x80) written through its own mapping of the area, as the engine's
// process does, 30 a second.
class Engine {
public:
    Engine()
        : section_(SharedSection::attach())
        , record_(SharedFrameArea::kRecordBytes, 0x40)
    {
        if (!section_)
            return;
        access_.emplace(*section_->area(), frameLock_, flagLock_);
        FrameHeader header {};
        header.width = kWidth;
        header.height = kHeight;
        header.payloadBytes = kWidth * kHeight * 4;
        std::memcpy(record_.data(), &header, sizeof header);
        thread_ = std::thread([this] {
            auto next = Clock::now();
            for (std::uint32_t number = 1; !stop_; ++number) {
                const std::uint8_t pixel[4] = {std::uint8_t(number), std::uint8_t(number >> 8), 0x80, 0xFF};
                std::memcpy(record_.data() + SharedFrameArea::kHeaderBytes, pixel, sizeof pixel);
                {
                    std::lock_guard<std::mutex> lock(timesMutex_);
                    times_[number & 0xFFFF] = nowNs();
                }
                access_->setFrameData(record_.data(), std::int32_t(record_.size()));
                next += kFrame;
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
    SharedAreaAccess& access() { return *access_; }
    // The write time of the picture an RGB24 or RGB32 sample starts with;
    // -1 for a splash sample.
    std::int64_t writtenAt(const std::uint8_t* sample)
    {
        if (sample[2] != 0x80)
            return -1;
        std::lock_guard<std::mutex> lock(timesMutex_);
        const auto at = times_.find(std::uint32_t(sample[0]) | std::uint32_t(sample[1]) << 8);
        return at == times_.end() ? -1 : at->second;
    }

private:
    std::unique_ptr<SharedSection> section_;
    std::mutex frameLock_, flagLock_;
    std::optional<SharedAreaAccess> access_;
    std::vector<std::uint8_t> record_;
    std::mutex timesMutex_;
    std::map<std::uint32_t, std::int64_t> times_;
    std::atomic<bool> stop_ {false};
    std::thread thread_;
};

// Delays of first receipts of each picture, and the samples counted.
struct Receipts {
    std::mutex mutex;
    std::vector<double> delaysMs;
    std::set<std::int64_t> seen;
    int samples = 0;
    bool counting = false;

    void received(Engine& engine, const std::uint8_t* sample)
    {
        const std::int64_t arrived = nowNs();
        const std::int64_t written = engine.writtenAt(sample);
        std::lock_guard<std::mutex> lock(mutex);
        if (!counting)
            return;
        ++samples;
        if (written > 0 && seen.insert(written).second)
            delaysMs.push_back(double(arrived - written) / 1e6);
    }
};

double percentile(std::vector<double> v, int p)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * std::size_t(p) / 100)];
}

// The pin's former pace beside the engine's frames: fill, then sleep.
void referenceTurn(Engine& engine, Receipts& receipts)
{
    std::mutex frameLock, flagLock;
    std::unique_ptr<SharedSection> section = SharedSection::attach();
    if (!section)
        return;
    SharedAreaAccess access(*section->area(), frameLock, flagLock);
    FrameDelivery delivery(&access);
    std::vector<std::uint8_t> sample(std::size_t(kWidth) * kHeight * 3);
    const auto end = Clock::now() + kTurn;
    while (Clock::now() < end) {
        {
            std::lock_guard<std::mutex> lock(frameLock);
            delivery.fill(sample.data(), sample.size(), kWidth, kHeight, FrameFitter::Format::Rgb24);
        }
        receipts.received(engine, sample.data());
        std::this_thread::sleep_for(kFrame - std::chrono::milliseconds(1));
    }
}

void PinDelayAt720p30(benchmark::State& state)
{
    TempXdgEnv env;
    const std::string shm = "vantiro-pindelay-bench-" + std::to_string(getpid());
    setenv("VANTIRO_SHM_NAME", shm.c_str(), 1);
    // A private install of the module beside a launcher that does nothing.
    const std::string root = env.root() + "/install";
    fs::create_directories(root + "/1.0.0.1");
    const std::string module = root + "/1.0.0.1/libSorvex.so";
    fs::copy_file(std::string(VANTIRO_BENCH_VERSION_DIR) + "/libSorvex.so", module);
    std::ofstream(root + "/vantiro") << "#!/bin/sh\n";
    chmod((root + "/vantiro").c_str(), 0755);
    env.vantiroConfigDir();
    std::string out;
    if (ChildProcess::run(std::string(VANTIRO_BENCH_VERSION_DIR) + "/regsvr", {module}, &out) != 0) {
        state.SkipWithError(("cannot register the camera: " + out).c_str());
        return;
    }
    Engine engine;
    if (!engine.ok()) {
        state.SkipWithError("no shared area");
        return;
    }
    for (auto _ : state) {
        Receipts ours, reference;
        CameraGraph graph;
        AM_MEDIA_TYPE* hd = nullptr;
        VIDEO_STREAM_CONFIG_CAPS caps {};
        if (!graph.ok() || graph.config->GetStreamCaps(11, &hd, reinterpret_cast<BYTE*>(&caps)) != S_OK
            || graph.config->SetFormat(hd) != S_OK || graph.connect(hd) != S_OK) {
            state.SkipWithError("the camera does not connect at 1280 x 720");
            return;
        }
        DeleteMediaType(hd);
        graph.catcher.inspect = [&](const BYTE* sample, long length) {
            if (length == long(kWidth) * kHeight * 3)
                ours.received(engine, sample);
        };
        for (int turn = 0; turn < kTurns; ++turn) {
            graph.control->Run();
            // The stream's start (its first sample) is not counted.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            {
                std::lock_guard<std::mutex> lock(ours.mutex);
                ours.counting = true;
            }
            std::this_thread::sleep_for(kTurn);
            {
                std::lock_guard<std::mutex> lock(ours.mutex);
                ours.counting = false;
            }
            graph.control->Stop();
            reference.counting = true;
            referenceTurn(engine, reference);
            reference.counting = false;
        }
        const double seconds = std::chrono::duration<double>(kTurn).count() * kTurns;
        state.counters["median_ms"] = percentile(ours.delaysMs, 50);
        state.counters["p95_ms"] = percentile(ours.delaysMs, 95);
        state.counters["fps"] = ours.samples / seconds;
        state.counters["ref_median_ms"] = percentile(reference.delaysMs, 50);
        state.counters["ref_p95_ms"] = percentile(reference.delaysMs, 95);
        state.counters["ref_fps"] = reference.samples / seconds;
        std::printf("\nwrite to client, 1280x720 RGB24 at 30 fps: ours median %.1f ms, p95 %.1f ms, %.1f samples/s; "
                    "former pace median %.1f ms, p95 %.1f ms, %.1f samples/s\n",
            percentile(ours.delaysMs, 50), percentile(ours.delaysMs, 95), ours.samples / seconds,
            percentile(reference.delaysMs, 50), percentile(reference.delaysMs, 95), reference.samples / seconds);
    }
    ChildProcess::run(std::string(VANTIRO_BENCH_VERSION_DIR) + "/regsvr", {"/u", module}, &out);
    shm_unlink(("/" + shm).c_str());
}

} // namespace

BENCHMARK(PinDelayAt720p30)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_MAIN();
