/*
 * Converts one buffer of raw sample bytes into a QImage. expectedSize gives the fewest bytes a
 * layout needs, and toImage refuses anything shorter before it reads the data. RGB then takes one
 * path, which turns the rows over, and I420 another, which first works out its chroma plane size
 * from the buffer's length.
 */
#include "tools/vcam-probe/FramePicture.h"

#include <algorithm>

std::size_t FramePicture::expectedSize(Layout layout, int width, int height)
{
    switch (layout) {
    case Layout::RGB32:
        return std::size_t(width) * height * 4;
    case Layout::RGB24:
        // Each row is padded to a multiple of 4 bytes: width 5 gives 15 + 3 = 18, masked down to
        // 16.
        return std::size_t((width * 3 + 3) & ~3) * height;
    case Layout::I420:
        // The compact form: each chroma plane a quarter of the luma bytes.
        return std::size_t(width) * height + 2 * (std::size_t(width) * height / 4);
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
            // The last stored row becomes the top one.
            const std::uint8_t* row = data + stride * (height - 1 - y);
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                out[x] = qRgb(row[x * bytes + 2], row[x * bytes + 1], row[x * bytes]);
        }
        return image;
    }
    // Odd sizes come either with rounded-up chroma planes or, as the virtual
    // camera sends them, with planes of exactly a quarter of the luma bytes.
    const std::size_t luma = std::size_t(width) * height;
    // At 5x3 luma is 15 and a rounded plane 3 * 2 = 6, so 27 bytes or more mean rounded planes; 21
    // to 26 mean planes of 15 / 4 = 3 bytes.
    const std::size_t roundedPlane = std::size_t((width + 1) / 2) * ((height + 1) / 2);
    const bool rounded = length >= luma + 2 * roundedPlane;
    const std::size_t plane = rounded ? roundedPlane : luma / 4;
    const int chromaWidth = rounded ? (width + 1) / 2 : width / 2;
    const std::uint8_t* yPlane = data;
    const std::uint8_t* uPlane = data + luma;
    const std::uint8_t* vPlane = uPlane + plane;
    auto clamp = [](int v) { return std::clamp(v, 0, 255); };
    for (int y = 0; y < height; ++y) {
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Studio-range BT.601, as capture programs read I420.
            const int c = yPlane[std::size_t(y) * width + x] - 16;
            // In the compact 5x3 form the last pixel asks for index 1 * 2 + 2 = 4, past the 3-byte
            // plane, and is held at 2.
            const std::size_t chroma = std::min(std::size_t(y / 2) * chromaWidth + x / 2, plane - 1);
            const int d = uPlane[chroma] - 128;
            const int e = vPlane[chroma] - 128;
            out[x] = qRgb(clamp((298 * c + 409 * e + 128) >> 8), clamp((298 * c - 100 * d - 208 * e + 128) >> 8),
                clamp((298 * c + 516 * d + 128) >> 8));
        }
    }
    return image;
}
