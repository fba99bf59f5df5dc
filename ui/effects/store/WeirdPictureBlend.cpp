/*
 * Loads picture files in list order and folds them into one ARGB32 image. The first one that loads
 * becomes the base, and blendOver() then changes that base in place, so the order of the paths
 * decides which picture lies on top.
 */
#include "ui/effects/store/WeirdPictureBlend.h"

#include <QVector>

#include <algorithm>
#include <cstdint>

namespace {

// Alpha a weighs n against c: c = 100, n = 200, a = 128 give (25600 + 12800) >> 8 = 150. The sum
// cannot be negative or pass 255 after the shift, so the result needs no mask before it moves back
// into place.
inline std::uint32_t channel(std::uint32_t c, std::uint32_t n, int a, int shift)
{
    const int cv = static_cast<int>((c >> shift) & 0xFF);
    const int nv = static_cast<int>((n >> shift) & 0xFF);
    return static_cast<std::uint32_t>((cv * 256 + (nv - cv) * a) >> 8) << shift;
}

} // namespace

void WeirdPictureBlend::blendOver(QImage& combined, const QImage& picture)
{
    if (picture.isNull() || combined.isNull())
        return;
    if (combined.format() != QImage::Format_ARGB32)
        combined = combined.convertToFormat(QImage::Format_ARGB32);
    // The loop reads raw 32-bit pixels with alpha in the top byte, which holds only once both
    // images are ARGB32.
    const QImage over = picture.format() == QImage::Format_ARGB32 ? picture
                                                                  : picture.convertToFormat(QImage::Format_ARGB32);
    const int width = std::min(combined.width(), over.width());
    const int height = std::min(combined.height(), over.height());
    for (int y = 0; y < height; ++y) {
        auto* dst = reinterpret_cast<std::uint32_t*>(combined.scanLine(y));
        const auto* src = reinterpret_cast<const std::uint32_t*>(over.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = dst[x];
            const std::uint32_t n = src[x];
            const int a = static_cast<int>(n >> 24);
            dst[x] = channel(c, n, a, 24) | channel(c, n, a, 16) | channel(c, n, a, 8) | channel(c, n, a, 0);
        }
    }
}

QImage WeirdPictureBlend::combine(const QVector<QString>& paths)
{
    QImage combined;
    for (const QString& path : paths) {
        const QImage picture(path);
        if (picture.isNull())
            continue;
        // The base cannot come from blendOver(), which returns at once for a null target.
        if (combined.isNull())
            combined = picture.convertToFormat(QImage::Format_ARGB32);
        else
            blendOver(combined, picture);
    }
    return combined;
}
