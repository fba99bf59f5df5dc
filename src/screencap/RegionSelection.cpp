/*
 * Keeps the picked rectangle as four inclusive edges, recomputed from the press point and the
 * cursor on each move and once more on release. A left press must come first: without a drag,
 * moves change nothing and a release returns Continue, except that a right release always returns
 * Reject.
 */
#include "src/screencap/RegionSelection.h"

#include "src/screencap/CaptureGeometry.h"

#include <algorithm>

RegionSelection::RegionSelection(const QRect& screen)
    : screen_(screen)
{
}

void RegionSelection::press(QPoint point, Qt::MouseButton button)
{
    hintHidden_ = true;
    if (button == Qt::LeftButton && !dragging_) {
        pressPoint_ = point;
        dragging_ = true;
    }
}

// The far edges lose one pixel because they are inclusive: a press at (100, 100) and a cursor at
// (300, 250) give 100..299 by 100..249, which is 200 × 150. With the cursor back on the press
// column, right_ is one less than left_ until putInOrder() swaps them on release.
void RegionSelection::recompute(QPoint cursor)
{
    const int x = std::clamp(cursor.x(), screen_.left(), screen_.right());
    const int y = std::clamp(cursor.y(), screen_.top(), screen_.bottom());
    left_ = std::min(x, pressPoint_.x());
    right_ = std::max(x, pressPoint_.x()) - 1;
    top_ = std::min(y, pressPoint_.y());
    bottom_ = std::max(y, pressPoint_.y()) - 1;
}

void RegionSelection::putInOrder()
{
    if (left_ > right_)
        std::swap(left_, right_);
    if (top_ > bottom_)
        std::swap(top_, bottom_);
}

void RegionSelection::move(QPoint cursor)
{
    if (dragging_)
        recompute(cursor);
}

RegionSelection::Outcome RegionSelection::release(QPoint cursor, Qt::MouseButton button)
{
    if (button == Qt::RightButton)
        return Reject;
    if (!dragging_)
        return Continue;
    recompute(cursor);
    if (left_ > 0 && right_ > 0)
        putInOrder();
    dragging_ = false;
    putInOrder();
    return Accept;
}

QRect RegionSelection::selectedRect() const
{
    // Growth goes right and down from the fixed top left corner, and the stored edges stay as
    // drawn.
    int right = right_;
    int bottom = bottom_;
    if (right - left_ + 1 < CaptureGeometry::kMinWidth)
        right = left_ + CaptureGeometry::kMinWidth - 1;
    if (bottom - top_ + 1 < CaptureGeometry::kMinHeight)
        bottom = top_ + CaptureGeometry::kMinHeight - 1;
    return QRect(QPoint(left_, top_), QPoint(right, bottom));
}

bool RegionSelection::cursorShapeAt(QPoint p, Qt::CursorShape& shape) const
{
    if (empty())
        return false;
    // Covers the same 4 × 4 pixels that the picker paints for a handle. Handles are tested before
    // the inside, which they overlap.
    auto handle = [&p](int x, int y) { return p.x() >= x - 2 && p.x() <= x + 1 && p.y() >= y - 2 && p.y() <= y + 1; };
    const int midX = left_ + (right_ - left_) / 2;
    const int midY = top_ + (bottom_ - top_) / 2;
    if (handle(left_, top_) || handle(right_, bottom_))
        shape = Qt::SizeFDiagCursor;
    else if (handle(right_, top_) || handle(left_, bottom_))
        shape = Qt::SizeBDiagCursor;
    else if (handle(left_, midY) || handle(right_, midY))
        shape = Qt::SizeHorCursor;
    else if (handle(midX, top_) || handle(midX, bottom_))
        shape = Qt::SizeVerCursor;
    else if (rect().contains(p))
        shape = Qt::SizeAllCursor;
    else
        return false;
    return true;
}
