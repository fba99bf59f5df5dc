/*
 * Resizes packed 32-bit pictures by bilinear sampling in integer arithmetic. scaleWindow does the
 * sampling: it maps the centre of a target pixel back into the source, and blend mixes the four
 * neighbours, first across, then down. scaleBilinear asks it for the whole scaled picture, while
 * scaleToCover picks a scaled size and a centred crop and has only that crop computed.
 */
#include "picture/ImageScaling.h"

#include <algorithm>
#include <cstring>

namespace {

// Mixes the four bytes separately, with f (0 to 255) as the weight of b in 256ths. The division
// cuts toward zero, so the result leans toward a: 0 and 255 at f = 255 give 65025 / 256 = 254.
uint32_t blend(uint32_t a, uint32_t b, uint32_t f)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 0xFF);
        const int cb = static_cast<int>((b >> shift) & 0xFF);
        const int c = ca + (cb - ca) * static_cast<int>(f) / 256;
        result |= static_cast<uint32_t>(c & 0xFF) << shift;
    }
    return result;
}

constexpr uint32_t kOpaqueBlack = 0xFF000000u;

} // namespace

void ImageScaling::scaleBilinear(
    const uint32_t* source, int sourceWidth, int sourceHeight, uint32_t* target, int targetWidth, int targetHeight)
{
    scaleWindow(source, sourceWidth, sourceHeight, targetWidth, targetHeight, 0, 0, target, targetWidth, targetHeight);
}

void ImageScaling::scaleWindow(const uint32_t* source, int sourceWidth, int sourceHeight, int scaledWidth,
    int scaledHeight, int left, int top, uint32_t* target, int width, int height)
{
    if (sourceWidth <= 0 || sourceHeight <= 0 || scaledWidth <= 0 || scaledHeight <= 0) {
        return;
    }
    // 64-bit, since a width of 32768 shifted by 16 no longer fits an int. Going from 4 to 8 pixels
    // gives 262144 / 8 + 1 = 32769, about half a source pixel per step.
    const int64_t stepX = (static_cast<int64_t>(sourceWidth) << 16) / scaledWidth + 1;
    const int64_t stepY = (static_cast<int64_t>(sourceHeight) << 16) / scaledHeight + 1;
    for (int y = 0; y < height; ++y) {
        const int64_t sy = (stepY >> 1) - 0x8000 + (top + y) * stepY;
        int64_t y0 = sy >> 16;
        const uint32_t fy = static_cast<uint32_t>((sy >> 8) & 0xFF);
        int64_t y1 = y0 + 1;
        // Has to be taken before the clamps hide the overrun. It also holds when y0 is the last
        // source row and only y1 lies outside.
        const bool clampedY = y0 < 0 || y1 >= sourceHeight;
        y0 = std::clamp<int64_t>(y0, 0, sourceHeight - 1);
        y1 = std::clamp<int64_t>(y1, 0, sourceHeight - 1);
        const uint32_t* row0 = source + y0 * sourceWidth;
        const uint32_t* row1 = source + y1 * sourceWidth;
        uint32_t* out = target + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            // With the step of 32769, column 0 lands at 16384 - 32768 = -16384: x0 is -1, x1 is 0,
            // and both clamp to pixel 0.
            const int64_t sx = (stepX >> 1) - 0x8000 + (left + x) * stepX;
            int64_t x0 = sx >> 16;
            const uint32_t fx = static_cast<uint32_t>((sx >> 8) & 0xFF);
            int64_t x1 = x0 + 1;
            const bool clamped = clampedY || x0 < 0 || x1 >= sourceWidth;
            x0 = std::clamp<int64_t>(x0, 0, sourceWidth - 1);
            x1 = std::clamp<int64_t>(x1, 0, sourceWidth - 1);
            const uint32_t upper = blend(row0[x0], row0[x1], fx);
            const uint32_t lower = blend(row1[x0], row1[x1], fx);
            uint32_t pixel = blend(upper, lower, fy);
            if (clamped) {
                pixel |= 0xFF000000u;
            }
            out[x] = pixel;
        }
    }
}

std::vector<uint32_t> ImageScaling::scaleToCover(
    const uint32_t* source, int sourceWidth, int sourceHeight, int width, int height)
{
    std::vector<uint32_t> result(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0), kOpaqueBlack);
    if (sourceWidth <= 0 || sourceHeight <= 0 || width <= 0 || height <= 0) {
        return result;
    }
    const double targetAspect = static_cast<double>(width) / height;
    const double sourceAspect = static_cast<double>(sourceWidth) / sourceHeight;
    int scaledWidth = width;
    int scaledHeight = height;
    // The side that would fall short grows: 1920 x 1080 into 1080 x 1080 gets scaledWidth 1920, so
    // left becomes 420. Equal aspects keep the frame's size.
    if (targetAspect > sourceAspect) {
        scaledHeight = static_cast<int>(static_cast<double>(sourceHeight) * width / sourceWidth);
    } else if (targetAspect < sourceAspect) {
        scaledWidth = static_cast<int>(static_cast<double>(sourceWidth) * height / sourceHeight);
    }
    // Only the window that survives the crop is computed, straight into the
    // result: the whole scaled picture can be far larger than the frame.
    const int top = std::max((scaledHeight - height) / 2, 0);
    const int left = std::max((scaledWidth - width) / 2, 0);
    const int rows = std::min(height, scaledHeight - top);
    const int columns = std::min(width, scaledWidth - left);
    if (rows <= 0 || columns <= 0) {
        return result;
    }
    // scaleWindow packs its rows at the window's width, so only a full-width window can go
    // straight into the result.
    if (columns == width) {
        scaleWindow(
            source, sourceWidth, sourceHeight, scaledWidth, scaledHeight, left, top, result.data(), width, rows);
        return result;
    }
    std::vector<uint32_t> window(static_cast<size_t>(columns) * rows);
    scaleWindow(source, sourceWidth, sourceHeight, scaledWidth, scaledHeight, left, top, window.data(), columns, rows);
    for (int y = 0; y < rows; ++y) {
        std::memcpy(result.data() + static_cast<size_t>(y) * width, window.data() + static_cast<size_t>(y) * columns,
            static_cast<size_t>(columns) * 4);
    }
    return result;
}
