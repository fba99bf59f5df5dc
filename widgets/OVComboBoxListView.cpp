/*
 * Sets up the popup list and passes the box's current row to the delegate that highlights it. A
 * click on the delete button removes the selected row from the model and then reports its text.
 */
#include "widgets/OVComboBoxListView.h"

#include "widgets/OVButton.h"
#include "widgets/OVComboBox.h"
#include "widgets/OVComboBoxItemDelegate.h"
#include "widgets/OVScrollBar.h"

#include <QStandardItemModel>

OVComboBoxListView::OVComboBoxListView(OVComboBox* parent)
    : QListView(parent)
    , m_delegate(new OVComboBoxItemDelegate(this))
    , m_deleteButton(new OVButton(this))
{
    // The view does not take ownership of a delegate; this one is freed as a child of the view.
    setItemDelegate(m_delegate);
    setCursor(Qt::PointingHandCursor);
    setVerticalScrollBar(new OVScrollBar(this, false));
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_deleteButton->setFixedSize(16, 16);
    connect(m_deleteButton, &QAbstractButton::clicked, this, &OVComboBoxListView::deleteSeletedItem);
    m_deleteButton->hide();
}

void OVComboBoxListView::currentCbxItemChange(int row)
{
    m_delegate->setCurrentCbxItem(row);
}

void OVComboBoxListView::deleteSeletedItem()
{
    const QModelIndexList selected = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    if (selected.isEmpty())
        return;
    const QModelIndex index = selected.first();
    // Removal works on a QStandardItemModel, which is what a QComboBox has by default; with
    // another model nothing is removed or reported.
    auto* items = qobject_cast<QStandardItemModel*>(model());
    if (!items)
        return;
    // The text must be read before the row goes, because index no longer refers to it afterwards.
    const QString text = items->index(index.row(), 0, index.parent()).data(Qt::DisplayRole).toString();
    items->removeRow(index.row(), index.parent());
    emit itemDelete(text);
}
