/*
 * Turns a 32-bit picture into the bytes of one media sample. fit() hands the size and offsets from
 * plan() to the scaler, which writes RGB32 straight into the sample; for the other formats scaled
 * rows pass through a small buffer to the packer or the I420 converter. copySameSize() does
 * without the scaler. The scaler and row buffer are reused from call to call, so one object must
 * not run two fits at once.
 */
#include "filter/FrameFitter.h"

#include <algorithm>
#include <cstring>

std::size_t FrameFitter::outputBytes(Format format, int width, int height)
{
    // Zero also tells fit() that there is nothing it can write.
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
        // 640 × 480 into 1280 × 720 scales to 1280 × 960 and skips (960 - 720) / 2 = 120 rows at
        // each end.
        return {width, fullHeight, 0, (fullHeight - height) / 2};
    }
    if (outAspect < srcAspect) {
        // 1280 × 720 into 640 × 480 scales to 853 × 480, the fraction dropped, and skips 213 / 2 =
        // 106 columns on the left.
        const int fullWidth = static_cast<int>(double(srcWidth) * height / srcHeight);
        return {fullWidth, height, (fullWidth - width) / 2, 0};
    }
    return {width, height, 0, 0};
}

void FrameFitter::packRgb24(const std::uint8_t* src, int width, int height, int srcStride, std::uint8_t* out)
{
    // Packed rows follow each other, so a contiguous source is one long row.
    if (srcStride == width * 4) {
        width *= height;
        height = 1;
    }
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* s = src + std::size_t(y) * srcStride;
        std::uint8_t* d = out + std::size_t(y) * width * 3;
        std::size_t x = 0;
        const std::size_t n = std::size_t(width);
        // Two pixels per 8-byte store; each store's last two bytes are
        // overwritten by the next, so the last pixels go one by one.
        for (; x + 3 <= n; x += 2) {
            std::uint64_t p;
            std::memcpy(&p, s + x * 4, 8);
            // The first pixel keeps bytes 0 to 2; the second moves down one byte, from 4 to 6 into
            // 3 to 5, over the first one's unused fourth byte. This relies on little-endian order.
            const std::uint64_t packed = (p & 0xFFFFFFull) | ((p >> 8) & 0xFFFFFF000000ull);
            std::memcpy(d + x * 3, &packed, 8);
        }
        for (; x < n; ++x) {
            d[x * 3 + 0] = s[x * 4 + 0];
            d[x * 3 + 1] = s[x * 4 + 1];
            d[x * 3 + 2] = s[x * 4 + 2];
        }
    }
}

void FrameFitter::copySameSize(
    const BilinearScaler::Picture& src, std::size_t payloadBytes, Format format, std::uint8_t* out, std::size_t outSize)
{
    const std::size_t need = outputBytes(format, src.width, src.height);
    switch (format) {
    case Format::Rgb32:
        // A payload shorter than the picture leaves the rest of the sample as it was.
        std::memcpy(out, src.pixels, std::min({payloadBytes, outSize, std::size_t(src.width) * src.height * 4}));
        break;
    case Format::Rgb24:
        if (outSize >= need)
            packRgb24(src.pixels, src.width, src.height, src.stride, out);
        break;
    case Format::I420:
        I420Converter::convert(src.pixels, src.width, src.height, src.stride, out, outSize);
        break;
    default:
        break;
    }
}

void FrameFitter::fit(
    const BilinearScaler::Picture& src, int width, int height, Format format, std::uint8_t* out, std::size_t outSize)
{
    const std::size_t need = outputBytes(format, width, height);
    // The source check also keeps plan() from dividing by zero.
    if (need == 0 || outSize < need || src.width <= 0 || src.height <= 0)
        return;
    const Plan p = plan(src.width, src.height, width, height);
    if (format == Format::Rgb32) {
        scaler_.scale(src, p.fullWidth, p.fullHeight, p.skipX, p.skipY, width, height, out, width * 4);
        return;
    }
    // scaleRow() is given just a row number, so the picture and the cut must be set here first.
    if (!scaler_.prepare(src, p.fullWidth, p.fullHeight, p.skipX, p.skipY, width, height))
        return;
    const std::size_t rowBytes = std::size_t(width) * 4;
    // The buffer grows but does not shrink, so a narrower output reuses it.
    if (rows_.size() < 2 * rowBytes)
        rows_.resize(2 * rowBytes);
    if (format == Format::Rgb24) {
        for (int y = 0; y < height; ++y) {
            scaler_.scaleRow(y, rows_.data());
            packRgb24(rows_.data(), width, 1, width * 4, out + std::size_t(y) * width * 3);
        }
        return;
    }
    int slot = 0;
    // The two slots take turns, so a returned row stays intact while the next one is made and is
    // overwritten by the one after that.
    I420Converter::convertRows(width, height, out, outSize, [&](int r) {
        std::uint8_t* row = rows_.data() + rowBytes * slot;
        slot ^= 1;
        scaler_.scaleRow(r, row);
        return row;
    });
}
