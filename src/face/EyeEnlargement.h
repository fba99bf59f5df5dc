#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

// Enlarges the picture inside two circles (the eyes) about their centres:
// a pixel at squared distance d² from its eye's centre shows the point at
// 1 - (1 - d²/R²) k of its distance, k = strength x 25 / 100. A pixel inside
// both circles belongs to the first. Works on a top-down 4-channel picture.
class EyeEnlargement {
public:
    void enlargeEyes(cv::Mat& picture, float strength, int firstX, int firstY, int secondX, int secondY,
        int firstRadius, int secondRadius);

private:
    struct Eye {
        int x, y, radius;
    };
    // Computes the circle's new pixels from the unchanged picture.
    void computeEye(const cv::Mat& picture, const Eye& eye, const Eye* before, float k, cv::Rect& area,
        std::vector<std::uint8_t>& out) const;

    std::vector<std::uint8_t> first_, second_;
};
