#pragma once

#include <QComboBox>
#include <QPixmap>

class OVComboBoxListView;

// The kit's drop-down list: a nine-slice frame, its own arrow and text, and a
// popup list with the kit's scroll bar that highlights the current row. The
// wheel changes the choice only once the box has the focus: a page scrolled
// with the wheel passes over its boxes without changing them.
class OVComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit OVComboBox(QWidget* parent = nullptr);

    void setStoredFlag(bool on) { m_storedFlag = on; }
    bool storedFlag() const { return m_storedFlag; }
    void setReturnPassThrough(bool on) { m_returnPassThrough = on; }
    OVComboBoxListView* listView() const { return m_view; }

signals:
    void returnKeyPress();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QPixmap m_frame;
    QPixmap m_arrow;
    bool m_returnPassThrough = true;
    bool m_storedFlag = false;
    OVComboBoxListView* m_view = nullptr;
};
