/*
 * A table whose cells hold generalSound widgets and which handles clicks, download buttons, hover
 * and drags itself. A press records the cell and tells m_gesture what was hit; later moves may
 * start a drag from that cell, and the release becomes a download or a click signal. A drop takes
 * nothing from the mime data: it reads the pressed cell of the source table, so that record has to
 * last until the drop is done. Inside one table a drop swaps two sounds; from another table it
 * copies one into a slot.
 */
#include "ui/livesound/OvSpecialTablewidget.h"

#include "ui/livesound/generalSound.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

OvSpecialTablewidget::OvSpecialTablewidget(QWidget* parent)
    : QTableWidget(parent)
    , m_gesture(QApplication::startDragDistance())
{
    // Switches off the view's own item dragging; startDrag() runs the drags of this table instead.
    setDragDropMode(QAbstractItemView::NoDragDrop);
    viewport()->setAttribute(Qt::WA_Hover);
    // Without tracking, moves arrive only while a button is held, and the hover look could not
    // follow the pointer.
    setMouseTracking(true);
}

// Null for a cell without a widget or with one of another class, so callers test the result.
generalSound* OvSpecialTablewidget::soundAt(int row, int column) const
{
    return qobject_cast<generalSound*>(cellWidget(row, column));
}

// Takes the fixed size of a sound rather than that of the cell, so any part of a cell beyond it
// does not count as a hit.
QRect OvSpecialTablewidget::itemArea(const QTableWidgetItem* item) const
{
    const QRect cell = visualItemRect(item);
    return QRect(cell.topLeft(), QSize(generalSound::kWidth, generalSound::kHeight));
}

// For an area starting at (100, 50) the button starts at (126, 56) and covers x 126 to 143 and y
// 56 to 73.
QRect OvSpecialTablewidget::downloadButton(const QRect& area)
{
    return QRect(area.topLeft() + QPoint(26, 6), QSize(18, 18));
}

void OvSpecialTablewidget::mousePressEvent(QMouseEvent* event)
{
    QTableWidget::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    // The old cell is cleared and the gesture set to Nothing before any test, so a press beside
    // the sounds leaves nothing to click or drag.
    m_pressedRow = -1;
    m_pressedColumn = -1;
    m_gesture.press(at.x(), at.y(), ClickGesture::Press::Nothing);
    QTableWidgetItem* item = itemAt(at);
    generalSound* sound = item ? soundAt(item->row(), item->column()) : nullptr;
    if (!sound)
        return;
    const QRect area = itemArea(item);
    if (downloadButton(area).contains(at) && sound->downloadState() != 0) {
        m_gesture.press(at.x(), at.y(), ClickGesture::Press::DownloadButton);
        return;
    }
    // Only a sound in download state 0 can be clicked or dragged; in the other states just the
    // button reacts.
    if (area.contains(at) && sound->downloadState() == 0) {
        m_gesture.press(at.x(), at.y(), ClickGesture::Press::Item);
        m_pressedRow = item->row();
        m_pressedColumn = item->column();
        m_pressedButton = event->button();
    }
}

void OvSpecialTablewidget::mouseReleaseEvent(QMouseEvent* event)
{
    QTableWidget::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    // The gesture is told of the release before the early return, so it also ends when the pointer
    // is over no sound.
    const ClickGesture::Release outcome = m_gesture.release(at.x(), at.y());
    QTableWidgetItem* item = itemAt(at);
    generalSound* sound = item ? soundAt(item->row(), item->column()) : nullptr;
    if (!item || !sound)
        return;
    const QRect area = itemArea(item);
    // The release has to land where the press began to count: on a download button, or for a click
    // on the very cell that was pressed.
    if (outcome == ClickGesture::Release::Download && downloadButton(area).contains(at))
        sound->startDownload();
    else if (outcome == ClickGesture::Release::Click && area.contains(at) && item->row() == m_pressedRow
        && item->column() == m_pressedColumn)
        emit ePressMusicItem(item);
    m_pressedRow = -1;
    m_pressedColumn = -1;
    m_pressedButton = 0;
}

void OvSpecialTablewidget::mouseMoveEvent(QMouseEvent* event)
{
    QTableWidget::mouseMoveEvent(event);
    const QPoint at = event->position().toPoint();
    const bool dragStarts = m_gesture.move(at.x(), at.y(), event->buttons() & Qt::LeftButton);
    if (QTableWidgetItem* item = itemAt(at)) {
        const QRect area = itemArea(item);
        if (area.contains(at)) {
            viewport()->setCursor(Qt::PointingHandCursor);
            // The sound hovered before goes back to 1 first, so one sound at most carries the
            // hover look. 2 means the pointer is on the download button, 0 elsewhere on the sound.
            // Resetting the same sound does not flicker, since update() only schedules the
            // painting.
            if (m_hovered) {
                m_hovered->hover = 1;
                m_hovered->update();
            }
            generalSound* sound = soundAt(item->row(), item->column());
            if (sound && sound->downloadState() != 0) {
                sound->hover = downloadButton(area).contains(at) ? 2 : 0;
                sound->update();
                m_hovered = sound;
            } else {
                m_hovered = nullptr;
            }
        } else {
            viewport()->setCursor(Qt::ArrowCursor);
        }
    }
    // The row is -1 when the press hit a download button or no sound, so such a press never starts
    // a drag.
    if (dragStarts && m_pressedRow >= 0 && cellWidget(m_pressedRow, m_pressedColumn))
        startDrag(at);
}

