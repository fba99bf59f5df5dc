#pragma once

#include <QPoint>
#include <QSize>

#include <cstdint>
#include <functional>

// Where the caption goes each frame: static, running right or left with
// wrap-around, or jumping to random places. Positions are in the bottom-up
// frame (x, first row).
class CaptionMotion {
public:
    struct Settings {
        std::int32_t x = 0;
        std::int32_t y = 0; // from the top, in steps of `rowStep` reference rows
        std::int32_t scrollMode = 0; // 0 static, 1 right, 2 left, 4 jumping
        std::int32_t speed = 3;
    };
    // Pseudo-random numbers from 0 to kRandomMax.
    using Random = std::function<int()>;
    static constexpr int kRandomMax = 32767;

    explicit CaptionMotion(Random random = {});

    // The mode step of one frame for a frame of the given size.
    void move(const Settings& settings, const QSize& frame);
    // Placement of a caption of `caption` size with the frame's vertical
    // scale `sy` and `rowStep` reference rows per step of y. Returns the
    // place to draw at and keeps it as the position.
    QPoint place(const Settings& settings, const QSize& frame, const QSize& caption, double sy, int rowStep);

    // Frames between two jumps of the jumping mode; at least one.
    static int jumpPeriod(std::int32_t speed);

    QPoint position() const { return pos_; }
    QPoint anchor() const { return anchor_; }

private:
    Random random_;
    QPoint pos_ {-1, -1};
    QPoint anchor_ {0, 0};
    std::int64_t jumpCounter_ = 0;
};
