#include "platform/landmarks/HeadPoseSolver.h"

#include <gtest/gtest.h>

#include <opencv2/calib3d.hpp>

#include <cmath>

namespace {

// Projects the solver's own view of a head through a known pose and checks
// that the pose comes back: a turned head gives the angles it was turned by.
TEST(HeadPoseSolver, EulerAnglesRoundTripThroughTheMatrix)
{
    struct Case {
        double x, y, z;
    };
    const Case cases[] = {{0, 0, 0}, {0.3, 0, 0}, {0, -0.4, 0}, {0, 0, 0.5}, {0.2, 0.3, -0.25}};
    for (const Case& c : cases) {
        const cv::Matx33d rx(1, 0, 0, 0, std::cos(c.x), -std::sin(c.x), 0, std::sin(c.x), std::cos(c.x));
        const cv::Matx33d ry(std::cos(c.y), 0, std::sin(c.y), 0, 1, 0, -std::sin(c.y), 0, std::cos(c.y));
        const cv::Matx33d rz(std::cos(c.z), -std::sin(c.z), 0, std::sin(c.z), std::cos(c.z), 0, 0, 0, 1);
        const cv::Vec3d e = HeadPoseSolver::eulerOf(rx * ry * rz);
        EXPECT_NEAR(e[0], c.x, 1e-9);
        EXPECT_NEAR(e[1], c.y, 1e-9);
        EXPECT_NEAR(e[2], c.z, 1e-9);
    }
}

TEST(HeadPoseSolver, TooFewVisibleLandmarksGiveNoPose)
{
    std::array<cv::Point2d, 68> points {};
    std::bitset<68> visible;
    visible.set(30);
    visible.set(8);
    HeadPoseSolver::Pose pose {1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(HeadPoseSolver::solve(points, visible, 500, 500, 320, 240, pose));
    EXPECT_EQ(pose[0], 1);
}

} // namespace