void OvSpecialTablewidget::startDrag(const QPoint& at)
{
    generalSound* source = soundAt(m_pressedRow, m_pressedColumn);
    if (!source)
        return;
    QPixmap picture(generalSound::kWidth, generalSound::kHeight);
    // A new QPixmap holds undefined pixels, so what the widget does not paint has to be cleared
    // first.
    picture.fill(Qt::transparent);
    source->render(&picture, QPoint(0, 0), QRegion(0, 0, generalSound::kWidth, generalSound::kHeight),
        QWidget::DrawWindowBackground | QWidget::DrawChildren);
    auto* drag = new QDrag(this);
    // QDrag does not start without mime data; an empty object is enough because dropEvent() asks
    // the source table.
    drag->setMimeData(new QMimeData);
    drag->setPixmap(picture);
    // rowAt() and columnAt() give -1 outside the cells, which would push the hot spot off by a
    // whole cell.
    const int row = std::max(0, rowAt(at.y()));
    const int column = std::max(0, columnAt(at.x()));
    // The pointer's offset inside its cell: in column 2, x = 2 * kColumnWidth + 15 gives 15.
    drag->setHotSpot(QPoint(at.x() - column * kColumnWidth, at.y() - row * kRowHeight));
    // Blocks until the drag ends, so dropEvent() runs inside this call while the pressed cell is
    // still recorded.
    drag->exec(Qt::MoveAction);
}

void OvSpecialTablewidget::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    viewport()->setCursor(Qt::ArrowCursor);
    // No more moves come once the pointer has left, so the last hover look is undone here.
    if (m_hovered) {
        m_hovered->hover = 1;
        m_hovered->update();
        m_hovered = nullptr;
    }
}

// A table of kind 0 takes sounds from any other such table, the rest only from themselves. A
// source that is no such table, or null for a drag from another application, is refused.
bool OvSpecialTablewidget::acceptsDragFrom(QObject* source) const
{
    auto* table = qobject_cast<OvSpecialTablewidget*>(source);
    return table && (table == this || m_kind == 0);
}

void OvSpecialTablewidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (acceptsDragFrom(event->source())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void OvSpecialTablewidget::dragMoveEvent(QDragMoveEvent* event)
{
    const QPoint at = event->position().toPoint();
    const int row = rowAt(at.y());
    const int column = columnAt(at.x());
    // Enter judges only the source; here the cell counts too, and one without a widget refuses the
    // drop.
    if (acceptsDragFrom(event->source()) && row >= 0 && column >= 0 && cellWidget(row, column)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void OvSpecialTablewidget::dropEvent(QDropEvent* event)
{
    QTableWidget::dropEvent(event);
    auto* sourceTable = qobject_cast<OvSpecialTablewidget*>(event->source());
    const QPoint at = event->position().toPoint();
    const int row = rowAt(at.y());
    const int column = columnAt(at.x());
    if (!sourceTable || row < 0 || column < 0)
        return;
    generalSound* target = soundAt(row, column);
    if (!target)
        return;
    SoundItemInfo ti;
    target->getSoundInfo(ti);

    if (sourceTable != this) {
        generalSound* source = sourceTable->soundAt(sourceTable->m_pressedRow, sourceTable->m_pressedColumn);
        if (!source)
            return;
        // A key of 0 or more means the sound already sits in a quick slot, so it is reported
        // instead of being placed twice.
        if (source->key() >= 0) {
            emit eExistInQuick(source->soundName(), source->key());
            return;
        }
        SoundItemInfo si;
        source->getSoundInfo(si);
        const bool replaced = !ti.name.isEmpty();
        // The slot keeps its own key and the source gets the same one. With slot key 3 and source
        // key -1 both end with 3, and dragging that source again ends in the check above.
        target->setSoundInfo(ti.key, si.name, si.seconds, si.path, 0);
        target->update();
        source->setSoundInfo(ti.key, si.name, si.seconds, si.path, 0);
        source->setKeyEnabled(target->keysEnabled());
        source->update();
        emit eSetQuickKey(replaced, static_cast<MusicType>(sourceTable->kind()), sourceTable->m_pressedRow,
            sourceTable->m_pressedColumn, target);
        return;
    }

    generalSound* source = soundAt(m_pressedRow, m_pressedColumn);
    if (!source || source == target || ti.downloadState == 2)
        return;
    SoundItemInfo si;
    source->getSoundInfo(si);
    // In kind 0 the keys belong to the places: a sound moved from key 1 to key 4 takes 4, and the
    // other gets 1. In other kinds each sound takes its key along.
    const bool slotsKeepKeys = m_kind == 0;
    const bool sourceKeys = source->keysEnabled();
    target->setSoundInfo(slotsKeepKeys ? ti.key : si.key, si.name, si.seconds, si.path, si.downloadState);
    target->setKeyEnabled(sourceKeys);
    source->setSoundInfo(slotsKeepKeys ? si.key : ti.key, ti.name, ti.seconds, ti.path, ti.downloadState);
    source->setKeyEnabled(target->keysEnabled());
    generalSound* moved = nullptr;
    // A tick other than 0 marks a running sound. Its position is read before the stop, so playback
    // shown at tick 12 goes on at 12 in the cell the sound moved to.
    if (source->tick() != 0) {
        const int tick = source->tick();
        source->setPlaying(false, 0);
        target->setPlaying(true, tick);
        moved = target;
    } else if (target->tick() != 0) {
        const int tick = target->tick();
        target->setPlaying(false, 0);
        source->setPlaying(true, tick);
        moved = source;
    }
    source->update();
    target->update();
    // The table items stay in their cells, only the sounds changed places; `moved` is null when
    // neither was playing.
    emit eVoiceItemChange(item(m_pressedRow, m_pressedColumn), item(row, column), moved);
}
