#pragma once

#include <cstddef>
#include <cstdint>

// A 32-bit picture in memory that the view does not own: bytes B, G, R, A
// per pixel, `stride` bytes from one row to the next, rows in whatever order
// the holder keeps them (the camera's frames keep the bottom row first).
// The filter, the pipeline, the effect pass and the recorder all hand
// pictures around as this one type.
template <typename Byte>
struct BasicPictureView {
    Byte* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;

    Byte* row(int y) const { return pixels + static_cast<std::ptrdiff_t>(y) * stride; }
    bool isNull() const { return pixels == nullptr || width <= 0 || height <= 0; }
};

using PictureView = BasicPictureView<std::uint8_t>;
using ConstPictureView = BasicPictureView<const std::uint8_t>;
