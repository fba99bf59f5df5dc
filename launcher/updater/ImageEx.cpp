/*
 * Draws a looping strip: a timer advances the frame counter and asks for a repaint, and paintEvent
 * places the band from that counter alone. The widget stays hidden and the timer idle until start
 * is called.
 */
#include "launcher/updater/ImageEx.h"

#include <QLinearGradient>
#include <QPainter>

ImageEx::ImageEx(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(560, 8);
    hide();
    timer_.setInterval(kFrameMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        frame_ = (frame_ + 1) % kFrames;
        update();
    });
}

void ImageEx::start(int x, int y)
{
    move(x, y);
    show();
    raise();
    if (!timer_.isActive())
        timer_.start();
}

void ImageEx::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(214, 230, 245));
    // The band enters from the left and leaves on the right over the frames.
    const int band = 140;
    // With width 560, frame 0 gives -140, frame 10 gives 210 and frame 20 gives 560, so the band
    // is just out of sight at both ends.
    const int x = -band + (width() + band) * frame_ / (kFrames - 1);
    QLinearGradient g(x, 0, x + band, 0);
    g.setColorAt(0, QColor(22, 154, 243, 0));
    g.setColorAt(0.5, QColor(22, 154, 243));
    g.setColorAt(1, QColor(22, 154, 243, 0));
    p.fillRect(QRect(x, 0, band, height()), g);
}
