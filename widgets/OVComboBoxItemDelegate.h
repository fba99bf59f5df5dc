#pragma once

#include <QStyledItemDelegate>

// Rows of the combo box popup: the hovered and the current row are
// highlighted; every row is 26 pixels high.
class OVComboBoxItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit OVComboBoxItemDelegate(QObject* parent = nullptr);

    int currentRow() const { return m_currentRow; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

public slots:
    void setCurrentCbxItem(int row) { m_currentRow = row; }

private:
    int m_currentRow = -1;
};
