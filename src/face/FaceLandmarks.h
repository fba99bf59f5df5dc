#pragma once

#include <opencv2/core.hpp>

#include <array>
#include <bitset>
#include <initializer_list>

// The landmarks of one frame, kept by landmark number: a landmark the
// tracker cannot see in its current view is absent, never replaced by the
// next visible one. Positions are whole pixels of the top-down picture.
class FaceLandmarks {
public:
    static constexpr int kCount = 68;
    static constexpr int kNoseTip = 30;

    void set(int n, cv::Point position);
    bool has(int n) const;
    // Only for a landmark that has(n).
    cv::Point at(int n) const { return points_[std::size_t(n)]; }
    bool hasAll(std::initializer_list<int> numbers) const;
    int count() const { return int(present_.count()); }

    // Every landmark turned by `degrees` about `anchor` (the imaging
    // library's rotation matrix, scale 1), each result truncated to whole
    // pixels. Without the anchor nothing is turned and the result is empty.
    FaceLandmarks rotatedAbout(int anchor, double degrees) const;
    // The smallest box holding the landmarks (width and height are the
    // spans); empty when there are none.
    cv::Rect2d bounds() const;

private:
    std::array<cv::Point, kCount> points_ {};
    std::bitset<kCount> present_;
};
