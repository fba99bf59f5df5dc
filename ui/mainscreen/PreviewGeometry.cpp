/*
 * Maps rectangles between the preview's reference units and the output's pixels, and works out
 * where insets and stickers go when placed, dragged, resized or scaled by the wheel. setOutputSize
 * derives the scales, bars and fit that the placing and moving read, so it has to run first and
 * again after a size change. The other methods change no state and hand back new rectangles. Inset
 * y counts from the bottom and sticker y from the top, hence the separate methods.
 */
#include "ui/mainscreen/PreviewGeometry.h"

#include <algorithm>

namespace {

// Truncation toward zero, as every conversion of the preview does.
int toInt(double v)
{
    return static_cast<int>(v);
}

// Lower bound first, so a rectangle larger than the room ends at the lower bound.
int limit(int v, int low, int high)
{
    return std::max(low, std::min(v, high));
}

} // namespace

// Scales are output pixels per reference unit, while bars and extent are in reference units. A
// side of zero or less leaves both scales at 0, without bars.
void PreviewGeometry::setOutputSize(int a, int b)
{
    const int w = referenceWidth();
    const int h = referenceHeight();
    m_barX = 0;
    m_barY = 0;
    m_extent = 0;
    m_fit = Fitted;
    if (a <= 0 || b <= 0) {
        m_scaleX = 0;
        m_scaleY = 0;
        return;
    }
    m_scaleX = double(a) / w;
    m_scaleY = double(b) / h;
    const double reference = double(w) / h;
    const double output = double(a) / b;
    if (output == reference)
        return;
    if (output > reference) {
        // The output is wider in shape than the reference, so bars lie above and below. Against a
        // 1280 x 720 reference, 1600 x 800 gives extent 640, bars of 40 and 1.25 for both scales.
        m_fit = Letterbox;
        m_extent = b * w / a;
        m_barY = (h - m_extent) / 2;
        m_scaleY = double(b) / m_extent;
    } else {
        m_fit = Pillarbox;
        m_extent = a * h / b;
        m_barX = (w - m_extent) / 2;
        m_scaleX = double(a) / m_extent;
    }
}

QRect PreviewGeometry::toOutput(const QRect& r) const
{
    return QRect(toInt((r.x() - m_barX) * m_scaleX), toInt((r.y() - m_barY) * m_scaleY), toInt(r.width() * m_scaleX),
        toInt(r.height() * m_scaleY));
}

QRect PreviewGeometry::insetOnScreen(const QRect& inset) const
{
    return QRect(inset.x(), referenceHeight() - inset.y() - inset.height(), inset.width(), inset.height());
}

PreviewGeometry::Corner PreviewGeometry::cornerAt(const QRect& r, const QPoint& p)
{
    const int x1 = r.x();
    const int y1 = r.y();
    const int x2 = r.x() + r.width() - 1;
    const int y2 = r.y() + r.height() - 1;
    const int s = kCornerSquare - 1;
    auto in = [&](int left, int top) { return p.x() >= left && p.x() <= left + s && p.y() >= top && p.y() <= top + s; };
    // The order decides where the squares of a small rectangle overlap: top left wins, then bottom
    // right. A point in no square gives Move, even one outside the rectangle.
    if (in(x1, y1))
        return TopLeft;
    if (in(x2 - s, y2 - s))
        return BottomRight;
    if (in(x2 - s, y1))
        return TopRight;
    if (in(x1, y2 - s))
        return BottomLeft;
    return Move;
}

QRect PreviewGeometry::insetOfHeight(int width, int height) const
{
    // Because inset y counts upward, m_barY puts the inset at the lower right of the picture, not
    // the upper.
    return QRect(referenceWidth() - m_barX - width, m_barY, width, height);
}

QRect PreviewGeometry::defaultInset() const
{
    if (!hasOutputSize())
        return {};
    if (m_vertical)
        return insetOfHeight(toInt(120 / m_scaleX), toInt(212 / m_scaleY));
    return insetOfHeight(toInt(180 / m_scaleX), toInt(135 / m_scaleY));
}

