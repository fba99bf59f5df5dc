/*
 * Turns one source picture into the version an overlay entry asks for. draw takes one of three
 * ways: a plain scaled copy, a clock face with the time written on it, or a processed picture from
 * a small cache. The source is never changed, and each way keeps its result in a member, so the
 * returned pointer refers to storage of this object.
 */
#include "src/overlays/MyStaticImage.h"

#include "src/overlays/OverlayPixels.h"

#include <QFont>
#include <QPainter>

#include <chrono>

std::int64_t MyImageElement::tickCount()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

MyStaticImage::MyStaticImage(const QImage& source, Now now)
    : source_(source)
    , now_(std::move(now))
{
    if (!now_)
        now_ = [] { return QDateTime::currentDateTime(); };
}

const QImage* MyStaticImage::drawClock(std::int32_t width, std::int32_t height, std::int32_t kind)
{
    const QDateTime t = now_();
    // The face shows whole seconds: within one second, at one size, the
    // picture drawn before is the same picture.
    const std::int64_t second = t.toSecsSinceEpoch();
    // Size and kind are compared too, since either can change within a second. A null clock_ means
    // nothing was drawn yet or the last scaling failed.
    if (!clock_.isNull() && second == clockSecond_ && kind == clockKind_ && clock_.size() == QSize(width, height))
        return &clock_;
    clockSecond_ = second;
    clockKind_ = kind;
    const QDate d = t.date();
    const QTime h = t.time();
    QImage face = source_.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        // The inner block ends the painter before the face is scaled. Text is written at the
        // source's own size, so it is scaled and mirrored together with the face; the fixed
        // rectangles of kind 1 are in source pixels.
        QPainter painter(&face);
        if (kind == 1) {
            painter.drawText(QRect(20, 34, 60, 30), Qt::AlignCenter,
                QString::asprintf("%02d:%02d:%02d", h.hour(), h.minute(), h.second()));
            painter.drawText(QRect(10, 54, 80, 30), Qt::AlignCenter,
                QString::asprintf("%4d-%02d-%02d", d.year(), d.month(), d.day()));
        } else {
            QFont font(QStringLiteral("Microsoft YaHei"));
            font.setPixelSize(16);
            painter.setFont(font);
            painter.drawText(face.rect(), Qt::AlignCenter,
                QString::asprintf("%4d/%02d/%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), h.hour(),
                    h.minute(), h.second()));
        }
    }
    clock_ = face.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).mirrored(false, true);
    if (clock_.isNull())
        return nullptr;
    return &clock_;
}

const QImage* MyStaticImage::draw(bool& firstCycle, std::int32_t width, std::int32_t height, bool lumaAlpha,
    bool keyTransparent, const QColor& keyColor, bool coverFit, bool scaleOnly, std::int32_t clockKind)
{
    if (source_.isNull())
        return nullptr;
    // One missing dimension is enough to fall back to the source size for both: 200 by 0 on a 64
    // by 48 source gives 64 by 48.
    if (width <= 0 || height <= 0) {
        width = source_.width();
        height = source_.height();
    }
    // This comes before the clock and transparency steps, so neither applies in this mode, and the
    // result is not mirrored.
    if (scaleOnly) {
        scaled_ = source_.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return &scaled_;
    }
    if (clockKind == 1 || clockKind == 2)
        return drawClock(width, height, clockKind);

    // Set only on this path; scale-only and clock drawing leave the caller's value as it was.
    firstCycle = false;
    const QRgb keyRgb = keyColor.rgb();
    for (auto it = cache_.begin(); it != cache_.end(); ++it) {
        if (it->width == width && it->height == height && it->luma == lumaAlpha && it->key == keyTransparent
            && it->keyColour == keyRgb) {
            // splice moves the list node without copying the picture, so a hit becomes the newest
            // entry and the least recently used one stays at the back for removal.
            cache_.splice(cache_.begin(), cache_, it);
            return &cache_.front().picture;
        }
    }
    QImage picture = coverFit ? OverlayPixels::coverFit(source_, QSize(width, height))
                              : source_.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (lumaAlpha || keyTransparent)
        picture = OverlayPixels::transparency(picture, lumaAlpha, keyTransparent, keyColor);
    picture = picture.mirrored(false, true);
    // A failed result is not cached, so the next draw tries again.
    if (picture.isNull())
        return nullptr;
    // Kept in the painter's own format, so that drawing it each frame blends
    // without converting it again.
    if (picture.hasAlphaChannel() && picture.format() != QImage::Format_ARGB32_Premultiplied)
        picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Each frame size, flag and colour change adds a version; the list is
    // bounded so that an element drawn at many sizes does not grow without end.
    if (cache_.size() >= kCacheLimit)
        cache_.pop_back();
    cache_.push_front(Cached {width, height, lumaAlpha, keyTransparent, keyRgb, picture});
    return &cache_.front().picture;
}
