/*
 * Reads an area of the screen into an image, paints the pointer over it and turns the result
 * upside down; it also holds the wait that paces capture threads. A failed read of the screen
 * gives a null image, whereas a pointer that cannot be read just leaves the frame without one. A
 * PeriodPacer stays stopped after wake() until reset() is called.
 */
#include "src/screencap/FrameGrabber.h"

#include "platform/x11capture/ScreenGrabber.h"

#include <QPainter>

FrameGrabber::FrameGrabber()
    : grabber_(std::make_unique<x11capture::ScreenGrabber>())
{
}

FrameGrabber::~FrameGrabber() = default;

bool FrameGrabber::isOpen() const
{
    return grabber_->isOpen();
}

QImage FrameGrabber::grab(const QRect& area, const CursorLook& look)
{
    if (area.isEmpty() || !grabber_->isOpen())
        return QImage();
    QImage image(area.size(), QImage::Format_ARGB32);
    if (image.isNull())
        return QImage();
    static_assert(sizeof(std::uint32_t) == 4);
    if (!grabber_->grab(
            area.x(), area.y(), area.width(), area.height(), reinterpret_cast<std::uint32_t*>(image.bits())))
        return QImage();
    if (look.draw) {
        int x = 0, y = 0;
        if (grabber_->pointerPosition(x, y)) {
            QPainter painter(&image);
            if (look.highlight) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(look.color);
                const int d = look.diameter;
                // Taking off the area's corner turns screen coordinates into image ones: pointer
                // (200, 150), area at (100, 100) and diameter 30 put the box at (85, 35).
                painter.drawEllipse(QRect(x - d / 2 - area.x(), y - d / 2 - area.y(), d, d));
            } else {
                x11capture::CursorPicture cursor;
                if (grabber_->cursorPicture(cursor) && cursor.width > 0 && cursor.height > 0) {
                    // This QImage uses the cursor's pixels without copying them, so cursor must
                    // outlive the drawing.
                    const QImage picture(reinterpret_cast<const uchar*>(cursor.pixels.data()), cursor.width,
                        cursor.height, cursor.width * 4, QImage::Format_ARGB32_Premultiplied);
                    painter.drawImage(QPoint(x - cursor.hotX - area.x(), y - cursor.hotY - area.y()), picture);
                }
            }
            // Drawing over opaque ground leaves every pixel opaque.
            painter.end();
        }
    }
    // Frames travel bottom row first.
    return image.mirrored(false, true);
}

void PeriodPacer::waitUntil(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate makes a wake() that came before the wait count, and sends spurious wake-ups
    // back to waiting.
    wake_.wait_until(lock, deadline, [this] { return stopped_; });
}

void PeriodPacer::wake()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
    }
    wake_.notify_all();
}

void PeriodPacer::reset()
{
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = false;
}
