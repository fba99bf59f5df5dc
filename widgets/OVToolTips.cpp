#include "widgets/OVToolTips.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>

OVToolTips::OVToolTips(QWidget* parent)
    : QWidget(parent)
{
    // A tip is no window of the window manager's: as one of its tool
    // windows it would be minimised and restored with the window it belongs
    // to, and a tip shown while that window comes back from the task bar
    // (the pointer resting on the minimise button) sent it back there.
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Window, QBrush(Qt::white));
    setPalette(pal);
    setMouseTracking(true);
}

void OVToolTips::setTipText(const QString& text)
{
    m_lines.clear();
    m_text = text;
    if (!text.isEmpty()) {
        m_lines.append(qMakePair(m_textColor, text));
        relayout();
    }
    update();
}

void OVToolTips::setArrowSide(int side)
{
    m_arrowSide = side;
    relayout();
}

void OVToolTips::relayout()
{
    const QRect r = fontMetrics().boundingRect(m_text);
    // QRect's right/bottom are inclusive: right - left is the extent minus one
    m_tipWidth = r.right() - r.left() + 13;
    m_tipHeight = r.bottom() - r.top() + 7;
    resize(m_tipWidth, m_tipHeight);
    setFixedHeight(m_tipHeight);
}

void OVToolTips::hideTimeOut()
{
    if (!m_mouseInside)
        emit closeWidget();
}

void OVToolTips::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_mouseInside = true;
}

void OVToolTips::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_mouseInside = false;
}

void OVToolTips::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    QRect r = rect();
    r.setBottom(r.top() + m_tipHeight);
    QPainterPath path;
    path.addRoundedRect(r, m_radius, m_radius, Qt::AbsoluteSize);
    setMask(QRegion(path.toFillPolygon().toPolygon(), Qt::OddEvenFill));
}

void OVToolTips::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRect box = rect();
    box.setBottom(box.top() + m_tipHeight - 1);
    if (m_border)
        p.setPen(QPen(QColor(113, 139, 165), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    else
        p.setPen(Qt::NoPen);
    p.setBrush(m_background);
    p.drawRoundedRect(box, m_radius, m_radius, Qt::AbsoluteSize);
    if (m_text.isEmpty())
        return;
    QRect textRect = rect();
    textRect.setLeft(textRect.left() + 5);
    for (const auto& line : std::as_const(m_lines)) {
        p.setPen(line.first);
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, line.second);
    }
}

void OVToolTips::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    repaint();
    if (m_autoHide && m_timeout > 0) {
        if (!m_timer) {
            m_timer = new QTimer(this);
            connect(m_timer, &QTimer::timeout, this, &OVToolTips::hideTimeOut);
        }
        raise();
        m_timer->start(m_timeout);
    }
}
