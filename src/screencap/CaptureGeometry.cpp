/*
 * Works out rectangles and positions from the arguments alone and stores nothing, so the methods
 * can be called in any order. regionGrabRect can give a rectangle with no size, which grabbable
 * turns down by the same cut that cutToMultipleOf4 makes. QRect's right() is left() + width() - 1,
 * which is why many sums here carry a + 1 or - 1.
 */
#include "src/screencap/CaptureGeometry.h"

#include <algorithm>

QRect CaptureGeometry::regionGrabRect(QPoint topLeft, QSize selectionSize)
{
    // Selection width and height here are right − left and bottom − top.
    const int spanX = selectionSize.width() - 1;
    const int spanY = selectionSize.height() - 1;
    // A 100 by 100 selection at (0, 0) gives the corners (9, 9) and (93, 92), which is 85 by 84.
    return QRect(QPoint(topLeft.x() + kInsetLeft, topLeft.y() + kInsetTop),
        QPoint(topLeft.x() + spanX - kInsetRight, topLeft.y() + spanY - kInsetBottom));
}

QRect CaptureGeometry::cutToMultipleOf4(const QRect& rect)
{
    const int w = rect.width() / 4 * 4;
    const int h = rect.height() / 4 * 4;
    if (w <= 0 || h <= 0)
        return QRect();
    return QRect(rect.left(), rect.top(), w, h);
}

bool CaptureGeometry::grabbable(const QRect& rect)
{
    if (rect.left() < 0 || rect.top() < 0 || rect.right() < 0 || rect.bottom() < 0)
        return false;
    return !cutToMultipleOf4(rect).isEmpty();
}

int CaptureGeometry::periodMicroseconds(int frameRate)
{
    return 1000000 / std::max(frameRate, 1);
}

int CaptureGeometry::highlightDiameter(int sizeChoice)
{
    switch (sizeChoice) {
    case 2:
        return 50;
    case 3:
        return 80;
    default:
        return 30;
    }
}

CaptureGeometry::HitZone CaptureGeometry::hitTest(QPoint p, QSize overlay, bool resizeLocked)
{
    const int r = overlay.width() - 1;
    const int b = overlay.height() - 1;
    auto in = [&p](int l, int t, int rr, int bb) { return p.x() >= l && p.x() <= rr && p.y() >= t && p.y() <= bb; };
    struct Zone {
        bool hit;
        HitZone zone;
    };
    // Corner squares are 8 pixels wide and edge strips 4 thick, so they overlap; the corners must
    // stay first because the first hit wins. Point (5, 2) lies in both TopLeft and Top and answers
    // TopLeft.
    const Zone zones[] = {
        {in(0, 0, 7, 7), TopLeft},
        {in(r - 7, 0, r, 7), TopRight},
        {in(0, b - 7, 7, b), BottomLeft},
        {in(r - 7, b - 7, r, b), BottomRight},
        {in(4, 0, r - 4, 3), Top},
        {in(0, 4, 3, b - 4), Left},
        {in(r - 3, 4, r, b - 4), Right},
        {in(4, b - 3, r - 4, b), Bottom},
    };
    for (const Zone& z : zones) {
        if (z.hit)
            return resizeLocked ? Nowhere : z.zone;
    }
    return Inside;
}

// Mends one side per call: 50 by 40 comes back as 80 by 40, and a second call makes that 80 by 60.
QSize CaptureGeometry::snapToMinimum(QSize overlay)
{
    if (overlay.width() < kMinWidth)
        return QSize(kMinWidth, overlay.height());
    if (overlay.height() < kMinHeight)
        return QSize(overlay.width(), kMinHeight);
    return overlay;
}

QPoint CaptureGeometry::regionToolbarPos(const QRect& overlay, QSize toolbar, const QRect& screen)
{
    const int x = std::max(overlay.right() - toolbar.width() + 11, screen.left() + 2);
    int y = overlay.bottom() + 11;
    // With the screen's bottom at 1079 and a toolbar 40 high, an overlay ending at 1050 gives y =
    // 1061, and 1101 is past 1077. The toolbar then goes above: an overlay top of 300 gives 255,
    // while a top of 20 would give -25, so it sits inside the overlay at 25.
    if (y + toolbar.height() > screen.bottom() - 2)
        y = overlay.top() - toolbar.height() - 5 > 2 ? overlay.top() - toolbar.height() - 5 : overlay.top() + 5;
    return QPoint(x, y);
}

int CaptureGeometry::fullScreenToolbarX(const QRect& screen)
{
    return (screen.right() - screen.left() - (kToolbarWidth - 1)) / 2;
}

