/*
 * Draws and sizes the rows of an item view, treating top-level rows and child rows differently.
 * paint() replaces the standard drawing altogether, so icons, check marks and focus frames don't
 * appear. The editor methods keep the standard behaviour.
 */
#include "ui/setup/CameraSetupCss.h"

#include <QPainter>

void CameraSetupCss::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem item(option);
    // Fills in the text and state from the model; the option passed in doesn't carry the row's
    // text yet.
    initStyleOption(&item, index);
    const bool enabled = item.state & QStyle::State_Enabled;
    // Selection wins over hover, and a disabled row gets neither fill.
    if (enabled && (item.state & QStyle::State_Selected))
        painter->fillRect(item.rect, QColor(255, 255, 255));
    else if (enabled && (item.state & QStyle::State_MouseOver))
        painter->fillRect(item.rect, QColor(197, 233, 254));
    // Child rows get the background only, no text.
    if (index.parent().isValid())
        return;
    const QString text = item.fontMetrics.elidedText(item.text, Qt::ElideRight, item.rect.width());
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPointSize(9);
    // The view uses one painter for many rows, so font and pen must be put back.
    painter->save();
    painter->setFont(font);
    painter->setPen(QColor(80, 79, 89));
    painter->drawText(item.rect, Qt::AlignCenter, text);
    painter->restore();
}

QSize CameraSetupCss::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // A child row grows with its content: a standard height of 20 becomes 36.
    if (index.parent().isValid())
        size.setHeight(size.height() + 16);
    else
        size.setHeight(40);
    return size;
}

QWidget* CameraSetupCss::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
    const QModelIndex& index) const
{
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void CameraSetupCss::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    QStyledItemDelegate::setEditorData(editor, index);
}

void CameraSetupCss::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    QStyledItemDelegate::setModelData(editor, model, index);
}
