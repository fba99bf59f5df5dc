#pragma once

#include "picture/BilinearScaler.h"
#include "picture/I420Converter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Brings a 32-bit picture (rows bottom-up) to the output size and format of
// a media sample: bilinear scaling, and where the aspect ratios differ the
// output is filled and the overhang in the middle cut off. RGB output keeps
// the rows bottom-up, packed; I420 comes out top-down.
class FrameFitter {
public:
    enum class Format { None, Rgb32, Rgb24, I420 };

    static std::size_t outputBytes(Format format, int width, int height);

    // The same-size shortcut of engine frames: RGB32 copies `payloadBytes`
    // (at most the sample), RGB24 drops the fourth byte, I420 converts.
    void copySameSize(const BilinearScaler::Picture& src, std::size_t payloadBytes, Format format, std::uint8_t* out,
        std::size_t outSize);

    // Scales and cuts `src` into a width × height sample. Writes nothing for
    // an unknown format, empty sizes or a sample too small for the output.
    void fit(const BilinearScaler::Picture& src, int width, int height, Format format, std::uint8_t* out,
        std::size_t outSize);

    // The scaled size before the cut and the part of it that is kept.
    struct Plan {
        int fullWidth, fullHeight; // the scaled picture
        int skipX, skipY; // where the kept width × height starts
    };
    static Plan plan(int srcWidth, int srcHeight, int width, int height);

private:
    static void packRgb24(const std::uint8_t* src, int width, int height, int srcStride, std::uint8_t* out);

    BilinearScaler scaler_;
    // Two scaled rows on their way to RGB24 or I420, used while still in the
    // cache. Sized once per output width; no sample allocates.
    std::vector<std::uint8_t> rows_;
};
