/*
 * Provides a slider that jumps to a clicked position, can show its value in a tip beside it, and
 * can paint itself from a strip picture. setSliderPicture() loads the strip and sizes the handle
 * through a style sheet; only kind 3 makes paintEvent() draw from the strip, and other kinds leave
 * the painting to the base class. The painting takes groove and handle rectangles from the style,
 * then cuts pieces along the slider's orientation. The mouse handlers share m_clickPending to tell
 * a click from a drag.
 */
#include "widgets/OVSlider.h"

#include "widgets/ChannelMicroValueTip.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionSlider>

OVSlider::OVSlider(QWidget* parent)
    : QSlider(parent)
{
    setUp();
}

OVSlider::OVSlider(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent)
{
    setUp();
}

void OVSlider::setUp()
{
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
}

OVSlider::~OVSlider()
{
    delete m_picture;
    // A tip with a parent is deleted by that parent; if that has already happened, the QPointer is
    // null.
    if (m_tip && !m_tip->parent())
        delete m_tip;
}

ChannelMicroValueTip* OVSlider::valueTip() const
{
    return m_tip;
}

void OVSlider::setSliderPicture(const QString& path, int kind)
{
    delete m_picture;
    m_picture = new QPixmap(path);
    m_kind = kind;
    // Tabs after every fragment are what the style-sheet parser skips.
    const QString tabs(14, QLatin1Char('\t'));
    const char* parts[] = {" QSlider::handle:horizontal {", "width: %1px;height:%2px;", "margin: 0px 0px 0px -3px;",
        "}", "QSlider::handle:vertical {", "width: %3px;height:%4px;", "margin: 0px 0px -4px 0px;", "}",
        "QSlider::groove:vertical {",
        "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #B1B1B1, stop:1 #c4c4c4);", "}",
        "QSlider::groove:horizontal {",
        "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #B1B1B1, stop:1 #c4c4c4);", "left:4px;", "}"};
    QString sheet;
    for (const char* part : parts)
        sheet += QLatin1String(part) + tabs;
    const int w = m_picture->width() / 12;
    const int h = m_picture->height() / 12;
    // Each arg() fills the lowest placeholder left, so w and h are passed twice: once for the
    // horizontal handle, once for the vertical one.
    setStyleSheet(sheet.arg(w).arg(h).arg(w).arg(h));
}

void OVSlider::setGrooveMode(bool twoPart)
{
    m_twoPart = twoPart;
    update();
}

void OVSlider::setMarkPercent(int percent)
{
    m_markPercent = percent;
    update();
}

void OVSlider::showValueTip()
{
    if (!m_tip) {
        // Created on the first call and reused afterwards; the connection keeps its text current
        // even while it is hidden.
        m_tip = new ChannelMicroValueTip(parentWidget(), value());
        connect(this, &QSlider::valueChanged, this, &OVSlider::saveValue);
    }
    const QRect g = geometry();
    // The slider's geometry is in its parent's coordinates, which are also the tip's when both
    // share that parent. The tip starts two pixels past the right edge; with top 10, height 30 and
    // a tip 20 high, y is 10 + 5 + 1 = 16.
    m_tip->move(g.right() + 1 + 2, g.top() + (g.height() - m_tip->height()) / 2 + 1);
    m_tip->show();
}

void OVSlider::saveValue(int value)
{
    if (m_tip)
        m_tip->setText(QString::number(value));
}

void OVSlider::mousePressEvent(QMouseEvent* event)
{
    QSlider::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        m_clickPending = true;
}

void OVSlider::mouseMoveEvent(QMouseEvent* event)
{
    // Any movement between press and release makes it a drag, so the release will not jump.
    m_clickPending = false;
    QSlider::mouseMoveEvent(event);
}

void OVSlider::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class goes first so that its own press handling is over before the value is set.
    QSlider::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && m_clickPending && width() > 0 && height() > 0) {
        const QPoint at = event->position().toPoint();
        // The 64-bit range keeps the multiplications below from overflowing. For 0 to 100 on a
        // 200-pixel slider, a click at x = 50 gives 25, while y = 50 on a vertical one gives (200
        // - 50) * 100 / 200 = 75.
        const qint64 range = qint64(maximum()) - minimum();
        // A vertical slider grows upwards: its position is read from the
        // bottom, not from the x of the click.
        if (orientation() == Qt::Horizontal)
            setValue(int(minimum() + at.x() * range / width()));
        else
            setValue(int(minimum() + (height() - at.y()) * range / height()));
    }
    if (event->button() == Qt::LeftButton)
        m_clickPending = false;
}

// The order sets the priority: disabled beats pressed, and pressed beats hover.
int OVSlider::handleFrame() const
{
    if (!isEnabled())
        return HandleDisabled;
    if (isSliderDown())
        return HandlePressed;
    if (underMouse())
        return HandleHover;
    return HandleNormal;
}

QRect OVSlider::grooveRect() const
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    return style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
}

QRect OVSlider::handleRect() const
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    return style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
}

// Cuts one twelfth of the strip, side by side for a horizontal slider and stacked for a vertical
// one. It needs a loaded picture, which paintEvent() checks before painting.
QPixmap OVSlider::piece(int index) const
{
    if (orientation() == Qt::Horizontal) {
        const int w = m_picture->width() / 12;
        return m_picture->copy(index * w, 0, w, m_picture->height());
    }
    const int h = m_picture->height() / 12;
    return m_picture->copy(0, index * h, m_picture->width(), h);
}

