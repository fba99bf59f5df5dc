#include "FrameFitter.h"

#include <algorithm>
#include <cstring>

std::size_t FrameFitter::outputBytes(Format format, int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    switch (format) {
    case Format::Rgb32:
        return std::size_t(width) * height * 4;
    case Format::Rgb24:
        return std::size_t(width) * height * 3;
    case Format::I420:
        return I420Converter::imageBytes(width, height);
    default:
        return 0;
    }
}

FrameFitter::Plan FrameFitter::plan(int srcWidth, int srcHeight, int width, int height)
{
    const double outAspect = double(width) / height;
    const double srcAspect = double(srcWidth) / srcHeight;
    if (outAspect > srcAspect) {
        // Output wider: fill the width, cut rows at both ends.
        const int fullHeight = static_cast<int>(double(srcHeight) * width / srcWidth);
        return {width, fullHeight, 0, (fullHeight - height) / 2};
    }
    if (outAspect < srcAspect) {
        const int fullWidth = static_cast<int>(double(srcWidth) * height / srcHeight);
        return {fullWidth, height, (fullWidth - width) / 2, 0};
    }
    return {width, height, 0, 0};
}

void FrameFitter::packRgb24(const std::uint8_t* src, int width, int height, int srcStride, std::uint8_t* out)
{
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* s = src + std::size_t(y) * srcStride;
        std::uint8_t* d = out + std::size_t(y) * width * 3;
        int x = 0;
        // Four pixels into three words.
        for (; x + 4 <= width; x += 4, s += 16, d += 12) {
            std::uint32_t p[4];
            std::memcpy(p, s, 16);
            const std::uint32_t w[3] = {(p[0] & 0xFFFFFF) | (p[1] << 24), ((p[1] >> 8) & 0xFFFF) | (p[2] << 16),
                                        ((p[2] >> 16) & 0xFF) | (p[3] << 8)};
            std::memcpy(d, w, 12);
        }
        for (; x < width; ++x, s += 4, d += 3) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
    }
}

void FrameFitter::copySameSize(const BilinearScaler::Picture& src, std::size_t payloadBytes, Format format,
                               std::uint8_t* out, std::size_t outSize)
{
    const std::size_t need = outputBytes(format, src.width, src.height);
    switch (format) {
    case Format::Rgb32:
        std::memcpy(out, src.pixels, std::min({payloadBytes, outSize, std::size_t(src.width) * src.height * 4}));
        break;
    case Format::Rgb24:
        if (outSize >= need)
            packRgb24(src.pixels, src.width, src.height, src.stride, out);
        break;
    case Format::I420:
        i420_.convert(src.pixels, src.width, src.height, src.stride, out, outSize);
        break;
    default:
        break;
    }
}

void FrameFitter::fit(const BilinearScaler::Picture& src, int width, int height, Format format, std::uint8_t* out,
                      std::size_t outSize)
{
    const std::size_t need = outputBytes(format, width, height);
    if (need == 0 || outSize < need || src.width <= 0 || src.height <= 0)
        return;
    const Plan p = plan(src.width, src.height, width, height);
    if (format == Format::Rgb32) {
        scaler_.scale(src, p.fullWidth, p.fullHeight, p.skipX, p.skipY, width, height, out, width * 4);
        return;
    }
    const std::size_t workBytes = std::size_t(width) * height * 4;
    if (work_.size() < workBytes)
        work_.resize(workBytes);
    scaler_.scale(src, p.fullWidth, p.fullHeight, p.skipX, p.skipY, width, height, work_.data(), width * 4);
    if (format == Format::Rgb24)
        packRgb24(work_.data(), width, height, width * 4, out);
    else
        i420_.convert(work_.data(), width, height, width * 4, out, outSize);
}
