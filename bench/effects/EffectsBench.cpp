// The effect pass on one 1280 x 720 frame, each effect case (none, colour,
// smoothing, sharpening, stretch, key, all) on 1 thread, 2 threads and all
// threads, next to OpenCV's bilateral filter (d = 5) on the same frame and
// the same number of threads. Each iteration runs OpenCV and every runner
// once, in an order shuffled anew each iteration, so that load from
// elsewhere falls on all of them alike: the fast runner with the
// instruction set the program picks ("fast"), the fast runner with each
// instruction set the processor has forced ("fast_AVX3", "fast_AVX2", ...),
// and on all threads also the plain processor runner and the two graphics
// runners. A runner's ratio is the median over the iterations of its time
// over OpenCV's in the same iteration; the table at the end lists every
// runner's median time, OpenCV's, the ratio, and whether the program's pick
// is as fast as every other instruction set (within 3 %, or 0.05 ms on the
// quickest cases; "fast" and the forced set it picks run the same kernels).
// `--benchmark_filter=all/` gives the case with every effect at once.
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

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr float kSigma = 80.0f / 75 * 2; // skin smoothing at 80
constexpr int kIterations = 40;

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

int allThreads()
{
    return tbb::info::default_concurrency();
}

std::vector<int> threadCounts()
{
    std::vector<int> counts {1};
    if (allThreads() > 2)
        counts.push_back(2);
    if (allThreads() > 1)
        counts.push_back(allThreads());
    return counts;
}

// One way of doing the work, ready on the frame: OpenCV or a runner.
class Contender {
public:
    virtual ~Contender() = default;
    virtual bool ready() const = 0;
    virtual void once() = 0;
};

class OpenCvBilateral final : public Contender {
public:
    OpenCvBilateral()
    {
        const std::vector<uint32_t> pixels = frame();
        const cv::Mat bgra(kHeight, kWidth, CV_8UC4, const_cast<uint32_t*>(pixels.data()));
        cv::cvtColor(bgra, bgr_, cv::COLOR_BGRA2BGR);
    }
    bool ready() const override { return true; }
    void once() override
    {
        cv::bilateralFilter(bgr_, out_, 5, 0.1 * 255, kSigma);
        benchmark::DoNotOptimize(out_.data);
    }

private:
    cv::Mat bgr_;
    cv::Mat out_;
};

class RunnerOnFrame final : public Contender {
public:
    RunnerOnFrame(std::unique_ptr<EffectRunner> runner, const EffectCase& c)
        : runner_(std::move(runner))
        , keys_(EffectKeys::fromColour(0, 255, 0, 255))
        , pixels_(frame())
    {
        ready_ = runner_->setup(kWidth, kHeight);
        if (!ready_)
            return;
        const std::vector<uint32_t> back(static_cast<size_t>(kWidth) * kHeight, 0xFF2040C0u);
        runner_->uploadBackground(back.data());
        runner_->uploadFilter(back.data());
        EffectSettings settings;
        c.set(settings);
        params_ = fillEffectParams(settings);
        // The first frame builds the tables for these parameters (kept while
        // they stay); a camera stream pays that once, so it is left out.
        once();
        pixels_ = frame();
    }
    bool ready() const override { return ready_; }
    void once() override
    {
        runner_->run({reinterpret_cast<uint8_t*>(pixels_.data()), kWidth, kHeight, kWidth * 4}, params_, keys_);
        benchmark::DoNotOptimize(pixels_.data());
    }

private:
    std::unique_ptr<EffectRunner> runner_;
    EffectParams params_ {};
    EffectKeys keys_;
    std::vector<uint32_t> pixels_;
    bool ready_ = false;
};

struct Entry {
    std::string name;
    std::function<std::unique_ptr<EffectRunner>()> make;
};

// The runners of one case on a number of threads; the first is the
// program's own pick.
std::vector<Entry> entries(int threads)
{
    std::vector<Entry> list {{"fast", [] { return std::make_unique<FastEffectRunner>(); }}};
    for (int64_t target : FastEffectKernels::targets()) {
        const FastEffectKernels& kernels = FastEffectKernels::forTarget(target);
        list.push_back({std::string("fast_") + kernels.target,
            [&kernels] { return std::make_unique<FastEffectRunner>(kernels); }});
    }
    if (threads == allThreads()) {
        list.push_back({"processor", [] { return std::make_unique<CpuEffectRunner>(); }});
        list.push_back({"compute", [] { return std::make_unique<ComputeEffectRunner>(); }});
        list.push_back({"fragment", [] { return std::make_unique<FragmentEffectRunner>(); }});
    }
    return list;
}

