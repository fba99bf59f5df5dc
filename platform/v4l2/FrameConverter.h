#pragma once

#include <cstddef>
#include <cstdint>

namespace ov::v4l2 {

// Turns a camera frame (YUYV or MJPG) into 32-bit blue-green-red-alpha pixels
// with the bottom row first, the order of an RGB32 DirectShow buffer. Alpha is
// 255. One object per streaming thread (it keeps a JPEG decoder).
class FrameConverter {
public:
    FrameConverter();
    ~FrameConverter();
    FrameConverter(const FrameConverter&) = delete;
    FrameConverter& operator=(const FrameConverter&) = delete;

    static bool canConvert(std::uint32_t fourcc);

    // dst holds height rows of dstStride bytes. False for a frame that is too
    // short, of another size than stated, or not decodable; dst is then
    // left in an unspecified state.
    bool toRgb32BottomUp(std::uint32_t fourcc, const std::uint8_t* src, std::size_t length, int width, int height,
        std::uint8_t* dst, int dstStride);

private:
    void* jpeg_ = nullptr;
};

} // namespace ov::v4l2
