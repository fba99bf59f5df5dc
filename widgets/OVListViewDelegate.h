#pragma once

#include <QColor>
#include <QPalette>
#include <QPoint>
#include <QStyledItemDelegate>

#include <functional>

class QTableView;

// Highlights the selected row and tints the row under the mouse; opens the
// application's list editors in its one editable column.
class OVListViewDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using EditorFactory = std::function<QWidget*(QWidget* parent)>;

    explicit OVListViewDelegate(QObject* parent);
    explicit OVListViewDelegate(QTableView* view);

    void setHoverPos(const QPoint& pos) { m_hover = pos; }
    QPoint hoverPos() const { return m_hover; }
    void setCentredText(bool on) { m_centred = on; }
    void setKeepFocusFrame(bool on) { m_keepFocus = on; }
    void setEditableColumn(int column) { m_editableColumn = column; }
    void setEditorFactory(EditorFactory factory) { m_factory = std::move(factory); }
    bool editingEnabled() const { return m_editing; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(
        QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The highlight fill of a selected row and the tint of the hovered one.
    QColor selectedFill() const;
    QColor hoverFill() const;

signals:
    void editTextChange(const QString& text);

public slots:
    void editFinished();

private:
    bool m_centred = false;
    QPoint m_hover {-1, -1};
    int m_editableColumn = -1;
    QColor m_color {Qt::white};
    bool m_keepFocus = false;
    bool m_editing = false;
    EditorFactory m_factory;
    QPalette m_palette;
};
