#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>

// Turns one sample as a capture pin delivers it into an upright picture:
// RGB32 and RGB24 rows bottom-up (RGB24 rows padded to 4 bytes), I420
// planes top-down. A null picture when the bytes are too few.
class FramePicture {
public:
    enum class Layout { RGB24, RGB32, I420 };
    static QImage toImage(Layout layout, int width, int height, const std::uint8_t* data, std::size_t length);
    static std::size_t expectedSize(Layout layout, int width, int height);
};
