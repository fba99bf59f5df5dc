// The effect pass on one 1280 x 720 frame: every runner on each effect case
// (none, colour, smoothing, sharpening, stretch, key, all), and the fast
// runner with each instruction set forced, next to OpenCV's bilateral filter
// (d = 5) on the same frame in the same run, on one thread and on all
// threads, and next to one plain copy of the frame. The ratios to OpenCV are
// printed at the end. `--benchmark_filter='opencv|fast_AVX2/all'` gives the
// AVX2 case alone.
#include "src/effects/ComputeEffectRunner.h"
#include "src/effects/CpuEffectRunner.h"
#include "src/effects/FastEffectRunner.h"
#include "src/effects/FragmentEffectRunner.h"

#include <benchmark/benchmark.h>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

// oneTBB's headers use `emit` as a name, which Qt defines as a macro.
#pragma push_macro("emit")
#undef emit
#include <tbb/global_control.h>
#include <tbb/info.h>
#pragma pop_macro("emit")

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr float kSigma = 80.0f / 75 * 2; // skin smoothing at 80

std::vector<uint32_t> frame()
{
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    uint32_t state = 1;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            state = state * 1664525u + 1013904223u;
            const int n = static_cast<int>(state >> 28) - 8;
            const int r = std::clamp(x * 255 / kWidth + n, 0, 255);
            const int g = std::clamp(y * 255 / kHeight - n, 0, 255);
            const int b = std::clamp(128 + static_cast<int>(60 * std::sin(x * 0.03)) + n, 0, 255);
            pixels[static_cast<size_t>(y) * kWidth + x] = static_cast<uint32_t>(b) | static_cast<uint32_t>(g) << 8
                | static_cast<uint32_t>(r) << 16 | 0xFF000000u;
        }
    }
    return pixels;
}

struct EffectCase {
    const char* name;
    std::function<void(EffectSettings&)> set;
};

const EffectCase kCases[] = {
    {"none", [](EffectSettings&) {}},
    {"colour",
        [](EffectSettings& s) {
            s.hueDegrees = 36;
            s.lightness = 0.2f;
            s.saturation = 0.3f;
            s.contrast = 0.2f;
            s.cyan = 0.05f;
            s.yellow = 0.05f;
        }},
    {"smoothing", [](EffectSettings& s) { s.dermaB = kSigma; }},
    {"sharpening", [](EffectSettings& s) { s.sharpening = 0.6f; }},
    {"stretch", [](EffectSettings& s) { s.stretchRate2 = 20; }},
    {"key",
        [](EffectSettings& s) {
            s.mat = true;
            s.backgroundPresent = true;
            s.similarity = 120;
            s.broderSmooth = 0.1f;
        }},
    {"all",
        [](EffectSettings& s) {
            s.hueDegrees = 36;
            s.lightness = 0.2f;
            s.saturation = 0.3f;
            s.contrast = 0.2f;
            s.cyan = 0.05f;
            s.yellow = 0.05f;
            s.dermaB = kSigma;
            s.sharpening = 0.6f;
            s.stretchRate2 = 20;
            s.mat = true;
            s.backgroundPresent = true;
            s.similarity = 120;
            s.broderSmooth = 0.1f;
            s.blendPresent = true;
        }},
};

std::map<std::string, double>& timings()
{
    static std::map<std::string, double> t;
    return t;
}

int allThreads()
{
    return tbb::info::default_concurrency();
}

void record(benchmark::State& state, const std::string& name, std::chrono::steady_clock::duration spent)
{
    const double ms
        = std::chrono::duration<double, std::milli>(spent).count() / static_cast<double>(state.iterations());
    timings()[name] = ms;
    state.counters["ms_per_frame"] = ms;
}

void openCvBilateral(benchmark::State& state, int threads)
{
    const std::vector<uint32_t> pixels = frame();
    cv::Mat bgra(kHeight, kWidth, CV_8UC4, const_cast<uint32_t*>(pixels.data()));
    cv::Mat bgr;
    cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);
    cv::Mat out;
    cv::setNumThreads(threads);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        cv::bilateralFilter(bgr, out, 5, 0.1 * 255, kSigma);
        benchmark::DoNotOptimize(out.data);
    }
    record(state, "opencv_bilateral_t" + std::to_string(threads), std::chrono::steady_clock::now() - start);
    cv::setNumThreads(-1);
}

void frameCopy(benchmark::State& state)
{
    const std::vector<uint32_t> source = frame();
    std::vector<uint32_t> target(source.size());
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size() * 4);
        benchmark::DoNotOptimize(target.data());
    }
    record(state, "frame_copy", std::chrono::steady_clock::now() - start);
}