void OVSlider::paintEvent(QPaintEvent* event)
{
    if (m_kind != 3) {
        QSlider::paintEvent(event);
        return;
    }
    // Kind 3 without a usable picture paints nothing; there is no fallback to the style.
    if (!m_picture || m_picture->isNull())
        return;
    const QRect g = grooveRect();
    const QRect h = handleRect();
    QPainter p(this);
    if (orientation() == Qt::Horizontal)
        paintHorizontal(p, g, h);
    else
        paintVertical(p, g, h);
}

// Draws the groove in two parts that meet at the handle's centre, then the handle. With pieces 20
// wide, a groove from 0 of width 200 and the handle centre at 100, the left end covers 1 to 20,
// its filler 21 to 99, the right filler 100 to 178 and the right end 179 to 198. A disabled slider
// gets the plain groove whatever the mode.
void OVSlider::paintHorizontal(QPainter& p, const QRect& g, const QRect& h)
{
    const int W = m_picture->width();
    const int H = m_picture->height();
    const int pw = W / 12;
    const int y = g.top() + g.height() / 2 - H / 2;
    if (m_twoPart && isEnabled()) {
        const int e = g.left() + h.left() + h.width() / 2;
        const QPixmap left = piece(0);
        if (pw < h.left() + h.width() / 2) {
            p.drawPixmap(g.left() + 1, y, left);
            const int from = g.left() + 1 + pw;
            if (e > from)
                p.drawTiledPixmap(QRect(from, y, e - from, H), piece(1));
        } else if (e - (g.left() + 1) >= 0) {
            // The handle is too near the start for a whole end piece, so only the part up to its
            // centre is drawn.
            p.drawTiledPixmap(QRect(g.left() + 1, y, e - (g.left() + 1), H), left);
        }
        const int c = h.left() + h.width() / 2;
        const int n = g.width() - c;
        const QPixmap right = piece(3);
        if (pw < n) {
            const int span = n - pw - 1;
            if (span > 0)
                p.drawTiledPixmap(QRect(c, y, span, H), piece(2));
            p.drawPixmap(g.width() - 1 - pw, y, right);
        } else if (n == pw) {
            p.drawPixmap(g.width() - 1 - pw, y, right);
        } else if (n > 0) {
            // Less than one piece remains, so only its last n columns are drawn: with n = 12 and
            // pw = 20, columns 8 to 19.
            p.drawPixmap(QPoint(g.width() - 1 - n, y), right, QRect(pw - n, 0, n, H));
        }
    } else {
        // the plain groove: ends and middle in ninths of the strip
        const int nw = W / 9;
        const QPixmap leftEnd = m_picture->copy(W / 3, 0, nw, H);
        const QPixmap middle = m_picture->copy(4 * W / 9, 0, nw, H);
        const QPixmap rightEnd = m_picture->copy(5 * W / 9 + 3, 0, nw, H);
        p.drawPixmap(g.left() + 1, y, leftEnd);
        const int from = g.left() + 1 + nw;
        // Up to where the right end begins: drawn over each other, pieces
        // that are partly transparent show the overlap as a lighter patch.
        const int to = g.left() + g.width() - nw - 3;
        if (to > from)
            p.drawTiledPixmap(QRect(from, y, to - from, H), middle);
        p.drawPixmap(g.left() + g.width() - nw - 3, y, rightEnd);
    }
    p.drawPixmap(h.left(), h.top() + h.height() / 2 - H / 2, piece(handleFrame()));
}

// Same scheme from top to bottom, except that the enabled state alone chooses between the two-part
// and the plain groove.
void OVSlider::paintVertical(QPainter& p, const QRect& g, const QRect& h)
{
    const int W = m_picture->width();
    const int H = m_picture->height();
    const int ph = H / 12;
    if (isEnabled()) {
        const int x = g.left() + g.width() / 2 - W / 2;
        const int e = g.top() + h.top() + h.height() / 2 - 1;
        if (ph < h.top() + h.height() / 2) {
            p.drawPixmap(x, g.top(), piece(0));
            const int from = g.top() + ph;
            if (e > from)
                p.drawTiledPixmap(QRect(x, from, W, e - from), piece(1));
        } else if (h.height() / 2 < e - g.top()) {
            p.drawTiledPixmap(QRect(x, g.top(), W, e - g.top()), piece(0));
        }
        // The lower part is centred like the upper one, at the picture's own
        // width: tiled across a wider groove it repeats its edges as stray
        // lines, and a scaled end piece comes loose from it.
        const int v = h.top() + h.height() / 2;
        // n is the groove length left below the handle's centre. With a groove of 200 from 0, the
        // centre at 100 and pieces of 20, the filler covers 100 to 179 and the end piece 180 to
        // 199.
        const int n = g.bottom() + 1 - g.top() - v;
        if (n > ph) {
            p.drawTiledPixmap(QRect(x, v, W, n - ph), piece(2));
            p.drawPixmap(x, v + n - ph, piece(3));
        } else if (n > h.height() / 2) {
            p.drawTiledPixmap(QRect(x, v, W, n), piece(3));
        }
    } else {
        const int nh = H / 9;
        const QPixmap top = m_picture->copy(0, H / 3, W, nh);
        const QPixmap middle = m_picture->copy(0, 4 * H / 9, W, nh);
        const QPixmap bottom = m_picture->copy(0, 5 * H / 9, W, nh);
        p.drawPixmap(g.left(), g.top(), top);
        // The bottom end is placed first so that the middle can stop exactly where it begins.
        const int bottomTop = g.top() + g.height() - 2 - nh;
        p.drawPixmap(g.left(), bottomTop, bottom);
        const int from = g.top() + nh;
        if (bottomTop > from)
            p.drawTiledPixmap(QRect(g.left(), from, W, bottomTop - from), middle);
    }
    p.drawPixmap(h.left(), h.top(), piece(handleFrame()));
}
