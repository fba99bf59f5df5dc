// Camera frame decoding at 1280 x 720: our bottom-up RGB32 conversion next to
// libyuv's own top-down conversion of the same frame.
#include "platform/v4l2/FrameConverter.h"

#include <benchmark/benchmark.h>
#include <libyuv/convert_argb.h>
#include <libyuv/convert_from_argb.h>
#include <linux/videodev2.h>
#include <turbojpeg.h>

#include <vector>

namespace {

// Times the decoding of one synthetic camera frame, held either as YUYV or as JPEG, through
// FrameConverter and through libyuv. Each benchmark builds its input with frame(), which encodes
// the picture from texturedArgb(), and allocates its output before the loop, so the loop holds
// just the conversion. The picture is the same on every call, so both sides of a pair decode
// identical bytes.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// A picture with detail everywhere, so the JPEG decoder has real work.
std::vector<std::uint8_t> texturedArgb()
{
    std::vector<std::uint8_t> argb(kWidth * kHeight * 4);
    // A fixed seed makes the noise repeat from run to run, which keeps the JPEG the same size and
    // equally hard to decode.
    std::uint32_t noise = 12345;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            noise = noise * 1103515245u + 12345u;
            std::uint8_t* p = &argb[(y * kWidth + x) * 4];
            // The top five bits add 0 to 31. At x = 1279 the ramp is already 255, so the cast
            // wraps the sum modulo 256 and leaves sharp edges there.
            p[0] = static_cast<std::uint8_t>(x / 5 + (noise >> 27));
            p[1] = static_cast<std::uint8_t>(y / 3 + (noise >> 28));
            p[2] = static_cast<std::uint8_t>((x + y) / 8);
            p[3] = 255;
        }
    return argb;
}

std::vector<std::uint8_t> frame(std::uint32_t fourcc)
{
    const auto argb = texturedArgb();
    std::vector<std::uint8_t> out;
    // YUYV takes two bytes a pixel, 1280 * 720 * 2 = 1,843,200 in all. Any other fourcc falls
    // through to JPEG.
    if (fourcc == V4L2_PIX_FMT_YUYV) {
        out.resize(kWidth * kHeight * 2);
        libyuv::ARGBToYUY2(argb.data(), kWidth * 4, out.data(), kWidth * 2, kWidth, kHeight);
        return out;
    }
    tjhandle tj = tjInitCompress();
    // A null pointer with size 0 makes TurboJPEG allocate the output itself, so it has to be
    // copied out and then released with tjFree.
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    tjCompress2(tj, argb.data(), kWidth, kWidth * 4, kHeight, TJPF_BGRA, &jpeg, &size, TJSAMP_422, 85, 0);
    out.assign(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(tj);
    return out;
}

void ours(benchmark::State& state, std::uint32_t fourcc)
{
    const auto input = frame(fourcc);
    std::vector<std::uint8_t> out(kWidth * kHeight * 4);
    ov::v4l2::FrameConverter converter;
    for (auto _ : state) {
        if (!converter.toRgb32BottomUp(fourcc, input.data(), input.size(), kWidth, kHeight, out.data(), kWidth * 4))
            state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_Ours_YUYV(benchmark::State& state)
{
    ours(state, V4L2_PIX_FMT_YUYV);
}
void BM_Ours_MJPG(benchmark::State& state)
{
    ours(state, V4L2_PIX_FMT_MJPEG);
}

void BM_Libyuv_YUY2ToARGB(benchmark::State& state)
{
    const auto input = frame(V4L2_PIX_FMT_YUYV);
    std::vector<std::uint8_t> out(kWidth * kHeight * 4);
    for (auto _ : state) {
        libyuv::YUY2ToARGB(input.data(), kWidth * 2, out.data(), kWidth * 4, kWidth, kHeight);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_Libyuv_MJPGToARGB(benchmark::State& state)
{
    const auto input = frame(V4L2_PIX_FMT_MJPEG);
    std::vector<std::uint8_t> out(kWidth * kHeight * 4);
    for (auto _ : state) {
        // libyuv returns 0 on success, so a nonzero result is the failure here, the reverse of the
        // bool tested in ours().
        if (libyuv::MJPGToARGB(input.data(), input.size(), out.data(), kWidth * 4, kWidth, kHeight, kWidth, kHeight))
            state.SkipWithError("libyuv conversion failed");
        benchmark::DoNotOptimize(out.data());
    }
}

} // namespace

BENCHMARK(BM_Ours_YUYV)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libyuv_YUY2ToARGB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_MJPG)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libyuv_MJPGToARGB)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
