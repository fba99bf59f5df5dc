/*
 * Checks where a face pendant is placed, how large it is and how it is turned, using a hand-made
 * face so that results can be worked out to the pixel. Each placement test passes a face box,
 * landmarks, pitch, yaw, roll and a pendant to the placement code and inspects the result. Fire
 * breath is told apart by its file name, hangs from the lip and depends on the open mouth; other
 * pendants hang from the box.
 */
#include "src/face/FacePendantPlacement.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

FaceLandmarks face(int lipGap)
{
    FaceLandmarks e;
    e.set(30, {200, 200});
    e.set(62, {200, 240});
    e.set(65, {206, 240 + lipGap});
    return e;
}

TEST(FacePendantPlacement, FireBreathShowsOnlyWhileTheMouthIsOpen)
{
    // Gap 12 gives sqrt(180) = 13.4, below the 14 pixels; gap 13 gives sqrt(205) = 14.3, above
    // them. The two middle cases therefore pin the threshold from both sides.
    const cv::Rect2d box(120, 100, 160, 200); // 7 % of the height: 14 pixels
    FacePendantPlacement::Pendant fire {QStringLiteral("/data/pendants/penhuo.xox"), 0.5f, 0.8f, 0, 0};
    struct Case {
        int gap;
        bool drawn;
    };
    // |e62 - e65| with e65 six pixels aside: sqrt(36 + gap²).
    const Case cases[] = {{0, false}, {12, false}, {13, true}, {40, true}};
    for (const Case& c : cases) {
        const auto p = FacePendantPlacement::place(box, face(c.gap), 0, 0, 0, fire);
        EXPECT_EQ(p.draw, c.drawn) << c.gap;
        if (p.draw) {
            EXPECT_EQ(p.topLeft, QPoint(200 - 40, 240)) << c.gap; // hung from e62, centred
            EXPECT_EQ(p.size, QSize(80, 160));
        }
    }
}

TEST(FacePendantPlacement, OtherPendantsSitAtTheBoxWithTheTurnsExcess)
{
    const cv::Rect2d box(120, 100, 160, 200);
    FacePendantPlacement::Pendant hat {QStringLiteral("/data/pendants/hat.xox"), 1.2f, 0.6f, 0.1f, 0.5f};
    struct Case {
        double pitch, yaw;
    };
    const Case cases[] = {{0, 0}, {0.3, 0.4}, {-0.2, -0.5}};
    for (const Case& c : cases) {
        const auto p = FacePendantPlacement::place(box, face(0), c.pitch, c.yaw, 0, hat);
        ASSERT_TRUE(p.draw);
        // The excess takes the sign of the angle: yaw 0.4 gives 160 / cos 0.4 - 160 = 13.7, so x
        // is int(120 - 16 - 13.7) = 90, while yaw -0.5 moves the pendant right to 126.
        const double widthExcess = std::copysign(160 / std::cos(std::fabs(c.yaw)) - 160, c.yaw);
        const double heightExcess = std::copysign(200 / std::cos(std::fabs(c.pitch)) - 200, c.pitch);
        // The fields are single precision, the box double: 0.1f x 160 is a
        // hair above 16.
        EXPECT_EQ(p.topLeft.x(), int(120 - double(0.1f) * 160 - widthExcess)) << c.yaw;
        EXPECT_EQ(p.topLeft.y(), int(100 - double(0.5f) * 200 + 0.4 * heightExcess)) << c.pitch;
        EXPECT_EQ(p.size, QSize(192, 120));
        // Turned about the nose tip: it stays where it is.
        const QPointF nose = p.transform.map(QPointF(200, 200));
        EXPECT_NEAR(nose.x(), 200, 1e-6);
        EXPECT_NEAR(nose.y(), 200, 1e-6);
    }
}

TEST(FacePendantPlacement, RollTurnsThePendantInThePicturePlane)
{
    const auto p = FacePendantPlacement::place(cv::Rect2d(120, 100, 160, 200), face(0), 0, 0, M_PI / 2,
        {QStringLiteral("/a/hat.xox"), 1, 1, 0, 0});
    // The point 50 pixels right of the nose lands 50 below it, so with y down a positive roll
    // turns clockwise on the screen.
    const QPointF right = p.transform.map(QPointF(250, 200));
    EXPECT_NEAR(right.x(), 200, 1e-6);
    EXPECT_NEAR(right.y(), 250, 1e-6);
}

TEST(FacePendantPlacement, FireBreathIsKnownByItsFileName)
{
    EXPECT_TRUE(FacePendantPlacement::isFireBreath(QStringLiteral("/home/u/.local/share/vantiro/penhuo.xox")));
    // The whole file name has to match; comparing only the ending would accept this one.
    EXPECT_FALSE(FacePendantPlacement::isFireBreath(QStringLiteral("/home/u/mypenhuo.xox")));
    EXPECT_FALSE(FacePendantPlacement::isFireBreath(QStringLiteral("/home/u/hat.xox")));
    FaceLandmarks noLips;
    noLips.set(30, {1, 1});
    EXPECT_FALSE(FacePendantPlacement::mouthOpen(noLips, 100));
}

} // namespace
