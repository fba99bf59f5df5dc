#pragma once

#include <QTimer>
#include <QWidget>

// The installation animation that takes the download bar's place: a strip of
// 21 frames, a new one every 80 ms, a bright band running along a blue track.
class ImageEx : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kFrames = 21;
    static constexpr int kFrameMs = 80;

    explicit ImageEx(QWidget* parent = nullptr);

    // Shows the strip at (x, y) in its own size and starts the frames.
    void start(int x, int y);
    void stop() { timer_.stop(); }
    int frame() const { return frame_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QTimer timer_;
    int frame_ = 0;
};