template <typename Runner, typename... Args>
void runFrames(benchmark::State& state, const std::string& name, const EffectCase& c, int threads, Args&&... args)
{
    std::optional<tbb::global_control> limit;
    limit.emplace(tbb::global_control::max_allowed_parallelism, static_cast<size_t>(threads));
    auto runner = std::make_unique<Runner>(std::forward<Args>(args)...);
    if (!runner->setup(kWidth, kHeight)) {
        state.SkipWithError("runner cannot start here");
        return;
    }
    const std::vector<uint32_t> back(static_cast<size_t>(kWidth) * kHeight, 0xFF2040C0u);
    runner->uploadBackground(back.data());
    runner->uploadFilter(back.data());
    const EffectKeys keys = EffectKeys::fromColour(0, 255, 0, 255);
    EffectSettings settings;
    c.set(settings);
    const EffectParams params = fillEffectParams(settings);
    const std::vector<uint32_t> source = frame();
    std::vector<uint32_t> pixels = source;
    // The first frame builds the tables for these parameters (kept while they
    // stay); a camera stream pays that once, so it is left out of the time.
    runner->run({reinterpret_cast<uint8_t*>(pixels.data()), kWidth, kHeight, kWidth * 4}, params, keys);
    pixels = source;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        runner->run({reinterpret_cast<uint8_t*>(pixels.data()), kWidth, kHeight, kWidth * 4}, params, keys);
        benchmark::DoNotOptimize(pixels.data());
    }
    record(state, name + "_" + c.name + "_t" + std::to_string(threads), std::chrono::steady_clock::now() - start);
}

void registerAll()
{
    const int threads = allThreads();
    // OpenCV and the copy first: the others are read against them.
    benchmark::RegisterBenchmark("opencv_bilateral/threads:1", openCvBilateral, 1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(
        ("opencv_bilateral/threads:" + std::to_string(threads)).c_str(), openCvBilateral, threads)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("frame_copy", frameCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
    for (const EffectCase& c : kCases) {
        for (int t : {1, threads}) {
            const std::string suffix = std::string("/") + c.name + "/threads:" + std::to_string(t);
            benchmark::RegisterBenchmark(("fast" + suffix).c_str(),
                [&c, t](benchmark::State& s) { runFrames<FastEffectRunner>(s, "fast", c, t); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
        // Each instruction set the fast runner has here, forced, on one thread
        // and on all: most processors have AVX2 and no AVX-512.
        for (int64_t target : FastEffectKernels::targets()) {
            const FastEffectKernels& kernels = FastEffectKernels::forTarget(target);
            const std::string name = std::string("fast_") + kernels.target;
            for (int t : {1, threads}) {
                benchmark::RegisterBenchmark((name + "/" + c.name + "/threads:" + std::to_string(t)).c_str(),
                    [&c, &kernels, name, t](
                        benchmark::State& s) { runFrames<FastEffectRunner>(s, name, c, t, kernels); })
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
            }
        }
        const std::string suffix = std::string("/") + c.name + "/threads:" + std::to_string(threads);
        benchmark::RegisterBenchmark(("processor" + suffix).c_str(),
            [&c, threads](benchmark::State& s) { runFrames<CpuEffectRunner>(s, "processor", c, threads); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("compute" + suffix).c_str(),
            [&c, threads](benchmark::State& s) { runFrames<ComputeEffectRunner>(s, "compute", c, threads); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("fragment" + suffix).c_str(),
            [&c, threads](benchmark::State& s) { runFrames<FragmentEffectRunner>(s, "fragment", c, threads); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    const int threads = allThreads();
    const auto one = timings().find("opencv_bilateral_t1");
    const auto all = timings().find("opencv_bilateral_t" + std::to_string(threads));
    if (one != timings().end() && all != timings().end()) {
        std::printf("\nper 1280x720 frame; OpenCV bilateralFilter d=5: %.2f ms on 1 thread, %.2f ms on %d\n",
            one->second, all->second, threads);
        std::printf("ratio: to OpenCV on the same number of threads\n");
        for (const auto& [name, ms] : timings()) {
            const bool single = name.size() > 3 && name.compare(name.size() - 3, 3, "_t1") == 0;
            const double opencv = single ? one->second : all->second;
            std::printf("  %-32s %8.2f ms  x%.2f\n", name.c_str(), ms, ms / opencv);
        }
    }
    benchmark::Shutdown();
    return 0;
}
