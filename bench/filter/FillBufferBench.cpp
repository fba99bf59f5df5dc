// Fills camera samples from a fresh engine frame and compares the time with
// libyuv's bilinear ARGBScale (clipped to the kept part) plus its conversion.
// Counters: ours_ms, libyuv_ms and ratio (ours / libyuv) per sample. Both
// sides are warmed alike before the timing (first-call set-up, page faults
// of their buffers) and take turns going first, so a case's ratio does not
// depend on the cases that ran before it in the process.

#include "filter/FrameDelivery.h"

#include <benchmark/benchmark.h>
#include <libyuv.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Compares FrameDelivery::fill with an equivalent libyuv scale and conversion on the same source
// pixels. A frame of random pixels is stored once through SharedAreaAccess; our side then fills
// the sample from the shared area, while the libyuv side reads that area's pixels directly. Both
// write to the same sample buffer and use the same FrameFitter plan sizes. The clock below stands
// still, so every fill sees the same instant.
class FrozenClock final : public FilterClock {
public:
    std::int64_t monotonicNs() const override { return 1'000'000'000; }
    std::int32_t msWithinHour() const override { return 0; }
};

// Source size sw x sh, output size W x H, and the pixel format of the output.
struct Case {
    int sw, sh, W, H;
    FrameFitter::Format format;
};

void fillBuffer(benchmark::State& state, Case c)
{
    FrozenClock clock;
    std::mutex frameLock, flagLock;
    // Zeroed heap memory that this function owns; it is released at the end, after the last fill.
    auto* area = static_cast<SharedFrameArea*>(std::calloc(1, sizeof(SharedFrameArea)));
    SharedAreaAccess access(*area, frameLock, flagLock, clock);
    std::vector<std::uint8_t> record(SharedFrameArea::kRecordBytes);
    std::uint32_t seed = 7;
    for (auto& b : record)
        b = std::uint8_t((seed = seed * 1664525 + 1013904223) >> 24);
    FrameHeader h {};
    h.width = c.sw;
    h.height = c.sh;
    h.payloadBytes = c.sw * c.sh * 4;
    // The header overwrites the first random bytes of the record, so it must be copied in after
    // the noise and before setFrameData.
    std::memcpy(record.data(), &h, sizeof h);
    access.setFrameData(record.data(), static_cast<std::int32_t>(record.size()));

    FrameDelivery delivery(&access);
    const std::size_t bytes = FrameFitter::outputBytes(c.format, c.W, c.H);
    std::vector<std::uint8_t> sample(bytes);

    const FrameFitter::Plan plan = FrameFitter::plan(c.sw, c.sh, c.W, c.H);
    std::vector<std::uint8_t> scaled(std::size_t(plan.fullWidth) * plan.fullHeight * 4);
    const std::uint8_t* src = area->pixels;
    const auto oursOnce = [&] {
        // The lock is taken inside the timed work, so its small cost counts towards our side.
        std::lock_guard<std::mutex> lock(frameLock);
        delivery.fill(sample.data(), bytes, c.W, c.H, c.format);
    };
    const auto theirsOnce = [&] {
        // With equal sizes libyuv converts straight from the source, so the 1920x1080 to 1920x1080
        // case times its conversion alone.
        const bool same = c.sw == c.W && c.sh == c.H;
        const std::uint8_t* kept = src;
        int keptStride = c.sw * 4;
        if (!same) {
            libyuv::ARGBScaleClip(src, c.sw * 4, c.sw, c.sh, scaled.data(), plan.fullWidth * 4, plan.fullWidth,
                plan.fullHeight, plan.skipX, plan.skipY, c.W, c.H, libyuv::kFilterBilinear);
            // ARGBScaleClip writes the clipped part at its own place in the full-size picture, so
            // reading starts past the skipped rows and columns. With fullWidth 1280, skipX 0 and
            // skipY 120 that is 120 * 1280 * 4 = 614,400 bytes in. The stride stays that of the
            // full picture.
            kept = scaled.data() + (std::size_t(plan.skipY) * plan.fullWidth + plan.skipX) * 4;
            keptStride = plan.fullWidth * 4;
        }
        if (c.format == FrameFitter::Format::Rgb24) {
            libyuv::ARGBToRGB24(kept, keptStride, sample.data(), c.W * 3, c.W, c.H);
        } else {
            std::uint8_t* y = sample.data();
            // The planes lie back to back: at 1280 x 720, U starts at byte 921,600 and V at
            // 1,152,000. The quarter-size chroma planes rely on W and H being even.
            std::uint8_t* u = y + std::size_t(c.W) * c.H;
            std::uint8_t* v = u + std::size_t(c.W) * c.H / 4;
            // Bottom-up in, top-down out: a negative height flips.
            libyuv::ARGBToI420(kept, keptStride, y, c.W, u, c.W / 2, v, c.W / 2, c.W, -c.H);
        }
    };
    for (int i = 0; i < 3; ++i) {
        oursOnce();
        theirsOnce();
    }
    double ours = 0, theirs = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        const auto time = [](const auto& work) {
            const auto start = std::chrono::steady_clock::now();
            work();
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        };
        if (oursFirst) {
            ours += time(oursOnce);
            theirs += time(theirsOnce);
        } else {
            theirs += time(theirsOnce);
            ours += time(oursOnce);
        }
        oursFirst = !oursFirst;
        benchmark::DoNotOptimize(sample.data());
    }
    // The benchmark's own time column covers both sides together; these counters separate them.
    // The ratio divides the summed times, so slow iterations weigh more than in a mean of ratios.
    const double n = double(state.iterations());
    state.counters["ours_ms"] = ours / n;
    state.counters["libyuv_ms"] = theirs / n;
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
    std::free(area);
}

} // namespace

BENCHMARK_CAPTURE(fillBuffer, rgb24_640x480_to_1280x720, Case {640, 480, 1280, 720, FrameFitter::Format::Rgb24})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fillBuffer, i420_1920x1080_to_1280x720, Case {1920, 1080, 1280, 720, FrameFitter::Format::I420})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fillBuffer, i420_1920x1080_to_1920x1080, Case {1920, 1080, 1920, 1080, FrameFitter::Format::I420})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
