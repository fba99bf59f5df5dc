/*
 * Draws a radio button from a strip of six equally wide frames, using the style only for geometry,
 * state and the focus rectangle. paintEvent() asks frameLeft() where the frame for the current
 * state starts; if the picture cannot be loaded, the base class draws the button instead.
 */
#include "widgets/OVRadioButton.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>

OVRadioButton::OVRadioButton(QWidget* parent)
    : QRadioButton(parent)
{
    setMouseTracking(true);
}

// Maps the state to a frame start. For w = 120: normal 0, hover 20, checked 40, checked hover 60,
// disabled 80, disabled checked 100. Hover is ignored while disabled. Widths divisible by six keep
// these starts in line with the frame width used in paintEvent().
int OVRadioButton::frameLeft(int w) const
{
    QStyleOptionButton opt;
    initStyleOption(&opt);
    const bool enabled = opt.state & QStyle::State_Enabled;
    const bool on = opt.state & QStyle::State_On;
    const bool over = opt.state & QStyle::State_MouseOver;
    if (!enabled)
        return on ? 5 * w / 6 : 4 * w / 6;
    if (on)
        return over ? 3 * w / 6 : 2 * w / 6;
    return over ? w / 6 : 0;
}

void OVRadioButton::paintEvent(QPaintEvent* event)
{
    const QPixmap picture(m_path);
    if (picture.isNull()) {
        QRadioButton::paintEvent(event);
        return;
    }
    QPainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    const int fw = picture.width() / 6;
    const QRect indicator = style()->subElementRect(QStyle::SE_RadioButtonIndicator, &opt, this);
    // Centres the picture on the indicator, whatever their heights: top 4, height 13 and a
    // 16-pixel picture give 4 + 6 - 8 = 2.
    const int y = indicator.top() + indicator.height() / 2 - picture.height() / 2;
    p.drawPixmap(QPoint(indicator.left(), y), picture, QRect(frameLeft(picture.width()), 0, fw, picture.height()));
    if (!text().isEmpty()) {
        QRect contents = style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, this);
        contents.setLeft(contents.left() - 4);
        p.setPen(isEnabled() ? palette().color(QPalette::WindowText) : QColor(Qt::darkGray));
        p.setFont(font());
        p.drawText(contents, Qt::AlignLeft | Qt::AlignVCenter, text());
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = style()->subElementRect(QStyle::SE_RadioButtonFocusRect, &opt, this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}
