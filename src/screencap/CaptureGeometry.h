#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// The arithmetic of the screen and window captures: where the grab reads,
// how overlays and toolbars move and stay on the screen. Rectangles are
// QRects with inclusive right and bottom edges, in screen coordinates
// unless a name says otherwise.
class CaptureGeometry {
public:
    // The smallest overlay the user can make.
    static constexpr int kMinWidth = 80;
    static constexpr int kMinHeight = 60;
    // The drawn frame's thickness, which the region grab leaves out.
    static constexpr int kInsetLeft = 9;
    static constexpr int kInsetTop = 9;
    static constexpr int kInsetRight = 6;
    static constexpr int kInsetBottom = 7;
    // Width of the capture toolbar's bar.
    static constexpr int kToolbarWidth = 394;

    enum HitZone { Nowhere, TopLeft, TopRight, BottomLeft, BottomRight, Top, Left, Right, Bottom, Inside };

    // The area the region capture reads for a selection whose top-left is at
    // `topLeft` on the screen and whose size is `selectionSize`: the frame
    // insets left out. May come out with negative coordinates or no size.
    static QRect regionGrabRect(QPoint topLeft, QSize selectionSize);
    // Width and height cut down to multiples of 4, the right and bottom edges
    // moving in; an empty rectangle when nothing is left.
    static QRect cutToMultipleOf4(const QRect& rect);
    // Whether a grab may read the rectangle this period: every coordinate
    // at least 0 and a size left after the cut.
    static bool grabbable(const QRect& rect);
    // Microseconds between two grabs; rates below 1 count as 1.
    static int periodMicroseconds(int frameRate);
    // Diameter of the cursor highlight for the toolbar's size choice.
    static int highlightDiameter(int sizeChoice);

    // Which part of the overlay frame a point (overlay coordinates) is on;
    // Inside means neither border nor corner. A locked overlay (fixed size
    // or maximised) answers Nowhere on its border.
    static HitZone hitTest(QPoint point, QSize overlay, bool resizeLocked);
    // Overlays below the minimum grow back to it, width first.
    static QSize snapToMinimum(QSize overlay);

    // Where the region capture's toolbar goes next to its overlay.
    static QPoint regionToolbarPos(const QRect& overlay, QSize toolbar, const QRect& screen);
    // The full-screen toolbar's x that centres the bar on the screen.
    static int fullScreenToolbarX(const QRect& screen);
    // The overlay after a follow-mouse tick with the cursor at `cursor`.
    static QRect followMouse(const QRect& overlay, QPoint cursor, const QRect& screen);
    // The overlay for a fixed capture size; it keeps its bottom-right corner.
    static QRect fixedSizeOverlay(const QRect& overlay, QSize size, const QRect& screen);
    // The overlay moved by a toolbar drag, never closer than 2 pixels to a
    // screen edge (each direction is taken back on its own).
    static QRect dragOverlay(const QRect& overlay, QPoint delta, const QRect& screen);
    // A toolbar's top-left kept inside a window's rectangle.
    static QPoint keepInside(QPoint topLeft, QSize toolbar, const QRect& target);
    // Where the window capture's toolbar goes: beside the captured area so
    // that it is not recorded (below it, above it, right of it, left of
    // it, the first that fits on the screen), else over the area's top-left
    // corner.
    static QPoint windowToolbarPos(const QRect& target, QSize toolbar, const QRect& screen);
    // The largest band of `target` that `cover` leaves free (the rows above
    // or below it, the columns left or right of it); `target` itself when
    // they do not meet, an empty rectangle when nothing is free.
    static QRect uncoveredPart(const QRect& target, const QRect& cover);
};
