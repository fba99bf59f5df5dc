/*
 * Moves a caption frame by frame and works out where it is drawn. Each frame needs move first,
 * then place, which writes the drawn position back into pos_ so that running captions continue
 * from there.
 */
#include "src/overlays/CaptionMotion.h"

#include <algorithm>
#include <cstdlib>

CaptionMotion::CaptionMotion(Random random)
    : random_(std::move(random))
{
    if (!random_)
        random_ = [] { return std::rand() % (kRandomMax + 1); };
}

int CaptionMotion::jumpPeriod(std::int32_t speed)
{
    // The period is 16 - speed frames; speeds of 16 and more would make it
    // zero or negative, so they jump every frame.
    const std::int64_t period = 16 - std::int64_t(speed);
    return period < 1 ? 1 : static_cast<int>(std::min<std::int64_t>(period, INT32_MAX));
}

void CaptionMotion::move(const Settings& s, const QSize& frame)
{
    // (-1, -1) marks a caption not yet placed; its first frame only takes the start position.
    if (pos_ == QPoint(-1, -1)) {
        pos_ = QPoint(s.x, s.y);
        anchor_ = pos_;
        return;
    }
    switch (s.scrollMode) {
    case 0:
        if (anchor_.y() != s.y)
            anchor_.setY(s.y);
        // place has overwritten pos_ with the drawn spot, so the unconverted position is restored
        // from anchor_.
        pos_ = anchor_;
        break;
    case 1:
        pos_ = QPoint(pos_.x() + s.speed, s.y);
        anchor_ = QPoint(pos_.x() + s.speed, s.y);
        break;
    case 2:
        pos_ = QPoint(pos_.x() - s.speed, s.y);
        anchor_ = QPoint(pos_.x() - s.speed, s.y);
        break;
    case 4:
        // Speed 3 jumps every 13 frames, starting with the first.
        if (jumpCounter_ % jumpPeriod(s.speed) == 0) {
            // Scaled by kRandomMax + 1 so that the place stays inside the
            // frame: x below W and row below H.
            const std::int64_t rx = std::clamp(random_(), 0, kRandomMax);
            const std::int64_t ry = std::clamp(random_(), 0, kRandomMax);
            pos_ = QPoint(static_cast<int>(rx * frame.width() / (kRandomMax + 1)),
                static_cast<int>(ry * frame.height() / (kRandomMax + 1)));
        }
        ++jumpCounter_;
        break;
    default:
        break;
    }
}

QPoint CaptionMotion::place(const Settings& s, const QSize& frame, const QSize& caption, double sy, int rowStep)
{
    if (s.scrollMode == 4)
        return pos_;
    const std::int64_t W = frame.width(), H = frame.height();
    const std::int64_t cw = caption.width(), ch = caption.height();
    const std::int64_t span = cw + W;
    std::int64_t x = pos_.x();
    if (span > 0) {
        // Wraps x into -cw to W - 1. With W 640 and cw 100, x 640 becomes -100, just outside the
        // left edge.
        x = (x + cw) % span;
        if (x < 0)
            x += span;
        x -= cw;
    }
    // Turns y from the top into a bottom-up row: 480 - 10 * 1.0 * 3 - 40 = 410.
    std::int64_t y = static_cast<std::int64_t>(double(H) - double(pos_.y()) * sy * rowStep - double(ch));
    if (y < 0)
        y = 0;
    pos_ = QPoint(static_cast<int>(x), static_cast<int>(std::min<std::int64_t>(y, INT32_MAX)));
    return pos_;
}
