#include "platform/pipewire/VideoBufferLayout.h"

namespace {

int roundUp4(int n)
{
    return (n + 3) & ~3;
}

} // namespace

VideoBufferLayout VideoBufferLayout::of(Format format, int width, int height)
{
    VideoBufferLayout layout;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return layout;
    layout.format = format;
    layout.width = width;
    layout.height = height;
    if (format == Format::BGRx) {
        layout.planes = 1;
        layout.strides[0] = width * 4;
        layout.size = std::size_t(width) * 4 * height;
        return layout;
    }
    const int chromaWidth = (width + 1) / 2;
    const int chromaHeight = (height + 1) / 2;
    layout.planes = 3;
    layout.strides[0] = roundUp4(width);
    layout.strides[1] = layout.strides[2] = roundUp4(chromaWidth);
    // An odd height's luma plane has room for one row more, as for an even
    // height: consumers look for the chroma planes there.
    layout.offsets[1] = std::size_t(layout.strides[0]) * chromaHeight * 2;
    layout.offsets[2] = layout.offsets[1] + std::size_t(layout.strides[1]) * chromaHeight;
    layout.size = layout.offsets[2] + std::size_t(layout.strides[2]) * chromaHeight;
    return layout;
}
