#pragma once

#include <opencv2/core.hpp>

#include <array>
#include <bitset>

// Head pose from 2-D landmarks of the 68-point layout: OpenCV's solvePnP on
// a generic 3-D head. Gives translation x, y, z (millimetres, camera frame)
// and the rotation about the x, y and z axes (radians, R = Rx * Ry * Rz).
class HeadPoseSolver {
public:
    using Pose = std::array<double, 6>;

    // The generic head leans back by this angle, so an upright face facing
    // the camera reads this rotation about x.
    static constexpr double kModelPitch = 0.255;

    // False when too few of the model's landmarks are visible or the solver
    // fails; `pose` is then left alone.
    static bool solve(const std::array<cv::Point2d, 68>& points, const std::bitset<68>& visible, double fx,
        double fy, double cx, double cy, Pose& pose);

    // The rotation about x, y, z of a rotation matrix R = Rx * Ry * Rz.
    static cv::Vec3d eulerOf(const cv::Matx33d& rotation);
};
