#pragma once

#include <QModelIndex>
#include <QTableView>

class OVListViewDelegate;
class QStandardItem;
class QStandardItemModel;

// The application's one-selection table over its own item model, with the
// drawn header, the slim scroll bar and a delegate that highlights the
// selected row and tints the row under the mouse.
class OVTableView : public QTableView {
    Q_OBJECT
public:
    explicit OVTableView(QWidget* parent = nullptr);
    ~OVTableView() override;

    void setHeaderVisible(bool visible);
    void setHeaderText(int section, const QString& text);
    void appendRow(const QList<QStandardItem*>& items);
    QString cellText(int column) const;
    void setColumnLimit(int column) { m_columnLimit = column; }
    int currentRow() const { return m_currentRow; }
    QModelIndex lastIndex() const { return m_lastIndex; }
    OVListViewDelegate* listDelegate() const { return m_delegate; }

signals:
    void mouseRClicked(const QModelIndex& index);
    void editItem(const QModelIndex& index);
    void curtIndexChanged(const QModelIndex& current, const QModelIndex& previous);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    bool isValidCell(const QModelIndex& index) const;

    int m_columnLimit = 0;
    bool m_transparent = false;
    int m_currentRow = -1;
    QModelIndex m_lastIndex;
    OVListViewDelegate* m_delegate = nullptr;
};
