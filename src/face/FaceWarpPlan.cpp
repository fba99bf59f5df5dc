/*
 * Turns one frame's landmarks into warp geometry without touching pixels or keeping anything
 * between calls. shiftsFor turns the yaw into a pull for each half of the face, and its result
 * feeds warps, which fills a fixed table with those pulls and drops the rows it cannot or should
 * not use. The eye circles are worked out separately from the same landmarks.
 */
#include "src/face/FaceWarpPlan.h"

#include <cmath>

namespace {

constexpr int kFullShift = 6;
constexpr int kFarSideShift = 3;
constexpr double kTurnedDegrees = 30;

std::int32_t distance(cv::Point a, cv::Point b)
{
    const float dx = float(a.x - b.x), dy = float(a.y - b.y);
    return std::int32_t(std::sqrt(dx * dx + dy * dy));
}

} // namespace

FaceWarpPlan::Shifts FaceWarpPlan::shiftsFor(double yawDegrees)
{
    // Exactly 30 degrees still pulls both halves by 6; at 31 right falls to 3 and left stays 6.
    Shifts s {kFullShift, kFullShift};
    if (yawDegrees > kTurnedDegrees)
        s.right = kFarSideShift;
    else if (yawDegrees < -kTurnedDegrees)
        s.left = kFarSideShift;
    return s;
}

std::int32_t FaceWarpPlan::halfDistance(cv::Point a, cv::Point b)
{
    const float dx = float(a.x - b.x), dy = float(a.y - b.y);
    return std::int32_t(double(std::sqrt(dx * dx + dy * dy)) * 0.5);
}

std::optional<FaceWarpPlan::Eyes> FaceWarpPlan::eyes(const FaceLandmarks& e)
{
    // One absent landmark gives up both circles, not just its own eye's.
    if (!e.hasAll({36, 37, 39, 41, 42, 43, 45, 47}))
        return std::nullopt;
    Eyes eyes;
    // Integer division rounds towards the landmark added back: 10 and 15 give 12, 15 and 10 give
    // 13.
    eyes.firstX = (e.at(39).x - e.at(36).x) / 2 + e.at(36).x;
    eyes.firstY = (e.at(41).y - e.at(37).y) / 2 + e.at(37).y;
    eyes.secondX = (e.at(45).x - e.at(42).x) / 2 + e.at(42).x;
    eyes.secondY = (e.at(47).y - e.at(43).y) / 2 + e.at(43).y;
    // The radius is the whole corner-to-corner width, so a level eye 30 wide gets a circle
    // reaching 15 past each corner.
    eyes.firstRadius = distance(e.at(36), e.at(39));
    eyes.secondRadius = distance(e.at(42), e.at(45));
    return eyes;
}

std::vector<FaceWarpPlan::Warp> FaceWarpPlan::warps(
    const FaceLandmarks& e, const Shifts& shifts, bool cheekbone, bool cheeks, bool chin)
{
    const int R = shifts.right, L = shifts.left;
    struct Row {
        Group group;
        int centre; // landmark the warp sits on
        int dy; // the centre's offset down from it
        int moveX, moveY; // from the centre to the target
        int radiusA, radiusB; // landmarks whose half-distance is the radius
    };
    // With L at 6 the landmark 10 row aims 6 left and 6 up, as y grows downwards.
    const Row rows[] = {
        {Group::Cheekbone, 14, 0, -L, 0, 12, 16},
        {Group::Cheekbone, 12, L, -L, 0, 12, 16},
        {Group::Cheekbone, 2, 0, R, 0, 0, 4},
        {Group::Cheekbone, 4, 0, R, 0, 0, 4},
        {Group::Cheeks, 12, 0, -L, 0, 10, 14},
        {Group::Cheeks, 4, 0, R, 0, 2, 6},
        {Group::Chin, 10, 0, -L, -L, 8, 12},
        {Group::Chin, 6, 0, R, -R, 4, 8},
    };
    std::vector<Warp> out;
    for (const Row& row : rows) {
        const bool on = (row.group == Group::Cheekbone && cheekbone) || (row.group == Group::Cheeks && cheeks)
            || (row.group == Group::Chin && chin);
        // Tested row by row before at() is used: losing landmark 16 costs only the first two rows.
        if (!on || !e.hasAll({row.centre, row.radiusA, row.radiusB}))
            continue;
        const cv::Point c = e.at(row.centre) + cv::Point(0, row.dy);
        out.push_back({row.group, c.x, c.y, c.x + row.moveX, c.y + row.moveY,
            halfDistance(e.at(row.radiusA), e.at(row.radiusB))});
    }
    return out;
}
