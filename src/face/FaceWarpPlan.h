#pragma once

#include "src/face/FaceLandmarks.h"

#include <cstdint>
#include <optional>
#include <vector>

// Where the face-shaping warps go for one frame's landmarks: the two eye
// circles and the eight local warps of jaw line, cheeks and chin. A warp
// whose landmarks are missing is left out.
class FaceWarpPlan {
public:
    enum class Group { Cheekbone, Cheeks, Chin };

    struct Warp {
        Group group;
        int centreX, centreY, targetX, targetY;
        std::int32_t radius;
    };

    struct Eyes {
        int firstX, firstY, secondX, secondY;
        int firstRadius, secondRadius;
    };

    // The pull in pixels towards the middle on each half of the face: `right`
    // for the warps on the picture's left half, `left` on the right half. A
    // head turned more than 30 degrees pulls its far side by half.
    struct Shifts {
        int right = 6;
        int left = 6;
    };
    static Shifts shiftsFor(double yawDegrees);

    // Needs the eye landmarks 36 to 47 named by the circles.
    static std::optional<Eyes> eyes(const FaceLandmarks& e);
    // The enabled groups' warps in their fixed order.
    static std::vector<Warp> warps(const FaceLandmarks& e, const Shifts& shifts, bool cheekbone, bool cheeks, bool chin);

    // Half the distance between two landmarks, truncated.
    static std::int32_t halfDistance(cv::Point a, cv::Point b);
};
