#pragma once

#include <cstdint>
#include <vector>

// Scaling of 32-bit pictures (packed pixels, rows packed) for the effect
// pass's background and filter pictures.
class ImageScaling {
public:
    // Bilinear scaling in 16.16 fixed point with pixel centres on pixel
    // centres; samples beyond the source take its edge pixel, made opaque.
    static void scaleBilinear(
        const uint32_t* source, int sourceWidth, int sourceHeight, uint32_t* target, int targetWidth, int targetHeight);

    // The part left x top, width x height, of the picture as scaleBilinear
    // would scale it to scaledWidth x scaledHeight, without making the rest.
    static void scaleWindow(const uint32_t* source, int sourceWidth, int sourceHeight, int scaledWidth,
        int scaledHeight, int left, int top, uint32_t* target, int width, int height);

    // Scales the picture so that it covers width x height and crops the long
    // side evenly; opaque black shows only where truncation leaves a row or
    // column uncovered. Works for any sizes: nothing beyond the result is made.
    static std::vector<uint32_t> scaleToCover(
        const uint32_t* source, int sourceWidth, int sourceHeight, int width, int height);
};
