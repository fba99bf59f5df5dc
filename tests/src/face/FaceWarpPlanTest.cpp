#include "src/face/FaceWarpPlan.h"

#include <gtest/gtest.h>

namespace {

// A face of whole-pixel landmarks: the jaw line 0-16 on a half ellipse, the
// eyes 36-47 as two hexagons, the nose tip 30 and the lips.
FaceLandmarks syntheticFace()
{
    FaceLandmarks e;
    const int jaw[17][2] = {{100, 100}, {102, 130}, {106, 160}, {112, 190}, {122, 218}, {138, 244}, {158, 266},
        {182, 282}, {210, 288}, {238, 282}, {262, 266}, {282, 244}, {298, 218}, {308, 190}, {314, 160}, {318, 130},
        {320, 100}};
    for (int i = 0; i < 17; ++i)
        e.set(i, {jaw[i][0], jaw[i][1]});
    const int eyes[12][2] = {{140, 110}, {150, 104}, {162, 104}, {173, 111}, {162, 117}, {150, 117}, {247, 111},
        {258, 104}, {270, 104}, {281, 110}, {270, 117}, {258, 117}};
    for (int i = 0; i < 12; ++i)
        e.set(36 + i, {eyes[i][0], eyes[i][1]});
    e.set(30, {210, 170});
    return e;
}

TEST(FaceWarpPlan, ShiftsHalveOnTheFarSideOfATurnedHead)
{
    struct Case {
        double yaw;
        int right, left;
    };
    const Case cases[] = {{0, 6, 6}, {30, 6, 6}, {31, 3, 6}, {-30, 6, 6}, {-31, 6, 3}, {89, 3, 6}};
    for (const Case& c : cases) {
        const auto s = FaceWarpPlan::shiftsFor(c.yaw);
        EXPECT_EQ(s.right, c.right) << c.yaw;
        EXPECT_EQ(s.left, c.left) << c.yaw;
    }
}

TEST(FaceWarpPlan, EightWarpsInOrderWithTheirCentresTargetsAndRadii)
{
    const FaceLandmarks e = syntheticFace();
    // Yaw 31 degrees: the left half's warps (targets + R) move 3, the right 6.
    const auto warps = FaceWarpPlan::warps(e, FaceWarpPlan::shiftsFor(31), true, true, true);
    using G = FaceWarpPlan::Group;
    struct Expect {
        G group;
        int cx, cy, tx, ty, r;
    };
    const auto half = [&](int a, int b) { return FaceWarpPlan::halfDistance(e.at(a), e.at(b)); };
    const Expect expected[] = {
        {G::Cheekbone, 314, 160, 308, 160, half(12, 16)},
        {G::Cheekbone, 298, 224, 292, 224, half(12, 16)},
        {G::Cheekbone, 106, 160, 109, 160, half(0, 4)},
        {G::Cheekbone, 122, 218, 125, 218, half(0, 4)},
        {G::Cheeks, 298, 218, 292, 218, half(10, 14)},
        {G::Cheeks, 122, 218, 125, 218, half(2, 6)},
        {G::Chin, 262, 266, 256, 260, half(8, 12)},
        {G::Chin, 158, 266, 161, 263, half(4, 8)},
    };
    ASSERT_EQ(warps.size(), std::size(expected));
    for (std::size_t i = 0; i < warps.size(); ++i) {
        EXPECT_EQ(warps[i].group, expected[i].group) << i;
        EXPECT_EQ(warps[i].centreX, expected[i].cx) << i;
        EXPECT_EQ(warps[i].centreY, expected[i].cy) << i;
        EXPECT_EQ(warps[i].targetX, expected[i].tx) << i;
        EXPECT_EQ(warps[i].targetY, expected[i].ty) << i;
        EXPECT_EQ(warps[i].radius, expected[i].r) << i;
    }
    EXPECT_EQ(half(12, 16), 60); // |(298,218) - (320,100)| = 120.03
}

TEST(FaceWarpPlan, OnlyEnabledGroupsAndOnlyWarpsWithTheirLandmarks)
{
    FaceLandmarks e = syntheticFace();
    EXPECT_EQ(FaceWarpPlan::warps(e, {}, false, false, false).size(), 0u);
    EXPECT_EQ(FaceWarpPlan::warps(e, {}, false, true, false).size(), 2u);
    EXPECT_EQ(FaceWarpPlan::warps(e, {}, false, false, true).size(), 2u);
    // A hidden landmark 14 takes out the warps that name it, not the others,
    // and no other landmark stands in for it.
    FaceLandmarks hidden;
    for (int n = 0; n < FaceLandmarks::kCount; ++n) {
        if (e.has(n) && n != 14)
            hidden.set(n, e.at(n));
    }
    const auto warps = FaceWarpPlan::warps(hidden, {}, true, true, true);
    ASSERT_EQ(warps.size(), 6u);
    EXPECT_EQ(warps[0].centreX, 298); // the second cheekbone warp, on landmark 12
    EXPECT_EQ(warps[0].centreY, 224);
}

TEST(FaceWarpPlan, EyeCirclesFromTheEyeCorners)
{
    const FaceLandmarks e = syntheticFace();
    const auto eyes = FaceWarpPlan::eyes(e);
    ASSERT_TRUE(eyes.has_value());
    EXPECT_EQ(eyes->firstX, (173 - 140) / 2 + 140);
    EXPECT_EQ(eyes->firstY, (117 - 104) / 2 + 104);
    EXPECT_EQ(eyes->secondX, (281 - 247) / 2 + 247);
    EXPECT_EQ(eyes->secondY, (117 - 104) / 2 + 104);
    EXPECT_EQ(eyes->firstRadius, 33); // |(140,110) - (173,111)| = 33.02
    EXPECT_EQ(eyes->secondRadius, 34);

    // A face turned so far that the jaw's far half is hidden still has its
    // eyes, found by their numbers.
    FaceLandmarks turned;
    for (int n = 0; n < FaceLandmarks::kCount; ++n) {
        if (e.has(n) && n > 5)
            turned.set(n, e.at(n));
    }
    const auto same = FaceWarpPlan::eyes(turned);
    ASSERT_TRUE(same.has_value());
    EXPECT_EQ(same->firstX, eyes->firstX);
    EXPECT_EQ(same->secondRadius, eyes->secondRadius);

    FaceLandmarks noEye;
    for (int n = 0; n < 36; ++n) {
        if (e.has(n))
            noEye.set(n, e.at(n));
    }
    EXPECT_FALSE(FaceWarpPlan::eyes(noEye).has_value());
}

TEST(FaceLandmarks, TurnedAboutTheNoseTipAndBoxed)
{
    FaceLandmarks e;
    e.set(30, {100, 100});
    e.set(0, {150, 100});
    e.set(8, {100, 160});
    // The imaging library turns counter-clockwise on the screen for positive
    // angles (y down): (150,100) goes up to (100,50).
    const FaceLandmarks r = e.rotatedAbout(30, 90);
    EXPECT_NEAR(r.at(30).x, 100, 1);
    EXPECT_NEAR(r.at(30).y, 100, 1);
    EXPECT_NEAR(r.at(0).x, 100, 1);
    EXPECT_NEAR(r.at(0).y, 50, 1);
    EXPECT_NEAR(r.at(8).x, 160, 1);
    const cv::Rect2d box = r.bounds();
    EXPECT_NEAR(box.x, 100, 1);
    EXPECT_NEAR(box.width, 60, 1);
    EXPECT_EQ(FaceLandmarks().rotatedAbout(30, 10).count(), 0);
    EXPECT_FALSE(e.has(68));
    EXPECT_FALSE(e.has(-1));
}

} // namespace
