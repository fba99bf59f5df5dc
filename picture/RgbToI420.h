#pragma once

#include <cstdint>

// Converts a 32-bit picture (bytes B, G, R, A per pixel, rows packed) into
// I420 with BT.601 studio-range coefficients: width x height x 3 / 2 bytes.
// With flip set the last source row becomes the first output row. Width and
// height must be even.
void convertRgb32ToI420(const std::uint8_t* pixels, std::uint8_t* out, int width, int height, bool flip);
