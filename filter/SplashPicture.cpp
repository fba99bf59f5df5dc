/*
 * Turns an embedded 24-bit bitmap resource into 32-bit pixels held by the object, checking header
 * and size before any pixel is read.
 */
#include "filter/SplashPicture.h"

#include "filter/SplashResource.h"

#include <cstring>

namespace {

std::int32_t readInt(const std::uint8_t* p)
{
    // Copying the bytes avoids an unaligned read, as the resource pointer may have any alignment.
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

std::uint16_t readShort(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

} // namespace

bool SplashPicture::load(int resourceId)
{
    const SplashResource::Bytes res = SplashResource::find(resourceId);
    if (!res.data || res.size < 40 || readInt(res.data) != 40)
        return false;
    const std::int32_t width = readInt(res.data + 4);
    const std::int32_t height = readInt(res.data + 8);
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096 || readShort(res.data + 14) != 24)
        return false;
    // Stored rows are padded to a multiple of four bytes: width 5 gives 15 bytes, rounded up to
    // 16.
    const std::size_t rowBytes = (std::size_t(width) * 3 + 3) & ~std::size_t(3);
    if (res.size < 40 + rowBytes * height)
        return false;
    // The zero fill also supplies each pixel's fourth byte, which the loop never writes.
    pixels_.assign(std::size_t(width) * height * 4, 0);
    // A bottom-up bitmap shows its last stored row at the top.
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* src = res.data + 40 + std::size_t(height - 1 - y) * rowBytes;
        std::uint8_t* dst = pixels_.data() + std::size_t(y) * width * 4;
        for (int x = 0; x < width; ++x) {
            dst[x * 4 + 0] = src[x * 3 + 0];
            dst[x * 4 + 1] = src[x * 3 + 1];
            dst[x * 4 + 2] = src[x * 3 + 2];
        }
    }
    // Set only after every check has passed, so a failed load leaves an earlier picture intact.
    width_ = width;
    height_ = height;
    return true;
}
