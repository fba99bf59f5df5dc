#pragma once

#include <QPoint>
#include <QRect>

#include <Qt>

// What the region picker does with the mouse, without the dialog: a drag from
// the press point draws the rectangle; the release ends the pick. Points are
// in picker coordinates; the picker covers `screen`.
class RegionSelection {
public:
    enum Outcome { Continue, Accept, Reject };

    explicit RegionSelection(const QRect& screen);

    // The first press hides the hint; a left press starts a drag.
    void press(QPoint point, Qt::MouseButton button);
    void move(QPoint cursor);
    Outcome release(QPoint cursor, Qt::MouseButton button);

    bool dragging() const { return dragging_; }
    bool hintHidden() const { return hintHidden_; }
    // The rectangle as drawn, (0, 0, -1, -1) until a drag starts.
    QRect rect() const { return QRect(QPoint(left_, top_), QPoint(right_, bottom_)); }
    bool empty() const { return left_ == 0 && top_ == 0 && right_ == -1 && bottom_ == -1; }
    // The picked rectangle, grown to the minimum overlay size.
    QRect selectedRect() const;
    // The cursor shape over the rectangle's handles and inside it; false
    // where the shape should stay as it is.
    bool cursorShapeAt(QPoint point, Qt::CursorShape& shape) const;

private:
    void recompute(QPoint cursor);
    void putInOrder();

    QRect screen_;
    QPoint pressPoint_;
    bool dragging_ = false;
    bool hintHidden_ = false;
    int left_ = 0;
    int top_ = 0;
    int right_ = -1;
    int bottom_ = -1;
};
