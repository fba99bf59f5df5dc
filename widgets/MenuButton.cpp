/*
 * A tab caption whose colour follows hover and selection, written into the palette by
 * applyTextColor. Entering shows the selected colour, and leaving restores the normal one unless
 * the tab is selected.
 */
#include "widgets/MenuButton.h"

#include <QLabel>

MenuButton::MenuButton(QWidget* parent)
    : OVButton(parent)
{
    setButtonType(3);
    setLinkHoverLook(false); // tabs keep the arrow and no underline
    m_badge = new QLabel(this);
    m_badge->setPixmap(QPixmap(QStringLiteral(":/Resources/Delegate/red_point.png")));
    m_badge->adjustSize();
    m_badge->hide();
}

void MenuButton::applyTextColor(const QColor& color)
{
    QPalette pal;
    pal.setBrush(QPalette::All, QPalette::ButtonText, QBrush(color));
    setPalette(pal);
    update();
}

void MenuButton::setTextColors(const QColor& normal, const QColor& selected)
{
    m_normal = normal;
    m_selectedColor = selected;
    applyTextColor(m_selected ? m_selectedColor : m_normal);
}

// Records the flag without recolouring; the caption changes at the next setTextColors,
// applyTextColor or hover.
void MenuButton::setSelected(bool selected)
{
    m_selected = selected;
}

void MenuButton::showRedPoint(bool show)
{
    // isHidden() tells whether the badge itself was hidden, even while the tab is not on screen.
    // The position is computed from the current width at this moment.
    if (show && m_badge->isHidden()) {
        m_badge->move(width() - m_badge->width() - 1, 0);
        m_badge->show();
    } else if (!show && !m_badge->isHidden()) {
        m_badge->hide();
    }
}

void MenuButton::enterEvent(QEnterEvent* event)
{
    OVButton::enterEvent(event);
    applyTextColor(m_selectedColor);
}

void MenuButton::leaveEvent(QEvent* event)
{
    OVButton::leaveEvent(event);
    if (!m_selected)
        applyTextColor(m_normal);
}