struct Row {
    double ms = 0;
    double opencvMs = 0;
    double ratio = 0;
};
// Case and thread count, then runner name.
std::map<std::string, std::map<std::string, Row>>& table()
{
    static std::map<std::string, std::map<std::string, Row>> t;
    return t;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

double msOf(Contender& c)
{
    const auto start = std::chrono::steady_clock::now();
    c.once();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void caseOnThreads(benchmark::State& state, const EffectCase& c, int threads)
{
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, static_cast<size_t>(threads));
    cv::setNumThreads(threads);
    OpenCvBilateral opencv;
    std::vector<std::string> names;
    std::vector<std::unique_ptr<Contender>> runners;
    for (const Entry& e : entries(threads)) {
        auto runner = std::make_unique<RunnerOnFrame>(e.make(), c);
        if (runner->ready()) {
            names.push_back(e.name);
            runners.push_back(std::move(runner));
        }
    }
    // Slot 0 is OpenCV; the others follow the runners' order.
    std::vector<Contender*> all {&opencv};
    for (auto& r : runners)
        all.push_back(r.get());
    std::vector<std::vector<double>> ms(all.size());
    std::vector<std::vector<double>> ratios(runners.size());
    // A new order every iteration: each runs first, last and after each of
    // the others alike (OpenCV's threads, still spinning after its filter,
    // slow down whatever runs next).
    std::vector<size_t> order(all.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::mt19937 shuffler(12345);
    for (auto _ : state) {
        std::shuffle(order.begin(), order.end(), shuffler);
        std::vector<double> now(all.size());
        for (const size_t i : order)
            now[i] = msOf(*all[i]);
        for (size_t i = 0; i < all.size(); ++i)
            ms[i].push_back(now[i]);
        for (size_t r = 0; r < runners.size(); ++r)
            ratios[r].push_back(now[r + 1] / now[0]);
        state.SetIterationTime(now[1] / 1000);
    }
    cv::setNumThreads(-1);
    auto& rows = table()[std::string(c.name) + "/threads:" + std::to_string(threads)];
    const double opencvMs = median(ms[0]);
    state.counters["opencv_ms"] = opencvMs;
    for (size_t r = 0; r < runners.size(); ++r) {
        rows[names[r]] = {median(ms[r + 1]), opencvMs, median(ratios[r])};
        state.counters[names[r] + "_ms"] = median(ms[r + 1]);
        state.counters[names[r] + "_x"] = median(ratios[r]);
    }
}

void frameCopy(benchmark::State& state)
{
    const std::vector<uint32_t> source = frame();
    std::vector<uint32_t> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size() * 4);
        benchmark::DoNotOptimize(target.data());
    }
}

void registerAll()
{
    benchmark::RegisterBenchmark("frame_copy", frameCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
    for (const EffectCase& c : kCases) {
        for (int t : threadCounts()) {
            benchmark::RegisterBenchmark((std::string(c.name) + "/threads:" + std::to_string(t)).c_str(),
                [&c, t](benchmark::State& s) { caseOnThreads(s, c, t); })
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(kIterations);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nper 1280x720 frame, medians over %d iterations; ratio: to OpenCV bilateralFilter d=5 on the same\n"
                "number of threads in the same iteration; pick: the program's own choice against the fastest\n"
                "other instruction set\n",
        kIterations);
    for (const auto& [where, rows] : table()) {
        std::printf("%s\n", where.c_str());
        const std::string own = std::string("fast_") + FastEffectKernels::best().target;
        std::string fastest;
        for (const auto& [name, row] : rows) {
            if (name.rfind("fast_", 0) == 0 && name != own && (fastest.empty() || row.ratio < rows.at(fastest).ratio))
                fastest = name;
            std::printf("  %-16s %8.2f ms  opencv %8.2f ms  x%.2f\n", name.c_str(), row.ms, row.opencvMs, row.ratio);
        }
        const auto pick = rows.find("fast");
        if (pick != rows.end() && !fastest.empty()) {
            // Frames that take a tenth of a millisecond differ by more
            // than 3 % with the load alone.
            const bool asFast
                = pick->second.ratio <= rows.at(fastest).ratio * 1.03 || pick->second.ms <= rows.at(fastest).ms + 0.05;
            std::printf("  pick (%s) x%.2f, fastest other %s x%.2f: %s\n", FastEffectKernels::best().target,
                pick->second.ratio, fastest.c_str(), rows.at(fastest).ratio,
                asFast ? "the pick is as fast" : "THE PICK IS SLOWER");
        }
    }
    benchmark::Shutdown();
    return 0;
}
