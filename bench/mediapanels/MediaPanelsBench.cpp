// The Media tab's start-up listing of a snapshot folder (2,000 pictures at
// 1280 x 720, each listed and turned into its grid thumbnail) and one slide
// step of a 24-megapixel JPEG (decode and letterbox to 640 x 480).

#include "ui/panels/MediaFolderListing.h"
#include "ui/panels/MediaThumbnails.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

namespace {

QImage gradientPicture(QSize size)
{
    // A new QImage of this size holds undefined pixels, but the fill below covers the whole
    // rectangle, so none of them reach the file.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(200, 40, 40));
    gradient.setColorAt(1, QColor(40, 60, 220));
    painter.fillRect(image.rect(), gradient);
    return image;
}

// The function-local statics build the folder on the first call and hand the same one to later
// calls; QTemporaryDir deletes it at process exit.
QTemporaryDir& snapshotFolder()
{
    static QTemporaryDir dir;
    static bool filled = [] {
        const QImage picture = gradientPicture({1280, 720});
        // The number is padded to four digits, so i = 7 gives shot0007.jpg and the last is
        // shot1999.jpg.
        for (int i = 0; i < 2000; ++i)
            picture.save(dir.filePath(QStringLiteral("shot%1.jpg").arg(i, 4, 10, QLatin1Char('0'))), "JPEG", 80);
        return true;
    }();
    (void)filled;
    return dir;
}

void StartupListingOf2000Snapshots(benchmark::State& state)
{
    // Called ahead of the loop so that encoding the pictures stays out of the measured time.
    const QString folder = snapshotFolder().path();
    for (auto _ : state) {
        const MediaFolderListing::Result listing = MediaFolderListing::list(folder, MediaFolderListing::kSnapshotTypes);
        for (const QString& path : listing.files) {
            const QImage thumb = MediaThumbnails::gridThumbnail(
                MediaThumbnails::decodePicture(path, MediaThumbnails::kGridSize));
            benchmark::DoNotOptimize(thumb.constBits());
        }
        // Reads 2000 when each picture was both saved and listed; a lower figure means the timing
        // covers less work.
        state.counters["files"] = static_cast<double>(listing.files.size());
    }
}
BENCHMARK(StartupListingOf2000Snapshots)->Unit(benchmark::kMillisecond)->Iterations(3);

void SlideStepOf24MegapixelJpeg(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.jpg"));
    // 6000 x 4000 is 24,000,000 pixels. The file is written once, before timing starts.
    gradientPicture({6000, 4000}).save(path, "JPEG", 90);
    for (auto _ : state) {
        const QImage frame = MediaThumbnails::slideFrame(MediaThumbnails::decodePicture(path, MediaThumbnails::kSlideSize));
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(SlideStepOf24MegapixelJpeg)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
