// Worker time per frame with no effects (with the preview shown and without
// one) and with every effect the worker can run without overlays (colour,
// contrast, balance, smoothing, sharpening, stretch) through the engine's own
// effect pass, next to one plain copy of the same frame in the same run. Run
// it under `taskset -c 0,1` for a two-core machine; fps_capacity is the frame
// rate the worker could keep.
#include "filter/SharedAreaAccess.h"
#include "src/pipeline/EffectPassAdapter.h"
#include "src/pipeline/VideoDataProcessImpl.h"

#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The filter's own area writer on an area of the real size and placement, as
// the engine reaches it in process; the time spent in its writes is kept.
class AreaLink : public FilterLink {
public:
    AreaLink(int w, int h)
        : area_(static_cast<SharedFrameArea*>(
            std::aligned_alloc(kPage, (sizeof(SharedFrameArea) + kPage - 1) / kPage * kPage)))
        , access_(*area_, frameLock_, flagLock_)
        , w_(w)
        , h_(h)
    {
        std::memset(static_cast<void*>(area_), 0, sizeof(SharedFrameArea));
    }
    ~AreaLink() override { std::free(area_); }
    // The shared area is a mapping of its own, which starts on a page.
    static constexpr std::size_t kPage = 4096;
    HRESULT SetFrameData(const void* record, std::int32_t length) override
    {
        const auto start = std::chrono::steady_clock::now();
        const HRESULT hr = access_.setFrameData(record, length);
        copySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return hr;
    }
    HRESULT SetFrameRows(const FrameHeader& header, const std::uint8_t* rows, std::int32_t rowBytes,
        std::int32_t rowCount, std::int32_t stride, const RowsWriter& writer) override
    {
        const auto start = std::chrono::steady_clock::now();
        const HRESULT hr = access_.setFrameRows(&header, rows, rowBytes, rowCount, stride, writer);
        copySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return hr;
    }
    // Time spent in the writes into the area (with the preview, which the
    // engine fits as it writes the rows).
    double copySeconds = 0;
    HRESULT GetRequestedSize(std::int32_t* w, std::int32_t* h) override
    {
        *w = w_;
        *h = h_;
        return S_OK;
    }
    HRESULT SetRequestedSize(std::int32_t, std::int32_t) override { return S_OK; }
    HRESULT GetUsedApplist(char16_t*, std::int32_t* count) override
    {
        *count = 0;
        return S_OK;
    }

private:
    SharedFrameArea* area_;
    std::mutex frameLock_, flagLock_;
    SharedAreaAccess access_;
    int w_, h_;
};

enum class Case { NoEffects, NoEffectsNoPreview, AllEffects };

void workerPerFrame(benchmark::State& state, Case which)
{
    const bool effects = which == Case::AllEffects;
    const int w = int(state.range(0)), h = int(state.range(1));
    PipelineParts parts;
    // The engine's own effect pass, as the program makes it.
    if (effects)
        parts.effectPass = std::make_shared<EffectPassAdapter>();
    AreaLink* link = nullptr;
    parts.connector = [w, h, &link](HRESULT& hr) -> std::unique_ptr<FilterLink> {
        hr = S_OK;
        auto made = std::make_unique<AreaLink>(w, h);
        link = made.get();
        return made;
    };
    std::int64_t now = 1'000'000'000;
    parts.clock = [&now] { return now; };
    auto impl = boost::make_shared<VideoDataProcess::Impl>(std::move(parts));
    while (!impl->hasFilter())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Nothing receives a preview while none is shown.
    if (which != Case::NoEffectsNoPreview)
        impl->setVideoDataCallback(
            [](boost::shared_ptr<CallbackImg> img) { benchmark::DoNotOptimize(img->pixels.data()); });
    if (effects) {
        // Sliders as a user might leave them; the worker is idle here.
        auto& ws = impl->workerState();
        ws.hueDegrees = 36;
        ws.lightness = 0.2f;
        ws.saturation = 0.3f;
        ws.cyan = 0.05f;
        ws.yellow = 0.05f;
        ws.dermaA = ws.dermaB = 80.0f / 75 * 2;
        ws.sharpening = 0.6f;
        ws.stretch2 = 20;
        impl->setContrast(20);
    }

    QImage picture(w, h, QImage::Format_ARGB32);
    picture.fill(0xFF336699u);
    auto frame = boost::make_shared<VideoData>();
    frame->image = picture;
    frame->sourceType = 0;
    frame->captureTime = now;

    std::vector<std::uint8_t> copyTarget(std::size_t(w) * h * 4);
    double workerSeconds = 0, copySeconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        impl->processFrame(frame);
        auto t1 = std::chrono::steady_clock::now();
        std::memcpy(copyTarget.data(), picture.constBits(), copyTarget.size());
        benchmark::ClobberMemory();
        auto t2 = std::chrono::steady_clock::now();
        workerSeconds += std::chrono::duration<double>(t1 - t0).count();
        copySeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = double(state.iterations());
    state.counters["worker_ms"] = workerSeconds / n * 1e3;
    state.counters["copy_ms"] = copySeconds / n * 1e3;
    state.counters["worker_per_copy"] = workerSeconds / copySeconds;
    // The share of the record's write into the area.
    state.counters["area_write_ms"] = link->copySeconds / n * 1e3;
    state.counters["fps_capacity"] = n / workerSeconds;
}

// The preview fit alone: the frame letterboxed into the default 640 x 480.
void previewFit(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    QImage picture(w, h, QImage::Format_ARGB32);
    picture.fill(0xFF336699u);
    std::vector<std::uint8_t> preview(std::size_t(640) * 480 * 4);
    const PictureView source {picture.bits(), w, h, int(picture.bytesPerLine())};
    const PictureView target {preview.data(), 640, 480, 640 * 4};
    for (auto _ : state) {
        FrameOps::letterboxInto(source, target);
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(previewFit)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(workerPerFrame, no_effects, Case::NoEffects)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(workerPerFrame, no_effects_no_preview, Case::NoEffectsNoPreview)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(workerPerFrame, all_effects, Case::AllEffects)->Args({1280, 720})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
