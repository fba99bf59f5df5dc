#pragma once

#include <QRadioButton>

// A radio button drawn from a six-frame picture (normal, hover, checked,
// checked hover, disabled, disabled checked).
class OVRadioButton : public QRadioButton {
    Q_OBJECT
public:
    explicit OVRadioButton(QWidget* parent = nullptr);

    void setPicture(const QString& path)
    {
        m_path = path;
        update();
    }
    // Left edge of the frame shown in the current state (picture width w).
    int frameLeft(int pictureWidth) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_path;
};
