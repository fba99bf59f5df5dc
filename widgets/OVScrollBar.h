#pragma once

#include <QScrollBar>

class QPixmap;

// A 10-pixel scroll bar drawn from pictures: a plain handle at rest, a
// highlighted handle over a track while hovered, optional arrow buttons.
// It keeps its position when the range shrinks and grows again.
class OVScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit OVScrollBar(QWidget* parent = nullptr, bool arrows = false);
    OVScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr, bool arrows = false);
    ~OVScrollBar() override;

    void setPicturePainting(bool on);
    void setBackgroundAlpha(int alpha)
    {
        m_backgroundAlpha = alpha;
        update();
    }
    int arrowExtent() const { return m_arrowExtent; }
    bool hasArrows() const { return m_arrows; }

public slots:
    void resetValue(int min, int max);
    void resetMaxCurrentValue(int value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    enum Picture { TrackV, RestV, HotV, StartV, EndV, TrackH, RestH, HotH, StartH, EndH, PictureCount };

    void setUp();
    void drawSlices(QPainter& p, const QPixmap* picture, const QRect& r) const;
    void drawArrow(QPainter& p, const QPixmap* picture, const QRect& r, int frame) const;

    int m_backgroundAlpha = 0;
    int m_rememberedValue = 0;
    int m_arrowExtent = 0;
    bool m_picturePainting = true;
    bool m_arrows = false;
    QPixmap* m_pictures[PictureCount] = {};
};
