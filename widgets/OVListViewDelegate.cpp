/*
 * Paints list cells with its own selection and hover fills beneath the base delegate's drawing,
 * and runs editing in one chosen column. createEditor() wires an editor's finish signal to
 * editFinished(), which asks the view to commit and then close. On the way in and out,
 * setEditorData() and setModelData() carry the cell's text and user data. The hover position comes
 * from outside through setHoverPos().
 */
#include "widgets/OVListViewDelegate.h"

#include "widgets/OVListViewEditor.h"

#include <QLineEdit>
#include <QPainter>
#include <QTableView>

OVListViewDelegate::OVListViewDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

// The view is neither kept nor made the parent, so the caller owns the delegate. Only this
// constructor turns editing on, and setEditableColumn() is still needed, because the initial
// column -1 matches no valid index.
OVListViewDelegate::OVListViewDelegate(QTableView*)
    : QStyledItemDelegate(nullptr)
    , m_editing(true)
{
}

QColor OVListViewDelegate::selectedFill() const
{
    QColor c = m_palette.color(QPalette::Button);
    c.setAlpha(200);
    return c;
}

QColor OVListViewDelegate::hoverFill() const
{
    QColor c = m_palette.color(QPalette::Button);
    c.setAlpha(100);
    return c;
}

void OVListViewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    if (!m_keepFocus)
        opt.state &= ~QStyle::State_HasFocus;
    if (m_centred)
        opt.displayAlignment = Qt::AlignCenter;
    if ((opt.state & QStyle::State_Enabled) && (opt.state & QStyle::State_Selected)) {
        painter->fillRect(opt.rect, selectedFill());
        // With the flag cleared, the base paint does not lay the style's own highlight over this
        // fill.
        opt.state &= ~QStyle::State_Selected;
    } else if (m_hover.y() >= opt.rect.top() && m_hover.y() <= opt.rect.bottom()) {
        // Only y is compared, so cells across the whole row get the tint, whichever column the
        // mouse is in.
        painter->fillRect(opt.rect, hoverFill());
    }
    QStyledItemDelegate::paint(painter, opt, index);
}

QWidget* OVListViewDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!m_editing || !index.isValid() || index.column() != m_editableColumn)
        return nullptr;
    if (!m_factory)
        return QStyledItemDelegate::createEditor(parent, option, index);
    QWidget* editor = m_factory(parent);
    if (!editor)
        return nullptr;
    auto* self = const_cast<OVListViewDelegate*>(this);
    // A factory may hand back a widget it gave before; dropping the old connections keeps one
    // finish from committing twice.
    disconnect(editor, nullptr, self, nullptr);
    if (auto* listEditor = qobject_cast<OVListViewEditor*>(editor))
        connect(listEditor, &OVListViewEditor::editfinished, self, &OVListViewDelegate::editFinished);
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        connect(line, &QLineEdit::textChanged, self, &OVListViewDelegate::editTextChange);
    return editor;
}

void OVListViewDelegate::editFinished()
{
    // sender() is the editor that signalled; in a direct call it is null and nothing happens.
    auto* editor = qobject_cast<QWidget*>(sender());
    if (!editor)
        return;
    // Commit comes first, because the view reads the editor through setModelData() and closing
    // gives the editor up.
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void OVListViewDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* listEditor = qobject_cast<OVListViewEditor*>(editor);
    if (!listEditor)
        return;
    listEditor->setText(index.data(Qt::DisplayRole).toString());
    listEditor->setUserData(index.data(Qt::UserRole));
}

void OVListViewDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* listEditor = qobject_cast<OVListViewEditor*>(editor);
    if (!listEditor || !model)
        return;
    QMap<int, QVariant> roles;
    roles.insert(Qt::UserRole, listEditor->userData());
    roles.insert(Qt::DisplayRole, listEditor->text());
    model->setItemData(index, roles);
}

void OVListViewDelegate::updateEditorGeometry(
    QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}
