#pragma once

#include <QPointer>
#include <QSlider>

class ChannelMicroValueTip;
class QPixmap;

// The application's slider. Without a picture it is a plain slider; given a
// strip picture (twelve pieces: track parts, then the handle in its four
// states) it draws groove and handle from it. A click jumps to the clicked
// position either way.
class OVSlider : public QSlider {
    Q_OBJECT
public:
    enum HandleFrame { HandleNormal = 8, HandleHover = 9, HandlePressed = 10, HandleDisabled = 11 };

    explicit OVSlider(QWidget* parent = nullptr);
    explicit OVSlider(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~OVSlider() override;

    void setSliderPicture(const QString& path, int kind);
    int drawingKind() const { return m_kind; }
    void setGrooveMode(bool twoPart);
    bool grooveMode() const { return m_twoPart; }
    void setMarkPercent(int percent);
    int markPercent() const { return m_markPercent; }
    void showValueTip();
    ChannelMicroValueTip* valueTip() const;
    // The handle piece (8..11) the next paint draws.
    int handleFrame() const;
    // The style's groove and handle rectangles the painting uses.
    QRect grooveRect() const;
    QRect handleRect() const;

public slots:
    void saveValue(int value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setUp();
    void paintHorizontal(QPainter& p, const QRect& g, const QRect& h);
    void paintVertical(QPainter& p, const QRect& g, const QRect& h);
    QPixmap piece(int index) const;

    int m_kind = 2;
    int m_markPercent = 0;
    QPixmap* m_picture = nullptr;
    QPointer<ChannelMicroValueTip> m_tip; // lives in the parent, which may delete it first
    bool m_twoPart = true;
    bool m_clickPending = false;
};
