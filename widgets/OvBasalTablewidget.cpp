/*
 * Maps the mouse onto fixed pixel areas measured from the top-left corner of the cell under it,
 * with m_kind choosing which areas exist. A press notes the area it hit, and a left release in the
 * same sort of area emits the matching signal with the item under the release. Moves store hover
 * marks in the item's data roles and switch the cursor. The rectangle helpers are shared by all
 * three handlers, so changing one affects pressing, releasing and hovering together.
 */
#include "widgets/OvBasalTablewidget.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

namespace {

// Inclusive pixel ranges x0..x1, y0..y1 relative to a cell's corner.
QRect span(const QPoint& c, int x0, int x1, int y0, int y1)
{
    // Both ends belong to the rectangle: 0 to 17 on a cell at x = 100 covers 100 to 117, which is
    // 18 pixels.
    return QRect(QPoint(c.x() + x0, c.y() + y0), QPoint(c.x() + x1, c.y() + y1));
}

} // namespace

OvBasalTablewidget::OvBasalTablewidget(QWidget* parent)
    : QTableWidget(parent)
{
    // Hover makes the viewport repaint as the mouse enters or leaves, and tracking delivers moves
    // with no button held, which the hover marks depend on.
    viewport()->setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setStyleSheet(QStringLiteral("QTableWidget{ background-color: rgba(255, 255, 255,0);}"));
}

QRect OvBasalTablewidget::buttonClickRect(const QPoint& c) const
{
    if (m_kind == 0)
        return span(c, 80, 119, 20, 59);
    if (m_kind == 1 || m_kind == 2)
        return span(c, 40, 57, 49, 66);
    // An empty rectangle contains no point, so kinds without this button fail the hit test with no
    // extra check.
    return QRect();
}

QRect OvBasalTablewidget::buttonHoverRect(const QPoint& c) const
{
    // The hover area sits one pixel right of and below the click area; the two share offsets 41 to
    // 57 across and 50 to 66 down.
    if (m_kind == 1 || m_kind == 2)
        return span(c, 41, 58, 50, 67);
    return buttonClickRect(c);
}

QRect OvBasalTablewidget::deleteRect(const QPoint& c) const
{
    return (m_kind == 3 || m_kind == 4) ? span(c, 0, 17, 0, 17) : QRect();
}

QRect OvBasalTablewidget::downloadRect(const QPoint& c) const
{
    // These 24 x 24 pixels lie in the exact middle of the 80 x 60 area that cellAreaRect() gives
    // for this kind.
    return m_kind == 3 ? span(c, 37, 60, 27, 50) : QRect();
}

QRect OvBasalTablewidget::cellAreaRect(const QPoint& c) const
{
    if (m_kind == 3)
        return span(c, 9, 88, 9, 68);
    if (m_kind == 4)
        return span(c, 9, 68, 9, 88);
    return QRect();
}

QTableWidgetItem* OvBasalTablewidget::keyedItemAt(const QPoint& at, QPoint* cell) const
{
    QTableWidgetItem* it = itemAt(at);
    // Items with an empty key take no part in presses and releases. The cell corner is written
    // just when an item is returned, so callers must test the result first.
    if (!it || it->data(KeyRole).toString().isEmpty())
        return nullptr;
    *cell = visualItemRect(it).topLeft();
    return it;
}

void OvBasalTablewidget::mousePressEvent(QMouseEvent* event)
{
    QTableWidget::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    QPoint c;
    QTableWidgetItem* it = keyedItemAt(at, &c);
    if (!it)
        return;
    if (m_kind >= 0 && m_kind <= 2) {
        m_pressedButton = buttonClickRect(c).contains(at);
    } else if (m_kind == 3 || m_kind == 4) {
        // The order matters because the areas overlap: offset (12, 12) is in both the delete and
        // the cell area, and delete wins. If delete is inert for the item, the same press counts
        // as one on the cell and the release emits clickedItem().
        if (deleteRect(c).contains(at) && !it->data(DeleteInertRole).toBool())
            m_pressedButton = true;
        else if (downloadRect(c).contains(at) && !it->data(DownloadInertRole).toBool())
            m_pressedDownload = true;
        else if (cellAreaRect(c).contains(at))
            m_pressedCell = true;
    }
}

