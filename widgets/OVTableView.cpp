/*
 * Sets up a single-selection row table with its own model, header, delegate and scroll bar, and
 * turns mouse input into signals. Left presses and context-menu requests record the cell in
 * m_lastIndex and, if it is valid, its row in m_currentRow, which cellText() reads later. Mouse
 * movement is passed to the delegate as a hover position, followed by a repaint.
 */
#include "widgets/OVTableView.h"

#include "widgets/OVHeaderView.h"
#include "widgets/OVListViewDelegate.h"
#include "widgets/OvCameraScrollbar.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QMouseEvent>
#include <QStandardItemModel>

OVTableView::OVTableView(QWidget* parent)
    : QTableView(parent)
{
    setModel(new QStandardItemModel(this));
    viewport()->setAttribute(Qt::WA_Hover);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    resizeColumnsToContents();
    resizeRowsToContents();
    setShowGrid(false);

    auto* header = new OVHeaderView(Qt::Horizontal, this);
    setHorizontalHeader(header);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setCornerButtonEnabled(false);

    setMouseTracking(true);
    setStyleSheet(QStringLiteral("QTableView{border: 1px solid rgb(141, 168, 178);}"));

    m_delegate = new OVListViewDelegate(this);
    setItemDelegate(m_delegate);
    setVerticalScrollBar(new OvCameraScrollbar(this));
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    QPalette pal = palette();
    pal.setColor(QPalette::All, QPalette::HighlightedText, Qt::black);
    setPalette(pal);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

OVTableView::~OVTableView()
{
    // The view owns the delegate, which has no parent of its own.
    setItemDelegate(nullptr);
    delete m_delegate;
}

void OVTableView::setHeaderVisible(bool visible)
{
    horizontalHeader()->setVisible(visible);
}

void OVTableView::setHeaderText(int section, const QString& text)
{
    if (model())
        model()->setHeaderData(section, Qt::Horizontal, text, Qt::DisplayRole);
    update();
}

// Takes ownership of the items: a standard item model adopts them, and with another kind of model
// they are deleted here.
void OVTableView::appendRow(const QList<QStandardItem*>& items)
{
    if (auto* m = qobject_cast<QStandardItemModel*>(model()))
        m->appendRow(items);
    else
        qDeleteAll(items);
}

QString OVTableView::cellText(int column) const
{
    // m_columnLimit is the last column allowed, not a count.
    if (m_currentRow < 0 || column < 0 || column > m_columnLimit || !model())
        return QString();
    return model()->index(m_currentRow, column).data(Qt::DisplayRole).toString();
}

bool OVTableView::isValidCell(const QModelIndex& index) const
{
    return index.row() >= 0 && index.column() >= 0 && index.model();
}

void OVTableView::mousePressEvent(QMouseEvent* event)
{
    QTableView::mousePressEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    // Applies to every button; a press on empty space gives an invalid index and so clears the
    // current cell.
    setCurrentIndex(index);
    if (event->button() != Qt::LeftButton)
        return;
    // Stored even when invalid, whereas m_currentRow keeps the last valid row, so cellText() still
    // answers after a press on empty space.
    m_lastIndex = index;
    if (isValidCell(index)) {
        // Set before the signal goes out so that connected slots can already call cellText() for
        // this row.
        m_currentRow = index.row();
        edit(index);
        emit editItem(index);
    }
}

void OVTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
}

void OVTableView::mouseMoveEvent(QMouseEvent* event)
{
    m_delegate->setHoverPos(event->position().toPoint());
    QTableView::mouseMoveEvent(event);
    // Repaints the whole viewport, so the spot the mouse has left is redrawn as well as the new
    // one.
    viewport()->update();
}

void OVTableView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // A point outside the viewport matches no cell, which ends the hover.
    m_delegate->setHoverPos(QPoint(-1, -1));
    viewport()->update();
}

void OVTableView::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
}

void OVTableView::contextMenuEvent(QContextMenuEvent*)
{
    // Uses the cursor's position rather than the event's, so a menu opened from the keyboard also
    // refers to the cell under the mouse.
    const QModelIndex index = indexAt(viewport()->mapFromGlobal(QCursor::pos()));
    m_lastIndex = index;
    if (!isValidCell(index))
        return;
    m_currentRow = index.row();
    emit mouseRClicked(index);
}

// Passes the change on after the base class has handled it. On a left press this happens before
// mousePressEvent() stores m_currentRow, so slots should use the index they receive, not
// cellText().
void OVTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    emit curtIndexChanged(current, previous);
}
