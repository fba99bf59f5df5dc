#pragma once

#include <QDialog>
#include <QPoint>

class OVButton;

// The update prompt: a frameless picture dialog with a confirm and a close
// button, dragged by pressing anywhere on it.
class CameraUpdateTip : public QDialog {
    Q_OBJECT
public:
    explicit CameraUpdateTip(QWidget* parent = nullptr);

    OVButton* sureButton() const { return m_sure; }
    OVButton* closeButton() const { return m_close; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    OVButton* m_sure = nullptr;
    OVButton* m_close = nullptr;
    QPoint m_pressOffset;
};
