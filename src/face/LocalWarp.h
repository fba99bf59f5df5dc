#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

// The local warp that pulls the picture inside a circle towards a target:
// pixels near the centre move most, those on the rim not at all. Works on a
// top-down 4-channel picture (B, G, R, A) in place.
class LocalWarp {
public:
    // Moves the content around (cx, cy) towards (tx, ty) with `strength`
    // (50: by the full offset at the centre) within `radius`. A circle whose
    // square crosses the left or top edge is left alone; one that crosses the
    // right or bottom edge is warped where it lies inside the picture.
    void warpLocal(cv::Mat& picture, int cx, int cy, int tx, int ty, std::int32_t strength, std::int32_t radius);

    // Bytes of the scratch square kept between warps; it only grows.
    std::size_t capacity() const { return scratch_.size(); }

private:
    std::vector<std::uint8_t> scratch_;
};
