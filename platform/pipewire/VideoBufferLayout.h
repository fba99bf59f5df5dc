#pragma once

#include <cstddef>

// How one picture lies in a node's buffer, as PipeWire's consumers read it
// when the format carries no plane offsets: BGRx rows top-down with a
// stride of width × 4; I420 as three planes one after another, each row
// padded to a multiple of 4 bytes and the luma plane to an even number of
// rows (GStreamer's default layout; tightly packed chroma rows come out
// black or sheared at widths such as 540, chroma planes right after an odd
// height's last luma row leave the whole picture black).
struct VideoBufferLayout {
    enum class Format { I420, BGRx };

    Format format = Format::BGRx;
    int width = 0;
    int height = 0;
    int strides[3] = {0, 0, 0}; // bytes a row, per plane
    std::size_t offsets[3] = {0, 0, 0}; // where each plane starts
    int planes = 0;
    std::size_t size = 0; // bytes of the whole picture

    // Longer sides than any camera picture; they would also overflow a
    // row's byte count.
    static constexpr int kMaxSide = 16384;

    // An empty layout (size 0) for a side that is not positive or longer
    // than kMaxSide.
    static VideoBufferLayout of(Format format, int width, int height);
};