QRect CaptureGeometry::followMouse(const QRect& overlay, QPoint cursor, const QRect& screen)
{
    const QPoint tl = overlay.topLeft();
    const QPoint br = overlay.bottomRight();
    QRect moved = overlay;
    // Within 40 pixels of a side, the overlay shifts with its size unchanged until the cursor is
    // 40 pixels in or the screen edge stops it: a left edge at 100 and a cursor at 120 move the
    // edge to 80.
    if (cursor.x() < tl.x() + 40)
        moved.moveLeft(std::max(cursor.x() - 40, screen.left()));
    else if (cursor.x() > br.x() - 40)
        moved.moveRight(std::min(cursor.x() + 39, screen.right() - 1));
    // The vertical step starts again from the x the overlay had before.
    if (cursor.y() < tl.y() + 40) {
        moved.moveLeft(tl.x());
        moved.moveTop(std::max(cursor.y() - 40, screen.top()));
    } else if (cursor.y() > br.y() - 40) {
        moved.moveLeft(tl.x());
        moved.moveBottom(std::min(cursor.y() + 39, screen.bottom() - 1));
    }
    return moved;
}

QRect CaptureGeometry::fixedSizeOverlay(const QRect& overlay, QSize size, const QRect& screen)
{
    const int left = std::max(overlay.right() - size.width() + 1, screen.left());
    const int top = std::max(overlay.bottom() - size.height() + 1, screen.top());
    // The frame is added around the wanted capture size. For 640 by 480 the overlay is 658 by 498;
    // regionGrabRect makes that 643 by 482, and cutToMultipleOf4 brings it back to 640 by 480.
    return QRect(left - kInsetLeft, top - kInsetTop, size.width() + 2 * kInsetLeft, size.height() + 2 * kInsetTop);
}

QRect CaptureGeometry::dragOverlay(const QRect& overlay, QPoint delta, const QRect& screen)
{
    if (overlay.left() <= screen.left() + 2 && overlay.top() <= screen.top() + 2
        && overlay.right() >= screen.right() - 2 && overlay.bottom() >= screen.bottom() - 2)
        return overlay;
    int dx = delta.x();
    int dy = delta.y();
    // A step that would cross the margin is dropped whole, not shortened: on a screen starting at
    // 0, an overlay with its left at 5 dragged by -10 stays at 5.
    if (overlay.left() + dx < screen.left() + 2 || overlay.right() + dx > screen.right() - 2)
        dx = 0;
    if (overlay.top() + dy < screen.top() + 2 || overlay.bottom() + dy > screen.bottom() - 2)
        dy = 0;
    return overlay.translated(dx, dy);
}

QPoint CaptureGeometry::keepInside(QPoint topLeft, QSize toolbar, const QRect& target)
{
    // Max before min: a toolbar wider than the target sits at its left.
    const int x = std::max(std::min(topLeft.x(), target.right() - toolbar.width() + 1), target.left());
    const int y = std::max(std::min(topLeft.y(), target.bottom() - toolbar.height() + 1), target.top());
    return QPoint(x, y);
}

QPoint CaptureGeometry::windowToolbarPos(const QRect& target, QSize toolbar, const QRect& screen)
{
    const auto clampX = [&](int x) { return std::max(screen.left(), std::min(x, screen.right() - toolbar.width() + 1)); };
    const auto clampY = [&](int y) { return std::max(screen.top(), std::min(y, screen.bottom() - toolbar.height() + 1)); };
    const QPoint candidates[] = {
        {clampX(target.left()), target.bottom() + 1},
        {clampX(target.left()), target.top() - toolbar.height()},
        {target.right() + 1, clampY(target.top())},
        {target.left() - toolbar.width(), clampY(target.top())},
    };
    for (const QPoint& at : candidates) {
        const QRect placed(at, toolbar);
        if (screen.contains(placed) && !placed.intersects(target))
            return at;
    }
    const QPoint inside = keepInside(target.topLeft(), toolbar, target);
    return QPoint(clampX(inside.x()), clampY(inside.y()));
}

QRect CaptureGeometry::uncoveredPart(const QRect& target, const QRect& cover)
{
    if (!target.intersects(cover))
        return target;
    // The bands overlap at the corners, so they compete and are not added up. For a 100 by 100
    // target at (0, 0) with a 20 by 20 cover at (40, 70), the areas are 7000 above, 1000 below and
    // 4000 on either side, so the part above wins.
    const QRect bands[] = {
        QRect(QPoint(target.left(), target.top()), QPoint(target.right(), cover.top() - 1)),
        QRect(QPoint(target.left(), cover.bottom() + 1), QPoint(target.right(), target.bottom())),
        QRect(QPoint(target.left(), target.top()), QPoint(cover.left() - 1, target.bottom())),
        QRect(QPoint(cover.right() + 1, target.top()), QPoint(target.right(), target.bottom())),
    };
    QRect best;
    qint64 bestArea = 0;
    for (const QRect& band : bands) {
        const QRect part = band.intersected(target);
        const qint64 area = part.isValid() ? qint64(part.width()) * part.height() : 0;
        if (area > bestArea) {
            best = part;
            bestArea = area;
        }
    }
    return best;
}
