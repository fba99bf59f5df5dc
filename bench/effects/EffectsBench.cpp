// The effect pass on one 1280 x 720 frame: each runner and the processor
// reference, next to OpenCV's bilateral filter (d = 5) on the same frame in
// the same run; the ratio to OpenCV is printed at the end.
#include "src/effects/ComputeEffectRunner.h"
#include "src/effects/CpuEffectRunner.h"
#include "src/effects/FragmentEffectRunner.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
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

EffectParams smoothingOnly()
{
    EffectSettings s;
    s.dermaB = kSigma;
    return fillEffectParams(s);
}

EffectParams allEffects()
{
    EffectSettings s;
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
    return fillEffectParams(s);
}

std::map<std::string, double>& timings()
{
    static std::map<std::string, double> t;
    return t;
}

void record(benchmark::State& state, const std::string& name, std::chrono::steady_clock::duration spent)
{
    const double ms
        = std::chrono::duration<double, std::milli>(spent).count() / static_cast<double>(state.iterations());
    timings()[name] = ms;
    state.counters["ms_per_frame"] = ms;
    const auto opencv = timings().find("opencv_bilateral");
    if (opencv != timings().end() && opencv->second > 0) {
        state.counters["x_opencv"] = ms / opencv->second;
    }
}

void BM_OpenCvBilateral(benchmark::State& state)
{
    const std::vector<uint32_t> pixels = frame();
    cv::Mat bgra(kHeight, kWidth, CV_8UC4, const_cast<uint32_t*>(pixels.data()));
    cv::Mat bgr;
    cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);
    cv::Mat out;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        cv::bilateralFilter(bgr, out, 5, 0.1 * 255, kSigma);
        benchmark::DoNotOptimize(out.data);
    }
    record(state, "opencv_bilateral", std::chrono::steady_clock::now() - start);
}

template <typename Runner> void runFrames(benchmark::State& state, const char* name, const EffectParams& params)
{
    auto runner = std::make_unique<Runner>();
    if (!runner->setup(kWidth, kHeight)) {
        state.SkipWithError("runner cannot start here");
        return;
    }
    const std::vector<uint32_t> back(static_cast<size_t>(kWidth) * kHeight, 0xFF2040C0u);
    runner->uploadBackground(back.data());
    runner->uploadFilter(back.data());
    const EffectKeys keys = EffectKeys::fromColour(0, 255, 0, 255);
    const std::vector<uint32_t> source = frame();
    std::vector<uint32_t> pixels = source;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        runner->run({reinterpret_cast<uint8_t*>(pixels.data()), kWidth, kHeight, kWidth * 4}, params, keys);
        benchmark::DoNotOptimize(pixels.data());
    }
    record(state, name, std::chrono::steady_clock::now() - start);
}

void BM_ComputeSmoothing(benchmark::State& s)
{
    runFrames<ComputeEffectRunner>(s, "compute_smoothing", smoothingOnly());
}
void BM_FragmentSmoothing(benchmark::State& s)
{
    runFrames<FragmentEffectRunner>(s, "fragment_smoothing", smoothingOnly());
}
void BM_ProcessorSmoothing(benchmark::State& s)
{
    runFrames<CpuEffectRunner>(s, "processor_smoothing", smoothingOnly());
}
void BM_ComputeAll(benchmark::State& s)
{
    runFrames<ComputeEffectRunner>(s, "compute_all", allEffects());
}
void BM_FragmentAll(benchmark::State& s)
{
    runFrames<FragmentEffectRunner>(s, "fragment_all", allEffects());
}
void BM_ProcessorAll(benchmark::State& s)
{
    runFrames<CpuEffectRunner>(s, "processor_all", allEffects());
}

// OpenCV first: the others report their ratio to it.
BENCHMARK(BM_OpenCvBilateral)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ComputeSmoothing)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FragmentSmoothing)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProcessorSmoothing)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ComputeAll)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FragmentAll)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProcessorAll)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const auto opencv = timings().find("opencv_bilateral");
    if (opencv != timings().end()) {
        std::printf("\nper 1280x720 frame, relative to OpenCV bilateralFilter d=5 (%.2f ms):\n", opencv->second);
        for (const auto& [name, ms] : timings()) {
            std::printf("  %-22s %8.2f ms  x%.2f\n", name.c_str(), ms, ms / opencv->second);
        }
    }
    benchmark::Shutdown();
    return 0;
}
