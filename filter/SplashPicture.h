#pragma once

#include "picture/BilinearScaler.h"

#include <cstdint>
#include <vector>

// A splash bitmap of the module read as a display of 32 bits per pixel
// returns it: 4 bytes a pixel (B, G, R, 0), the top row of the stored
// picture first. The stored pictures are upside down, so these rows run
// bottom-up through the picture as clients see it.
class SplashPicture {
public:
    // False when the resource is missing or not a 24-bit bitmap of the size
    // its header gives.
    bool load(int resourceId);
    bool loaded() const { return width_ > 0; }
    BilinearScaler::Picture picture() const { return {pixels_.data(), width_, height_, width_ * 4}; }

private:
    std::vector<std::uint8_t> pixels_;
    int width_ = 0;
    int height_ = 0;
};
