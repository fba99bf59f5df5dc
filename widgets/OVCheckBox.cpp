/*
 * Paints a check box from one picture strip instead of the style's own indicator. A paint asks
 * frameIndex for the cell that fits the current state and indicatorFrameRect for the place, then
 * adds the text and a focus frame. The strip is loaded from m_path at paint time, so setPicture
 * needs just the path and a repaint; with an empty or unreadable path the indicator is left out
 * and the text still appears.
 */
#include "widgets/OVCheckBox.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>

OVCheckBox::OVCheckBox(QWidget* parent)
    : QCheckBox(parent)
{
}

void OVCheckBox::setPicture(const QString& path)
{
    m_path = path;
    update();
}

int OVCheckBox::frameIndex() const
{
    QStyleOptionButton opt;
    initStyleOption(&opt);
    // A partially checked box carries State_NoChange rather than State_On, so it shows the
    // unchecked frames.
    const bool on = opt.state & QStyle::State_On;
    if (!(opt.state & QStyle::State_Enabled))
        return on ? 5 : 4;
    const bool over = opt.state & QStyle::State_MouseOver;
    if (on)
        return over ? 3 : 2;
    return over ? 1 : 0;
}

QRect OVCheckBox::indicatorFrameRect(int side) const
{
    QStyleOptionButton opt;
    initStyleOption(&opt);
    QRect indicator = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, this);
    // setLeft moves the left edge alone, so the rectangle narrows by 4 and its centre shifts by
    // about 2. Left 0 and width 13 become left 4 and width 9; a 16 pixel frame then starts at 4 +
    // 4 - 8 = 0.
    indicator.setLeft(indicator.left() + 4);
    return QRect(indicator.left() + indicator.width() / 2 - side / 2,
        indicator.top() + indicator.height() / 2 - side / 2, side, side);
}

void OVCheckBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    QPixmap strip;
    if (!m_path.isEmpty())
        strip.load(m_path);
    QRect indicator = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, this);
    indicator.setLeft(indicator.left() + 4);
    if (!strip.isNull()) {
        const int side = strip.height();
        // Frames are as wide as the strip is high: checked and hovered is frame 3, cut from x = 48
        // in a strip 16 high.
        p.drawPixmap(indicatorFrameRect(side).topLeft(), strip, QRect(frameIndex() * side, 0, side, side));
    }
    QRect contents = style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, this);
    contents.setLeft(contents.left() + 4);
    if (!opt.text.isEmpty())
        style()->drawItemText(&p, contents, Qt::AlignLeft | Qt::AlignVCenter, opt.palette, isEnabled(), opt.text);
    if (isEnabled() && hasFocus()) {
        const QSize t = opt.text.isEmpty() ? QSize(0, 0) : fontMetrics().boundingRect(opt.text).size();
        const int gap = contents.left() - indicator.left();
        const int w = t.width() + gap + 2;
        const int h = t.height();
        if (w != 0 || h != 0) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.backgroundColor = QColor(180, 180, 180);
            // The frame is one pixel lower than the taller of text and widget: text 15 in a widget
            // of 20 gives 19.
            const int fh = h > opt.rect.height() ? h - 1 : opt.rect.height() - 1;
            focus.rect = QRect(indicator.left(), opt.rect.top() + (opt.rect.height() - fh) / 2, w, fh);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
        }
    }
}
