#pragma once

#include <QCheckBox>

// A check box whose indicator is cut from a strip of six square frames:
// normal, hover, checked, checked hover, disabled, disabled checked.
class OVCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit OVCheckBox(QWidget* parent = nullptr);

    void setPicture(const QString& path);
    // The frame the current state shows.
    int frameIndex() const;
    // Where the indicator frame is drawn (its size is the strip's height).
    QRect indicatorFrameRect(int pictureHeight) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_path;
};
