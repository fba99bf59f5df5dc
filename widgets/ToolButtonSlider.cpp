/*
 * Emits mouseEnter() after the base class has handled the pointer's entry, and only while the
 * button is enabled; painting is left to the base.
 */
#include "widgets/ToolButtonSlider.h"

ToolButtonSlider::ToolButtonSlider(QWidget* parent, const QString&)
    : OVButton(parent)
{
    setMouseTracking(true);
    setCheckable(false);
}

void ToolButtonSlider::enterEvent(QEnterEvent* event)
{
    OVButton::enterEvent(event);
    if (isEnabled())
        emit ToolButtonSlider::mouseEnter();
}

void ToolButtonSlider::paintEvent(QPaintEvent* event)
{
    OVButton::paintEvent(event);
}
