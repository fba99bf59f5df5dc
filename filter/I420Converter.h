#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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
    void convert(const std::uint8_t* pixels, int width, int height, int stride, std::uint8_t* out, std::size_t outSize);

    static std::size_t imageBytes(int width, int height)
    {
        return std::size_t(width) * height + 2 * ((std::size_t(width) * height) / 4);
    }

private:
    // Per-pixel U and V of one pair of rows.
    std::vector<std::int32_t> u_;
    std::vector<std::int32_t> v_;
};
