#pragma once

#include "src/overlays/MyImageElement.h"

#include <QDateTime>

#include <cstddef>
#include <functional>
#include <list>

// One picture with its processed versions cached per requested size,
// transparency flags and key colour. Clocks and the scale-only mode are drawn
// anew on every call.
class MyStaticImage : public MyImageElement {
public:
    using Now = std::function<QDateTime()>;
    // Processed versions kept per element; the oldest goes first.
    static constexpr std::size_t kCacheLimit = 8;

    explicit MyStaticImage(const QImage& source, Now now = {});

    const QImage* draw(bool& firstCycle, std::int32_t width, std::int32_t height, bool lumaAlpha,
        bool keyTransparent, const QColor& keyColor, bool coverFit, bool scaleOnly,
        std::int32_t clockKind) override;

    const QImage& source() const { return source_; }
    std::size_t cachedCount() const { return cache_.size(); }

private:
    struct Cached {
        std::int32_t width, height;
        bool luma, key;
        QRgb keyColour;
        QImage picture;
    };
    const QImage* drawClock(std::int32_t width, std::int32_t height, std::int32_t kind);

    QImage source_;
    Now now_;
    std::list<Cached> cache_; // most recently used first
    QImage scaled_;
    QImage clock_;
    std::int64_t clockSecond_ = 0;
    std::int32_t clockKind_ = 0;
};
