/*
 * Pure geometry for moving and resizing a frameless window: a point becomes a code, and a code
 * with a mouse offset becomes a new rectangle. Nothing is kept between calls, so the caller holds
 * the start rectangle and zone during a drag. BasalWidget::hitTest passes a zone found by
 * borderZone through zoneAnswer, and uses captionBand instead of both in caption mode.
 */
#include "widgets/BasalHitTest.h"

#include <algorithm>

namespace BasalHit {

namespace {

bool in(int v, int lo, int hi)
{
    return v >= lo && v <= hi;
}

} // namespace

// Corners are 8 pixels square and edges 4 thick; their ranges overlap, so the order decides: (5,
// 2) is TopLeft, not Top, while (10, 5) is Nowhere.
Code borderZone(const QSize& size, const QPoint& p)
{
    const int w = size.width(), h = size.height(), x = p.x(), y = p.y();
    if (in(x, 0, 7) && in(y, 0, 7))
        return TopLeft;
    if (in(x, w - 8, w - 1) && in(y, 0, 7))
        return TopRight;
    if (in(x, 0, 7) && in(y, h - 8, h - 1))
        return BottomLeft;
    if (in(x, w - 8, w - 1) && in(y, h - 8, h - 1))
        return BottomRight;
    if (in(x, 4, w - 5) && in(y, 0, 3))
        return Top;
    if (in(x, 0, 3) && in(y, 4, h - 5))
        return Left;
    if (in(x, w - 4, w - 1) && in(y, 4, h - 5))
        return Right;
    if (in(x, 4, w - 5) && in(y, h - 4, h - 1))
        return Bottom;
    return Nowhere;
}

Code captionBand(const QSize& size, const QPoint& p, bool stripExclusion)
{
    const int w = size.width(), x = p.x(), y = p.y();
    if (!in(x, 0, w - 1) || !in(y, 0, 95))
        return PassOn;
    if (in(x, w - 201, w - 2) && in(y, 0, 39))
        return PassOn;
    if (in(x, w - 467, w - 2) && in(y, 60, 95))
        return PassOn;
    if (stripExclusion && in(x, 96, 455))
        return PassOn;
    return Caption;
}

Code zoneAnswer(Code zone, bool resizable, bool maximised)
{
    return resizable && !maximised ? zone : Nowhere;
}

bool movesLeft(Code z)
{
    return z == Left || z == TopLeft || z == BottomLeft;
}
bool movesRight(Code z)
{
    return z == Right || z == TopRight || z == BottomRight;
}
bool movesTop(Code z)
{
    return z == Top || z == TopLeft || z == TopRight;
}
bool movesBottom(Code z)
{
    return z == Bottom || z == BottomLeft || z == BottomRight;
}

// The delta counts from the start of the drag, so a span held at a limit recovers when the pointer
// comes back.
QRect dragGeometry(Code zone, const QRect& start, const QPoint& delta, const QSize& minimum, const QSize& maximum)
{
    if (zone == Caption)
        return start.translated(delta);
    int left = start.left(), top = start.top();
    int right = start.right(), bottom = start.bottom();
    // std::clamp needs lo <= hi; a maximum below the minimum yields to the minimum.
    const auto clampSpan = [](int span, int lo, int hi) { return std::clamp(span, lo, std::max(lo, hi)); };
    // QRect's right() is left + width - 1. From left 100 and width 300, a delta of 150 with
    // minimum 200 gives left 200, and right stays 399.
    if (movesLeft(zone))
        left = right + 1 - clampSpan(start.width() - delta.x(), minimum.width(), maximum.width());
    if (movesRight(zone))
        right = left - 1 + clampSpan(start.width() + delta.x(), minimum.width(), maximum.width());
    if (movesTop(zone))
        top = bottom + 1 - clampSpan(start.height() - delta.y(), minimum.height(), maximum.height());
    if (movesBottom(zone))
        bottom = top - 1 + clampSpan(start.height() + delta.y(), minimum.height(), maximum.height());
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace BasalHit
