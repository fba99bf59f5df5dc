/*
 * Configures a table that selects single rows and owns both its model and its delegate. Mouse
 * moves are handed to the delegate as a hover position, and the repaint that follows lets it tint
 * the row under the pointer.
 */
#include "widgets/OVFastReplyTableView.h"

#include "widgets/OVFastReplyTableViewDelegate.h"
#include "widgets/OVScrollBar.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QStandardItemModel>

OVFastReplyTableView::OVFastReplyTableView(QWidget* parent)
    : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    horizontalHeader()->hide();
    setAlternatingRowColors(false);
    setShowGrid(false);
    horizontalHeader()->setStretchLastSection(true);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    // Parentless: the view frees it with itself.
    setModel(new QStandardItemModel);
    m_delegate = new OVFastReplyTableViewDelegate(this);
    setItemDelegate(m_delegate);
    setVerticalScrollBar(new OVScrollBar(this, false));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

OVFastReplyTableView::~OVFastReplyTableView()
{
    // The delegate's constructor drops its view argument, so neither object has a parent to free
    // it. Both are detached before deletion, so that the view does not keep pointers to freed
    // objects.
    QAbstractItemModel* m = model();
    setItemDelegate(nullptr);
    delete m_delegate;
    setModel(nullptr);
    delete m;
}

void OVFastReplyTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Swallowed here, a double click on column 0 neither starts an edit nor emits doubleClicked.
    if (index.isValid() && index.column() == 0)
        return;
    QTableView::mouseDoubleClickEvent(event);
}

void OVFastReplyTableView::mouseMoveEvent(QMouseEvent* event)
{
    // The position is in viewport coordinates, the same as the item rectangles in paint. It is
    // stored before the update, which covers the whole viewport because the row just left must
    // lose its tint too.
    m_delegate->setHoverPos(event->position().toPoint());
    QTableView::mouseMoveEvent(event);
    viewport()->update();
}
