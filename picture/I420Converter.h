#pragma once

#include <cstddef>
#include <cstdint>

// Converts a 32-bit picture (B, G, R, A; rows bottom-up) to I420 (rows
// top-down): W × H luma bytes, then (W × H) / 4 bytes of U and of V, each
// chroma byte the mean (floored) of the four per-pixel values of a 2 × 2
// block. The per-pixel values follow studio-range coefficients whose
// products are taken in single precision and cut toward zero, as the
// product's colour tables hold them.
class I420Converter {
public:
    // Writes at most outSize bytes. Odd sizes: the last column or row of
    // blocks repeats the picture's last column or row.
    static void convert(
        const std::uint8_t* pixels, int width, int height, int stride, std::uint8_t* out, std::size_t outSize);

    // One row of blocks from two top-down rows (`lower` below `upper`; the
    // same row twice for an odd last row): the luma of both rows (`lowerLuma`
    // may be null) and `blocks` bytes of U and of V.
    static void convertPair(const std::uint8_t* upper, const std::uint8_t* lower, int width, std::uint8_t* upperLuma,
        std::uint8_t* lowerLuma, std::uint8_t* u, std::uint8_t* v, int blocks);

    // The same for a picture whose rows come from `row(index)` (index in
    // memory order, bottom-up), asked for in that order, at most two at a
    // time: the pointers of the last two calls must stay valid. Going up
    // through memory keeps the reads a forward stream.
    template <typename RowSource>
    static void convertRows(int width, int height, std::uint8_t* out, std::size_t outSize, RowSource&& row)
    {
        if (width <= 0 || height <= 0 || outSize < imageBytes(width, height))
            return;
        const std::size_t lumaBytes = std::size_t(width) * height;
        const std::size_t perRow = std::size_t(width + 1) / 2;
        std::uint8_t* uPlane = out + lumaBytes;
        std::uint8_t* vPlane = uPlane + lumaBytes / 4;
        // Output rows 2j and 2j + 1 (top-down) are memory rows H - 1 - 2j and
        // H - 2 - 2j; the last pair is one row when H is odd.
        for (int top = ((height - 1) / 2) * 2; top >= 0; top -= 2) {
            const int second = top + 1 < height ? top + 1 : top;
            const std::uint8_t* lower = second != top ? row(height - 1 - second) : nullptr;
            const std::uint8_t* upper = row(height - 1 - top);
            const std::size_t chroma = perRow * (top / 2) < lumaBytes / 4 ? perRow * (top / 2) : lumaBytes / 4;
            convertPair(upper, lower ? lower : upper, width, out + std::size_t(top) * width,
                lower ? out + std::size_t(second) * width : nullptr, uPlane + chroma, vPlane + chroma,
                blocksInRow(width, height, top / 2));
        }
    }

    static std::size_t imageBytes(int width, int height)
    {
        return std::size_t(width) * height + 2 * ((std::size_t(width) * height) / 4);
    }

    // Where the chroma rows of a picture stop: the last row of blocks may be
    // cut short so that the planes stay (W × H) / 4 bytes.
    static int blocksInRow(int width, int height, int blockRow);
};