QRect PreviewGeometry::captureInset(int captureWidth, int captureHeight) const
{
    if (!hasOutputSize() || captureWidth == 0)
        return {};
    const int side = m_vertical ? 120 : 180;
    const int q = side * captureHeight / captureWidth;
    return insetOfHeight(toInt(side / m_scaleX), toInt(q / m_scaleY));
}

QPoint PreviewGeometry::insetPressOffset(const QRect& inset, const QPoint& p) const
{
    const QRect screen = insetOnScreen(inset);
    return QPoint(p.x() - screen.x() + 1, p.y() - screen.y() + 1);
}

QRect PreviewGeometry::moveInset(const QRect& inset, const QPoint& off, const QPoint& p) const
{
    const int w = referenceWidth();
    const int h = referenceHeight();
    const int nx = p.x() - off.x();
    const int ny = h + off.y() - inset.height() - p.y();
    return QRect(limit(nx, m_barX, w - m_barX - inset.width()), limit(ny, m_barY, h - m_barY - inset.height()),
        inset.width(), inset.height());
}

// The corner opposite the dragged one stays put and the shape is kept, apart from truncation.
// Drags are measured as a change from the press, so inset must be the rectangle that off was taken
// from.
QRect PreviewGeometry::resizeInset(Corner corner, const QRect& inset, const QPoint& off, const QPoint& p) const
{
    const int w = referenceWidth();
    const int h = referenceHeight();
    const int x0 = inset.x(), y0 = inset.y(), w0 = inset.width(), h0 = inset.height();
    if (h0 == 0)
        return inset;
    const double a = double(w0) / h0;
    // The minimum binds the width when m_vertical is set and the height otherwise; times the ratio
    // it becomes a width.
    const double m = kInsetMinimum * (m_vertical ? 1.0 : a);
    int nx = p.x() - off.x();
    const int right = x0 + w0;
    switch (corner) {
    case TopLeft:
    case BottomLeft: {
        if (right - nx < m)
            nx = toInt(right - m);
        else if (p.x() <= 0)
            nx = 0;
        const int width = right - nx;
        if (corner == TopLeft)
            return QRect(nx, y0, width, toInt(width / a));
        // y moves so that the top edge holds: 200 x 100 at (300, 50) pulled 40 to the left becomes
        // 240 x 120 at (260, 30), its top still at 150.
        return QRect(nx, toInt((nx - x0) / a + y0), width, toInt(width / a));
    }
    case TopRight: {
        int width = w0 + (nx - x0);
        if (width < m)
            width = toInt(m + x0 - w0) + w0 - x0;
        else if (p.x() > w)
            width = w0 + (w - off.x() - x0);
        return QRect(x0, y0, width, toInt(width / a));
    }
    case BottomRight: {
        const int top = y0 + h0;
        const double mh = kInsetMinimum / (m_vertical ? a : 1.0);
        int ny = h + off.y() - h0 - p.y();
        if (top - ny < mh)
            ny = toInt(top - mh);
        else if (p.y() > h)
            ny = off.y() - h0;
        return QRect(x0, ny, toInt((top - ny) * a), top - ny);
    }
    case Move:
        break;
    }
    return moveInset(inset, off, p);
}

QRect PreviewGeometry::moveSticker(const QRect& s, const QPoint& off, const QPoint& p) const
{
    const int w = referenceWidth();
    const int h = referenceHeight();
    return QRect(limit(p.x() - off.x(), m_barX, w - m_barX - s.width()),
        limit(p.y() - off.y(), m_barY, h - m_barY - s.height()), s.width(), s.height());
}

