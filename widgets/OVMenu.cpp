#include "widgets/OVMenu.h"

#include "widgets/OvMenuStyle.h"

OVMenu::OVMenu(QWidget* parent, int itemWidth)
    : QMenu(parent)
{
    setUp(itemWidth);
}

OVMenu::OVMenu(const QString& title, QWidget* parent, int itemWidth)
    : QMenu(title, parent)
{
    setUp(itemWidth);
}

OVMenu::~OVMenu()
{
    setStyle(nullptr);
    delete m_style;
}

void OVMenu::setUp(int itemWidth)
{
    m_style = new OvMenuStyle(itemWidth);
    setStyle(m_style);
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setContentsMargins(3, 7, 3, 8);
}

bool OVMenu::event(QEvent* event)
{
    // The panel picture draws its own soft edge; X11 popups carry no
    // window-class shadow that would need removing.
    return QMenu::event(event);
}
