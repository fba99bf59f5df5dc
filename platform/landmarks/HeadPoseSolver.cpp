#include "platform/landmarks/HeadPoseSolver.h"

#include <opencv2/calib3d.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct ModelPoint {
    int landmark;
    double x, y, z; // millimetres; x to the picture's right, y down, z away from the camera
};

// An average adult head, nose tip at the origin, built from common facial
// proportions (eye span about 90 mm, nose tip to chin about 70 mm).
constexpr ModelPoint kHead[] = {
    {0, -72, -25, 95}, {4, -62, 32, 78}, {8, 0, 68, 28}, {12, 62, 32, 78}, {16, 72, -25, 95},
    {17, -55, -52, 38}, {21, -13, -56, 24}, {22, 13, -56, 24}, {26, 55, -52, 38},
    {27, 0, -38, 22}, {30, 0, 0, 0}, {31, -14, 6, 18}, {33, 0, 9, 16}, {35, 14, 6, 18},
    {36, -45, -36, 34}, {39, -16, -34, 30}, {42, 16, -34, 30}, {45, 45, -36, 34},
    {48, -25, 30, 28}, {51, 0, 23, 18}, {54, 25, 30, 28}, {57, 0, 42, 22},
};

std::vector<cv::Point3d> tiltedModel(const std::vector<int>& chosen)
{
    // Leaning the model back by kModelPitch makes an upright face read that pitch.
    const double a = -HeadPoseSolver::kModelPitch;
    const double c = std::cos(a), s = std::sin(a);
    std::vector<cv::Point3d> out;
    for (int i : chosen) {
        const ModelPoint& p = kHead[i];
        out.emplace_back(p.x, c * p.y - s * p.z, s * p.y + c * p.z);
    }
    return out;
}

// The model's width from one end of the jaw line to the other.
constexpr double kHeadWidth = 144;

} // namespace

cv::Vec3d HeadPoseSolver::eulerOf(const cv::Matx33d& r)
{
    const double sy = std::clamp(r(0, 2), -1.0, 1.0);
    const double y = std::asin(sy);
    const double x = std::atan2(-r(1, 2), r(2, 2));
    const double z = std::atan2(-r(0, 1), r(0, 0));
    return {x, y, z};
}

bool HeadPoseSolver::solve(const std::array<cv::Point2d, 68>& points, const std::bitset<68>& visible, double fx,
    double fy, double cx, double cy, Pose& pose)
{
    std::vector<int> chosen;
    std::vector<cv::Point2d> image;
    for (int i = 0; i < int(std::size(kHead)); ++i) {
        if (visible.test(std::size_t(kHead[i].landmark))) {
            chosen.push_back(i);
            image.push_back(points[std::size_t(kHead[i].landmark)]);
        }
    }
    if (chosen.size() < 6)
        return false;
    const std::vector<cv::Point3d> model = tiltedModel(chosen);
    const cv::Matx33d camera(fx, 0, cx, 0, fy, cy, 0, 0, 1);
    // Start from an upright head in front of the camera at the distance its
    // size gives, so the solver never settles on the mirror solution behind it.
    double left = image[0].x, right = left;
    for (const cv::Point2d& p : image) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
    }
    const double span = std::max(1.0, right - left);
    cv::Mat rvec = (cv::Mat_<double>(3, 1) << kModelPitch, 0, 0);
    cv::Mat tvec = (cv::Mat_<double>(3, 1) << 0, 0, fx * kHeadWidth / span);
    bool ok = false;
    try {
        ok = cv::solvePnP(model, image, camera, cv::noArray(), rvec, tvec, true, cv::SOLVEPNP_ITERATIVE);
    } catch (const cv::Exception&) {
        return false;
    }
    if (!ok)
        return false;
    cv::Matx33d rotation;
    cv::Rodrigues(rvec, rotation);
    const cv::Vec3d euler = eulerOf(rotation);
    pose = {tvec.at<double>(0), tvec.at<double>(1), tvec.at<double>(2), euler[0], euler[1], euler[2]};
    return true;
}
