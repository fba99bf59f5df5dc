#pragma once

#include <QPalette>
#include <QPoint>
#include <QStyledItemDelegate>

class QTableView;

// The delegate of the quick-reply list: column 0 is never edited, column 1
// in a line edit of at most 400 characters whose text is stored without
// trailing white space.
class OVFastReplyTableViewDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kMaxReplyLength = 400;

    explicit OVFastReplyTableViewDelegate(QTableView* view);

    void setHoverPos(const QPoint& pos) { m_hover = pos; }
    QPoint hoverPos() const { return m_hover; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

signals:
    void editChange(const QString& text);

private:
    QPoint m_hover {-1, -1};
    QPalette m_palette;
};