void OvBasalTablewidget::mouseReleaseEvent(QMouseEvent* event)
{
    QTableWidget::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    QPoint c;
    QTableWidgetItem* it = keyedItemAt(at, &c);
    if (!it)
        return;
    if (event->button() == Qt::LeftButton) {
        const bool onButton = buttonClickRect(c).contains(at) && m_pressedButton;
        switch (m_kind) {
        case 0:
            if (onButton)
                emit clickdeVideoItem(it);
            break;
        case 1:
            if (onButton)
                emit deleteItem(it);
            break;
        case 2:
            // An item already in the list gives no signal, in step with mouseMoveEvent(), which
            // shows no hover for it.
            if (onButton && !it->data(InPlayingListRole).toBool())
                emit addPlayingList(it);
            break;
        case 3:
        case 4:
            if (deleteRect(c).contains(at) && m_pressedButton)
                emit deleteItem(it);
            else if (downloadRect(c).contains(at) && m_pressedDownload)
                emit downloadItem(it);
            else if (cellAreaRect(c).contains(at) && m_pressedCell)
                emit clickedItem(it);
            break;
        default:
            break;
        }
    }
    // For kinds 3 and 4 a press just sets these flags, so they are cleared here to keep one click
    // from counting towards the next.
    m_pressedButton = false;
    m_pressedCell = false;
    m_pressedDownload = false;
}

void OvBasalTablewidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableWidget::mouseDoubleClickEvent(event);
    QTableWidgetItem* it = itemAt(event->position().toPoint());
    // Kind 1 has no cell area to click, so opening its item takes a double click anywhere on it.
    if (it && m_kind == 1)
        emit clickedItem(it);
}

void OvBasalTablewidget::contextMenuEvent(QContextMenuEvent* event)
{
    QTableWidget::contextMenuEvent(event);
    if (QTableWidgetItem* it = itemAt(event->pos()))
        emit mouseRClicked(it);
}

void OvBasalTablewidget::mouseMoveEvent(QMouseEvent* event)
{
    QTableWidget::mouseMoveEvent(event);
    // Start from the plain arrow each time; the branches below bring back the hand while the
    // pointer is over an active spot.
    setCursor(Qt::ArrowCursor);
    const QPoint at = event->position().toPoint();
    QTableWidgetItem* it = itemAt(at);
    if (!it)
        return;
    const QPoint c = visualItemRect(it).topLeft();
    switch (m_kind) {
    case 0: {
        const bool in = buttonClickRect(c).contains(at);
        // Changing the item's data makes the view repaint that cell, so the delegate can pick up
        // the mark without a separate update.
        it->setData(MainHoverRole, in);
        if (in)
            setCursor(Qt::PointingHandCursor);
        break;
    }
    case 1:
    case 2:
        if (!buttonHoverRect(c).contains(at)) {
            it->setData(ButtonHoverRole, false);
        } else {
            const bool hover = m_kind == 1 || !it->data(InPlayingListRole).toBool();
            it->setData(ButtonHoverRole, hover);
            if (hover)
                setCursor(Qt::PointingHandCursor);
        }
        break;
    case 3:
    case 4:
        if (deleteRect(c).contains(at) && !it->data(DeleteInertRole).toBool()) {
            it->setData(DeleteHoverRole, true);
            setCursor(Qt::PointingHandCursor);
        } else if (m_kind == 3 && downloadRect(c).contains(at) && !it->data(DownloadInertRole).toBool()) {
            it->setData(DownloadHoverRole, true);
            setCursor(Qt::PointingHandCursor);
        } else {
            it->setData(DeleteHoverRole, false);
            it->setData(DownloadHoverRole, false);
        }
        break;
    default:
        break;
    }
}
