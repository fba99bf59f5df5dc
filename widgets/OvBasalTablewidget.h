#pragma once

#include <QTableWidget>

// The transparent grid of thumbnails. The screens' delegates draw the
// cells; the grid turns the mouse into hover marks stored in the items and
// into signals for the small buttons inside each cell. Which buttons a cell
// has depends on the kind.
class OvBasalTablewidget : public QTableWidget {
    Q_OBJECT
public:
    enum Role {
        KeyRole = 33,
        InPlayingListRole = 34,
        DeleteInertRole = 42,
        DeleteHoverRole = 43,
        ButtonHoverRole = 44,
        DownloadInertRole = 51,
        DownloadHoverRole = 52,
        MainHoverRole = 97,
    };

    explicit OvBasalTablewidget(QWidget* parent = nullptr);

    int m_kind = 3; // 0 main button; 1 delete; 2 add to list; 3 delete, download, cell; 4 delete, cell

signals:
    void deleteItem(QTableWidgetItem* item);
    void mouseRClicked(QTableWidgetItem* item);
    void clickdeVideoItem(QTableWidgetItem* item);
    void clickedItem(QTableWidgetItem* item);
    void addPlayingList(QTableWidgetItem* item);
    void downloadItem(QTableWidgetItem* item);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The hot spots of a cell whose visual rectangle starts at `cell`.
    QRect buttonClickRect(const QPoint& cell) const;
    QRect buttonHoverRect(const QPoint& cell) const;
    QRect deleteRect(const QPoint& cell) const;
    QRect downloadRect(const QPoint& cell) const;
    QRect cellAreaRect(const QPoint& cell) const;
    QTableWidgetItem* keyedItemAt(const QPoint& at, QPoint* cell) const;

    bool m_pressedButton = false;
    bool m_pressedCell = false;
    bool m_pressedDownload = false;
};
