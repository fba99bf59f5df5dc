/*
 * After the base class has handled a resize, sets the content widget's fixed width, if there is
 * one, from the area's new width.
 */
#include "ui/effects/EffectScrollArea.h"

EffectScrollArea::EffectScrollArea(QWidget* parent) : QScrollArea(parent) { }

EffectScrollArea::~EffectScrollArea() = default;

void EffectScrollArea::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    if (QWidget* content = widget())
        content->setFixedWidth(width() - m_rightMargin);
}
