// The overlay step at 1280 x 720 with ten stickers, an animated GIF, a
// caption and a clock, next to one plain copy of the same frame in the same
// run. Target: at most twice the copy.
#include "src/overlays/CaptionOverlay.h"
#include "src/overlays/OverlayImages.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

QImage stickerPicture(int i)
{
    QImage picture(96, 96, QImage::Format_ARGB32);
    // Red wraps at 256 (i = 7 gives 280 % 256 = 24), but green does not: it stays in range up to i
    // = 12, and the callers stop at 9, where it is 75.
    picture.fill(qRgba(40 * i % 256, 255 - 20 * i, 128, 255));
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; x += 3)
            picture.setPixel(x, y, qRgba(0, 0, 0, 255));
    return picture;
}

void overlayStep(benchmark::State& state)
{
    const int w = 1280, h = 720;
    QTemporaryDir dir;
    OverlayImages list;
    for (int i = 0; i < 10; ++i) {
        VideoDataProcess::ImageInfo sticker;
        sticker.fullFrame = false;
        // The tenth sticker starts at 20 + 120 * 9 = 1100 and ends at 1196, so the whole row lies
        // inside the 1280-pixel frame.
        sticker.x = 20 + 120 * i;
        sticker.y = 20 + (i % 3) * 110;
        // The two remainders give each pairing of the flags: 0 and 6 have both, 2, 4 and 8 only
        // the first, 3 and 9 only the second, 1, 5 and 7 neither.
        sticker.lumaAlpha = i % 2 == 0;
        sticker.keyTransparent = i % 3 == 0;
        list.add(sticker, stickerPicture(i), false);
    }
    VideoDataProcess::ImageInfo gif;
    gif.fullFrame = false;
    gif.path = QStringLiteral(OVERLAY_BENCH_DATA "/rgb.gif");
    gif.x = 600;
    gif.y = 400;
    gif.width = 160;
    gif.height = 160;
    list.add(gif, QImage(), false);
    QImage face(100, 100, QImage::Format_RGB32);
    face.fill(Qt::white);
    // The format is named because Qt cannot infer one from the .wow suffix.
    face.save(dir.path() + "/time.wow", "PNG");
    VideoDataProcess::ImageInfo clock;
    clock.fullFrame = false;
    clock.path = dir.path() + "/time.wow";
    clock.x = 1060;
    clock.y = 500;
    clock.width = 200;
    clock.height = 200;
    list.add(clock, QImage(), false);

    CaptionOverlay caption;
    VideoDataProcess::TextInfo text;
    text.text = QStringLiteral("A caption running over the picture");
    text.textColor = Qt::white;
    text.backColor = Qt::black;
    text.showBand = true;
    text.scrollMode = 2;
    text.y = 140;
    caption.setTextInfo(text);
    caption.setShown(true);

    QImage frame(w, h, QImage::Format_ARGB32);
    // Filled once, outside the loop: each later iteration draws over the result of the one before.
    frame.fill(0xFF336699u);
    // At four bytes a pixel the rows have no padding, so one memcpy of 1280 * 720 * 4 = 3,686,400
    // bytes takes the whole frame.
    std::vector<std::uint8_t> copyTarget(std::size_t(w) * h * 4);
    double overlaySeconds = 0, copySeconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        list.draw(frame, true);
        caption.draw(frame, -1);
        benchmark::ClobberMemory();
        auto t1 = std::chrono::steady_clock::now();
        // constBits, unlike bits, never detaches the image, so no hidden deep copy enters the
        // copy's time.
        std::memcpy(copyTarget.data(), frame.constBits(), copyTarget.size());
        benchmark::ClobberMemory();
        auto t2 = std::chrono::steady_clock::now();
        overlaySeconds += std::chrono::duration<double>(t1 - t0).count();
        copySeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = double(state.iterations());
    state.counters["overlay_ms"] = overlaySeconds / n * 1e3;
    state.counters["copy_ms"] = copySeconds / n * 1e3;
    // Both sums span the same iterations, so the count cancels out: 0.6 ms against 0.3 ms gives 2,
    // the limit of the target.
    state.counters["overlay_per_copy"] = overlaySeconds / copySeconds;
}

} // namespace

BENCHMARK(overlayStep)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Must come before the QGuiApplication, which picks its platform plugin when constructed. A
    // value set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Built before the benchmarks run because text drawing in Qt needs a QGuiApplication;
    // BENCHMARK above only registers the function.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
