/*
 * Converts one camera frame at a time into bottom-up 32-bit pixels, using libyuv for YUYV and
 * TurboJPEG for MJPG. Arguments and frame size are checked before pixels are written, and failures
 * are reported as false.
 */
#include "platform/v4l2/FrameConverter.h"

#include <libyuv/convert_argb.h>
#include <linux/videodev2.h>
#include <turbojpeg.h>

namespace ov::v4l2 {

FrameConverter::FrameConverter() = default;

FrameConverter::~FrameConverter()
{
    if (jpeg_)
        tjDestroy(static_cast<tjhandle>(jpeg_));
}

bool FrameConverter::canConvert(std::uint32_t fourcc)
{
    return fourcc == V4L2_PIX_FMT_YUYV || fourcc == V4L2_PIX_FMT_MJPEG;
}

bool FrameConverter::toRgb32BottomUp(std::uint32_t fourcc, const std::uint8_t* src, std::size_t length, int width,
    int height, std::uint8_t* dst, int dstStride)
{
    // The stride may exceed the row's pixels but not be smaller, or rows would overlap.
    if (!src || !dst || width <= 0 || height <= 0 || dstStride < width * 4)
        return false;
    if (fourcc == V4L2_PIX_FMT_YUYV) {
        // YUYV takes two bytes per pixel, so 640x480 needs 614400; longer input is accepted.
        if (length < static_cast<std::size_t>(width) * height * 2)
            return false;
        // Writing upwards from the last row turns the picture bottom-up.
        return libyuv::YUY2ToARGB(
                   src, width * 2, dst + static_cast<std::ptrdiff_t>(height - 1) * dstStride, -dstStride, width, height)
            == 0;
    }
    if (fourcc == V4L2_PIX_FMT_MJPEG) {
        // Created at the first MJPG frame and reused until destruction.
        if (!jpeg_)
            jpeg_ = tjInitDecompress();
        if (!jpeg_ || length == 0)
            return false;
        int w = 0, h = 0, subsampling = 0, colourspace = 0;
        auto* handle = static_cast<tjhandle>(jpeg_);
        if (tjDecompressHeader3(handle, src, static_cast<unsigned long>(length), &w, &h, &subsampling, &colourspace)
            != 0)
            return false;
        // The caller sized dst for the stated dimensions, so a differing picture is refused before
        // decoding.
        if (w != width || h != height)
            return false;
        // TurboJPEG rather than libyuv: camera JPEGs are full-range, which
        // libyuv's decoder expands as if they were video range.
        return tjDecompress2(handle, src, static_cast<unsigned long>(length), dst, width, dstStride, height, TJPF_BGRA,
                   TJFLAG_BOTTOMUP | TJFLAG_FASTDCT)
            == 0;
    }
    return false;
}

} // namespace ov::v4l2
