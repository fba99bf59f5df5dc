/*
 * Renders the caption text into a picture when needed and blends it into each video frame. Text
 * changes and showing the caption redraw the picture and set changed_; draw then moves the
 * caption, rescales the picture if necessary and paints it inside the picture area.
 */
#include "src/overlays/CaptionOverlay.h"

#include "src/overlays/OverlayPixels.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

CaptionOverlay::CaptionOverlay(CaptionMotion::Random random)
    : motion_(std::move(random))
{
}

void CaptionOverlay::setTextInfo(const VideoDataProcess::TextInfo& info)
{
    // While hidden, only the settings are kept; setShown renders them later.
    settings_ = info;
    if (shown_)
        renderCaption();
}

void CaptionOverlay::setShown(bool shown)
{
    shown_ = shown;
    if (shown)
        renderCaption();
}

void CaptionOverlay::renderCaption()
{
    const QRect bounds = QFontMetrics(settings_.font).boundingRect(settings_.text);
    QImage picture(bounds.size().expandedTo(QSize(0, 0)), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    if (!picture.isNull()) {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(settings_.font);
        QColor pen = settings_.textColor;
        // The text is drawn opaque, whatever alpha its colour carries.
        pen.setAlpha(255);
        painter.setPen(pen);
        painter.drawText(QRect(0, 0, picture.width(), picture.height()), Qt::AlignLeft, settings_.text);
    }
    // Flipped vertically because positions and rows count from the bottom of the frame.
    image_ = picture.mirrored(false, true);
    changed_ = true;
}

void CaptionOverlay::draw(QImage& frame, std::int64_t)
{
    if (!isShown() || frame.isNull())
        return;
    // An empty area_ stands for the whole frame.
    const QRect area = area_.isEmpty() ? frame.rect() : area_.intersected(frame.rect());
    if (area.isEmpty())
        return;
    // Everything is worked out for the picture's own size, then moved to
    // where the picture lies in the frame.
    const int W = area.width(), H = area.height();
    const CaptionMotion::Settings motion {settings_.x, settings_.y, settings_.scrollMode, settings_.speed};
    motion_.move(motion, area.size());

    const QSize reference = vertical_ ? QSize(360, 640) : QSize(640, 480);
    const double sx = double(W) / reference.width();
    const double sy = double(H) / reference.height();
    // Smooth scaling is costly, so the result is kept until the text or the scale changes.
    if (sx != scaleX_ || sy != scaleY_ || changed_) {
        // The larger scale sizes the text: an area of 1280 x 720 gives 2.0 and 1.5, so 2.0 is
        // used.
        const double s = std::max(sx, sy);
        scaled_ = image_.scaled(static_cast<int>(image_.width() * s), static_cast<int>(image_.height() * s),
            Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (scaled_.isNull())
            scaled_ = image_;
        scaleX_ = sx;
        scaleY_ = sy;
        changed_ = false;
    }
    // The motion works in coordinates of the area, so its corner is added only for drawing.
    const QPoint at = motion_.place(motion, area.size(), scaled_.size(), sy, vertical_ ? 4 : 3) + area.topLeft();

    QImage canvas = OverlayPixels::paintable(frame);
    QPainter painter(&canvas);
    // Keeps a caption that is running in or out from painting outside the area.
    painter.setClipRect(area);
    if (settings_.showBand) {
        const QColor band(settings_.backColor.red(), settings_.backColor.green(), settings_.backColor.blue(),
            kBandAlpha);
        painter.fillRect(QRect(area.left(), at.y(), W, scaled_.height()), band);
    }
    painter.drawImage(at, scaled_);
}
