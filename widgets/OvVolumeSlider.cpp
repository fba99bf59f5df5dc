/*
 * Paints a slider from two multi-frame pictures and makes a left press jump to the pointer. The
 * style sheet built at construction gives the handle and groove sizes, the style turns these into
 * rectangles, and painting and the level strip both work from those rectangles. Value changes and
 * dragging stay with QSlider.
 */
#include "widgets/OvVolumeSlider.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionSlider>

namespace {

QString styleSheetFor(const QPixmap& handle, const QPixmap& groove)
{
    // Tabs after every fragment are what the style-sheet parser skips.
    const QString tabs(9, QLatin1Char('\t'));
    const char* parts[] = {" QSlider::handle:horizontal {", "width: %1px;height:%2px;", "margin: 0px 0px 0px 0px;", "}",
        "QSlider::handle:vertical {", "width: %3px;height:%4px;", "margin: 0px 0px 0px 0px;", "}",
        "QSlider::groove:vertical {",
        "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #B1B1B1, stop:1 #c4c4c4);", "}",
        "QSlider::groove:horizontal {",
        "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #B1B1B1, stop:1 #c4c4c4);", "}"};
    QString sheet;
    for (const char* part : parts)
        sheet += QLatin1String(part) + tabs;
    // Each arg() call fills the lowest placeholder left, so the order here must follow %1 to %4. A
    // handle picture of 40 by 20 gives "width: 20px;height:20px;", half the width because it holds
    // two frames.
    return sheet.arg(handle.width() / 2).arg(handle.height()).arg(groove.width() / 2).arg(groove.height());
}

} // namespace

OvVolumeSlider::OvVolumeSlider(QWidget* parent)
    : QSlider(parent)
    , m_groove(new QPixmap(QString()))
    , m_handle(new QPixmap(QString()))
{
    setMouseTracking(true);
    setStyleSheet(styleSheetFor(*m_handle, *m_groove));
}

// The slider frees whatever the two public pointers hold at the end, so a picture assigned from
// outside must come from new and belong to this slider alone.
OvVolumeSlider::~OvVolumeSlider()
{
    delete m_groove;
    delete m_handle;
}

QRect OvVolumeSlider::handleRect() const
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    return style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
}

QRect OvVolumeSlider::grooveRect() const
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    return style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
}

QRect OvVolumeSlider::levelRect() const
{
    if (!isEnabled())
        return QRect();
    // With the handle's left edge at 80 and a level of 50, the strip is 40 pixels wide.
    return QRect(0, 0, m_level * handleRect().left() / 100, m_groove->height());
}

void OvVolumeSlider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect groove = grooveRect();
    const QRect handle = handleRect();
    const int third = m_groove->width() / 3;
    const int half = m_handle->width() / 2;
    const QRect empty(0, 0, third, m_groove->height());
    p.drawPixmap(groove, *m_groove, empty);
    if (isEnabled()) {
        const QRect level = levelRect();
        // Source and target have the same size, so the filled track is uncovered from its left end
        // rather than squeezed to the level's width.
        if (level.width() > 0)
            p.drawPixmap(level, *m_groove, QRect(third, 0, level.width(), m_groove->height()));
    } else {
        // The disabled track goes over the empty one already drawn.
        p.drawPixmap(groove, *m_groove, QRect(2 * third, 0, third, m_groove->height()));
    }
    const QRect frame(handleFrame() * half, 0, half, m_handle->height());
    p.drawPixmap(handle.topLeft(), *m_handle, frame);
}

void OvVolumeSlider::mousePressEvent(QMouseEvent* event)
{
    // The size test also keeps the divisions below from dividing by zero.
    if (event->button() != Qt::LeftButton || width() <= 0 || height() <= 0) {
        QSlider::mousePressEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    // The product is taken in 64 bits so that a large maximum cannot overflow. With a maximum of
    // 100, x = 50 in a width of 200 gives 25; vertically the count runs from the bottom, so y = 50
    // in a height of 200 gives 75.
    const int jumped = orientation() == Qt::Horizontal ? int(qint64(at.x()) * maximum() / width())
                                                       : int(qint64(maximum()) * (height() - at.y()) / height());
    // Set before the base class sees the press, so that its hit test runs against the handle's new
    // place.
    setValue(jumped);
    QSlider::mousePressEvent(event);
    // A press beside the handle would page-step away from where the handle
    // just jumped to; a press on it starts a drag as usual.
    if (!isSliderDown()) {
        // Stops the auto-repeat the base class may have started; the second setValue() then undoes
        // the page step already made.
        setRepeatAction(QAbstractSlider::SliderNoAction);
        setValue(jumped);
    }
}
