/*
 * Paints popup rows in two colour schemes and fixes their height. The current row is pushed in
 * through setCurrentCbxItem, and the view's selection state plays no part.
 */
#include "widgets/OVComboBoxItemDelegate.h"

#include <QPainter>

OVComboBoxItemDelegate::OVComboBoxItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

void OVComboBoxItemDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect cell = option.rect.adjusted(1, 1, -1, -1);
    const QRect textRect = cell.adjusted(8, 0, -8, 0);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // At -1 no row counts as current, since a valid index has row 0 or higher.
    const bool hot = ((option.state & QStyle::State_Enabled) && (option.state & QStyle::State_MouseOver))
        || index.row() == m_currentRow;
    if (hot) {
        painter->fillRect(cell, QColor(182, 231, 255));
        painter->setPen(QColor(80, 79, 89));
    } else {
        painter->setPen(QColor(102, 102, 102));
    }
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
    // Pen and render hint must not carry over into whatever the view paints next.
    painter->restore();
}

QSize OVComboBoxItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Just the height is replaced; the width still comes from the base class and the item's
    // content.
    size.setHeight(26);
    return size;
}
