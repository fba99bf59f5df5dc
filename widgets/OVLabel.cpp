/*
 * Turns a left press and a release inside the label into clicked, and keeps the glow's colour
 * across changes of effect.
 */
#include "widgets/OVLabel.h"

#include "widgets/GraphicsBackgroundBlurEffect.h"

#include <QMouseEvent>

OVLabel::OVLabel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

void OVLabel::setGlowEffect(GraphicsBackgroundBlurEffect* effect)
{
    // Replaced before setGraphicsEffect, which deletes the previous effect, so m_glow is not left
    // pointing at it.
    m_glow = effect;
    if (effect)
        effect->setColor(m_glowColor);
    setGraphicsEffect(effect);
}

void OVLabel::setGlowColor(const QColor& color)
{
    m_glowColor = color;
    if (m_glow)
        m_glow->setColor(color);
}

void OVLabel::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->buttons() & Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void OVLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // A release outside the label cancels the click.
    if (m_pressed && rect().contains(event->position().toPoint()))
        emit clicked();
    m_pressed = false;
}
