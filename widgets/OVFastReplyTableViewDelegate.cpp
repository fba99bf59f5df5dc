/*
 * Tints whole rows by selection and hover, and limits what the in-place editor accepts and stores.
 * The view supplies the hover position before each repaint that a mouse move causes.
 */
#include "widgets/OVFastReplyTableViewDelegate.h"

#include "widgets/KitUtils.h"

#include <QLineEdit>
#include <QPainter>
#include <QTableView>

OVFastReplyTableViewDelegate::OVFastReplyTableViewDelegate(QTableView*)
    : QStyledItemDelegate(nullptr)
{
}

void OVFastReplyTableViewDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    opt.state &= ~QStyle::State_HasFocus;
    // The colour comes from the delegate's own palette, not from the one in the option.
    QColor fill = m_palette.color(QPalette::Button);
    if ((opt.state & QStyle::State_Enabled) && (opt.state & QStyle::State_Selected)) {
        fill.setAlpha(200);
        painter->fillRect(opt.rect, fill);
        // The flag is cleared so that the base class does not paint its own highlight over this
        // fill.
        opt.state &= ~QStyle::State_Selected;
    } else if (m_hover.y() >= opt.rect.top() && m_hover.y() <= opt.rect.bottom()) {
        fill.setAlpha(100);
        painter->fillRect(opt.rect, fill);
    }
    QStyledItemDelegate::paint(painter, opt, index);
}

QWidget* OVFastReplyTableViewDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // No editor means the view cannot open this column for editing.
    if (index.column() == 0)
        return nullptr;
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (index.column() == 1) {
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setMaxLength(kMaxReplyLength);
            line->setContextMenuPolicy(Qt::NoContextMenu);
            // Connected before the view fills the editor, so loading a non-empty text emits
            // editChange as well as typing does.
            connect(line, &QLineEdit::textChanged, this, &OVFastReplyTableViewDelegate::editChange);
        }
    }
    return editor;
}

void OVFastReplyTableViewDelegate::setModelData(
    QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line)
        return;
    // The base class reads the text back from the editor, so trimming must come first; a changed
    // text also emits editChange.
    line->setText(kitTrimRight(line->text()));
    QStyledItemDelegate::setModelData(editor, model, index);
}
