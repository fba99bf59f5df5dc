#pragma once

#include "app/settings/MusicItem.h"
#include "ui/livesound/core/ClickGesture.h"

#include <QTableWidget>

class generalSound;

// The table under the sound items of the live-effect window: one per sound
// group and one for the quick area (kind 0). It does all mouse work for its
// items: a click plays a ready sound or starts the download of a missing
// one, a drag rearranges the sounds within the table or puts a sound of a
// group on a quick slot.
class OvSpecialTablewidget : public QTableWidget {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 86;
    static constexpr int kRowHeight = 46;

    explicit OvSpecialTablewidget(QWidget* parent = nullptr);

    int kind() const { return m_kind; }
    void setKind(int kind) { m_kind = kind; }
    int pressedButton() const { return m_pressedButton; }
    generalSound* soundAt(int row, int column) const;

signals:
    void eVoiceItemChange(QTableWidgetItem* first, QTableWidgetItem* second, generalSound* moved);
    void eSetQuickKey(bool replaced, MusicType kind, int row, int column, generalSound* slot);
    void eExistInQuick(QString name, int key);
    void ePressMusicItem(QTableWidgetItem* item);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QRect itemArea(const QTableWidgetItem* item) const;
    static QRect downloadButton(const QRect& area);
    bool acceptsDragFrom(QObject* source) const;
    void startDrag(const QPoint& at);

    int m_pressedRow = -1;
    int m_pressedColumn = -1;
    ClickGesture m_gesture;
    int m_pressedButton = 0;
    int m_kind = 0;
    generalSound* m_hovered = nullptr;
};
