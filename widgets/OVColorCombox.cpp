/*
 * Lays a filled rectangle in the chosen colour over the painted combo box, leaving the arrow free.
 */
#include "widgets/OVColorCombox.h"

#include <QPainter>
#include <QStyleOptionComboBox>

OVColorCombox::OVColorCombox(QWidget* parent)
    : OVComboBox(parent)
{
}

void OVColorCombox::setColor(const QColor& color)
{
    // An invalid colour changes nothing and emits nothing; setting the same colour again does
    // emit.
    if (!color.isValid())
        return;
    m_color = color;
    update();
    emit colorChange(color);
}

void OVColorCombox::paintEvent(QPaintEvent* event)
{
    OVComboBox::paintEvent(event);
    QPainter p(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    const QRect arrow = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, this);
    QRect swatch = rect().adjusted(3, 3, 0, -3);
    // Must follow the base painting, whose text it covers. At width 100 with an arrow 20 wide the
    // swatch ends at 99 - 20 - 2 = 77.
    swatch.setRight(rect().right() - arrow.width() - 2);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    p.drawRect(swatch);
}
