/*
 * Stores landmarks as a fixed array plus a bit for each one present; the turning and the box pass
 * over absent numbers, so a stale or zero position never enters a result.
 */
#include "src/face/FaceLandmarks.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

void FaceLandmarks::set(int n, cv::Point position)
{
    if (n < 0 || n >= kCount)
        return;
    points_[std::size_t(n)] = position;
    present_.set(std::size_t(n));
}

bool FaceLandmarks::has(int n) const
{
    return n >= 0 && n < kCount && present_.test(std::size_t(n));
}

bool FaceLandmarks::hasAll(std::initializer_list<int> numbers) const
{
    return std::all_of(numbers.begin(), numbers.end(), [this](int n) { return has(n); });
}

FaceLandmarks FaceLandmarks::rotatedAbout(int anchor, double degrees) const
{
    FaceLandmarks out;
    if (!has(anchor))
        return out;
    const cv::Point centre = at(anchor);
    // Positive degrees turn counter-clockwise as seen on the top-down picture: at 90, a point to
    // the right of the anchor ends up above it.
    const cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(float(centre.x), float(centre.y)), degrees, 1.0);
    const double* r0 = m.ptr<double>(0);
    const double* r1 = m.ptr<double>(1);
    for (int n = 0; n < kCount; ++n) {
        if (!has(n))
            continue;
        const cv::Point p = at(n);
        out.set(n, cv::Point(int(r0[0] * p.x + r0[1] * p.y + r0[2]), int(r1[0] * p.x + r1[1] * p.y + r1[2])));
    }
    return out;
}

cv::Rect2d FaceLandmarks::bounds() const
{
    bool any = false;
    int left = 0, right = 0, top = 0, bottom = 0;
    for (int n = 0; n < kCount; ++n) {
        if (!has(n))
            continue;
        const cv::Point p = at(n);
        // The first landmark present sets all four limits; starting from the zeros would stretch
        // the box to the picture's corner. A single landmark gives a box of zero width and height.
        if (!any) {
            left = right = p.x;
            top = bottom = p.y;
            any = true;
        }
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    if (!any)
        return {};
    return {double(left), double(top), double(right - left), double(bottom - top)};
}
