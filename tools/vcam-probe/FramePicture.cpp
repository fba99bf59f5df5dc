#include "FramePicture.h"

#include <algorithm>

std::size_t FramePicture::expectedSize(Layout layout, int width, int height)
{
    switch (layout) {
    case Layout::RGB32:
        return std::size_t(width) * height * 4;
    case Layout::RGB24:
        return std::size_t((width * 3 + 3) & ~3) * height;
    case Layout::I420:
        return std::size_t(width) * height + 2 * (std::size_t((width + 1) / 2) * ((height + 1) / 2));
    }
    return 0;
}

QImage FramePicture::toImage(Layout layout, int width, int height, const std::uint8_t* data, std::size_t length)
{
    if (width <= 0 || height <= 0 || !data || length < expectedSize(layout, width, height))
        return {};
    QImage image(width, height, QImage::Format_RGB32);
    if (layout == Layout::RGB32 || layout == Layout::RGB24) {
        const int bytes = layout == Layout::RGB32 ? 4 : 3;
        const std::size_t stride = layout == Layout::RGB32 ? std::size_t(width) * 4 : std::size_t((width * 3 + 3) & ~3);
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row = data + stride * (height - 1 - y);
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                out[x] = qRgb(row[x * bytes + 2], row[x * bytes + 1], row[x * bytes]);
        }
        return image;
    }
    const int chromaWidth = (width + 1) / 2;
    const std::uint8_t* yPlane = data;
    const std::uint8_t* uPlane = data + std::size_t(width) * height;
    const std::uint8_t* vPlane = uPlane + std::size_t(chromaWidth) * ((height + 1) / 2);
    auto clamp = [](int v) { return std::clamp(v, 0, 255); };
    for (int y = 0; y < height; ++y) {
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Studio-range BT.601, as capture programs read I420.
            const int c = yPlane[std::size_t(y) * width + x] - 16;
            const std::size_t chroma = std::size_t(y / 2) * chromaWidth + x / 2;
            const int d = uPlane[chroma] - 128;
            const int e = vPlane[chroma] - 128;
            out[x] = qRgb(clamp((298 * c + 409 * e + 128) >> 8), clamp((298 * c - 100 * d - 208 * e + 128) >> 8),
                          clamp((298 * c + 516 * d + 128) >> 8));
        }
    }
    return image;
}