// Only the pointer's vertical movement counts; the width follows through a. With a = 2, 200 x 100
// at (100, 100) whose top left is pulled down 20 becomes 160 x 80 at (140, 120).
QRect PreviewGeometry::resizeSticker(
    Corner corner, const QRect& pressed, double a, const QPoint& off, const QPoint& p) const
{
    if (corner == Move)
        return moveSticker(pressed, off, p);
    const double x0 = pressed.x(), y0 = pressed.y(), w0 = pressed.width(), h0 = pressed.height();
    // Before an output size is known the output minimum reads as reference units.
    const double minimum = m_scaleY > 0 ? kStickerMinimumOutput / m_scaleY : kStickerMinimumOutput;
    double d = (p.y() - off.y()) - y0;
    if (corner == TopLeft || corner == TopRight) {
        // The upper bound is applied last, so the top edge cannot pass above 0 even if the minimum
        // asks for more height.
        const double height = std::min(std::max(h0 - d, minimum), y0 + h0);
        d = h0 - height;
        if (corner == TopLeft)
            return QRect(toInt(x0 + a * d), toInt(y0 + d), toInt(w0 - a * d), toInt(h0 - d));
        return QRect(toInt(x0), toInt(y0 + d), toInt(w0 - a * d), toInt(h0 - d));
    }
    const double height = std::min(std::max(h0 + d, minimum), referenceHeight() - y0);
    d = height - h0;
    if (corner == BottomLeft)
        return QRect(toInt(x0 - a * d), toInt(y0), toInt(w0 + a * d), toInt(h0 + d));
    return QRect(toInt(x0), toInt(y0), toInt(w0 + a * d), toInt(h0 + d));
}

namespace {

// Grows or, for negative n, shrinks around the same centre: one step takes 180 x 135 to 192 x 143.
// Sides under 30 have a zero step and keep their length.
QRect grown(const QRect& r, int n)
{
    const int dx = r.width() / 15 / 2;
    const int dy = r.height() / 15 / 2;
    return QRect(r.x() - dx * n, r.y() - dy * n, r.width() + 2 * dx * n, r.height() + 2 * dy * n);
}

} // namespace

std::optional<QRect> PreviewGeometry::wheelInset(const QRect& inset, int n) const
{
    const QRect candidate = grown(inset, n);
    if (candidate.width() < kWheelMinimum || candidate.width() > referenceWidth())
        return std::nullopt;
    return candidate;
}

std::optional<QRect> PreviewGeometry::wheelSticker(const QRect& sticker, int n) const
{
    const QRect candidate = grown(sticker, n);
    // Each limit is tested only in the direction of the step, so an oversized sticker can still
    // shrink and an undersized one grow.
    if ((n < 0 && candidate.height() < kWheelMinimum) || (n > 0 && candidate.height() > kStickerWheelMaximum))
        return std::nullopt;
    return candidate;
}

QRect PreviewGeometry::newSticker(const QRect& output) const
{
    QRect r = output;
    if (!hasOutputSize())
        return r;
    r.setWidth(toInt(output.width() / m_scaleX));
    r.setHeight(toInt(output.height() / m_scaleY));
    if (m_fit == Letterbox)
        r.moveTop(m_barY);
    else if (m_fit == Pillarbox)
        r.moveLeft(m_barX);
    return r;
}

// Reads s as a position in output pixels with a size in reference units, and returns it wholly in
// each. Letterboxed with scales of 1.25 and m_barY 40, 200 x 100 at (50, 30) is stored at (40, 40)
// and signalled as 250 x 125 at (50, 0).
PreviewGeometry::Replaced PreviewGeometry::replaceAfterLayoutChange(const QRect& s) const
{
    const int scaledX = m_scaleX > 0 ? toInt(s.x() / m_scaleX) : 0;
    const int scaledY = m_scaleY > 0 ? toInt(s.y() / m_scaleY) : 0;
    QPoint stored;
    QPoint signalled;
    if (m_vertical) {
        stored = QPoint(0, scaledY);
        signalled = QPoint(0, s.y());
    } else if (m_fit == Pillarbox) {
        stored = QPoint(m_barX, scaledY);
        signalled = QPoint(0, s.y());
    } else if (m_fit == Letterbox) {
        stored = QPoint(scaledX, m_barY);
        signalled = QPoint(s.x(), 0);
    } else {
        stored = QPoint(scaledX, scaledY);
        signalled = s.topLeft();
    }
    return {QRect(stored, s.size()),
        QRect(signalled.x(), signalled.y(), toInt(s.width() * m_scaleX), toInt(s.height() * m_scaleY))};
}

// Sets the sticker against the bar's edge even if it lay further inside; a fitted picture leaves
// it unchanged.
QRect PreviewGeometry::keepOnPicture(const QRect& s) const
{
    QRect r = s;
    if (m_fit == Letterbox)
        r.moveTop(m_barY);
    else if (m_fit == Pillarbox)
        r.moveLeft(m_barX);
    return r;
}
