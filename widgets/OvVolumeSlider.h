#pragma once

#include <QSlider>

class QPixmap;

// A slider drawn from two pictures whose track left of the handle can show
// a live level; the owning screen assigns the pictures and the level and
// repaints.
class OvVolumeSlider : public QSlider {
    Q_OBJECT
public:
    explicit OvVolumeSlider(QWidget* parent = nullptr);
    ~OvVolumeSlider() override;

    QPixmap* m_groove = nullptr; // empty, filled and disabled track side by side
    QPixmap* m_handle = nullptr; // enabled and disabled handle side by side
    int m_level = 0; // percent of the track left of the handle drawn filled

    // The rectangle the filled track is drawn into, and the handle frame
    // (0 enabled, 1 disabled), as the next paint would use them.
    QRect levelRect() const;
    int handleFrame() const { return isEnabled() ? 0 : 1; }
    QRect handleRect() const;
    QRect grooveRect() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
