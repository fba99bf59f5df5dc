#pragma once

#include <QColor>
#include <QImage>

#include <cstdint>
#include <functional>

// One overlay's picture source, drawn at a requested size with the
// transparency its entry asks for. Results are mirrored vertically for the
// bottom-up frames, except in scale-only mode.
class MyImageElement {
public:
    // Milliseconds of a clock that never runs backwards.
    using Ticks = std::function<std::int64_t()>;
    static std::int64_t tickCount();

    virtual ~MyImageElement() = default;

    // Width or height 0 means the element's own size. Returns a picture the
    // element owns (valid until the next draw or its deletion), or null.
    // `firstCycle` is set while an animation is within its first cycle.
    virtual const QImage* draw(bool& firstCycle, std::int32_t width, std::int32_t height, bool lumaAlpha,
        bool keyTransparent, const QColor& keyColor, bool coverFit, bool scaleOnly, std::int32_t clockKind)
        = 0;
};
