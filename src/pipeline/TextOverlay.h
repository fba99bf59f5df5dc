#pragma once

#include <QImage>

#include <cstdint>

// Caption and lyric lines drawn last onto the frame.
class TextOverlay {
public:
    virtual ~TextOverlay() = default;
    virtual bool isShown() const = 0;
    // clockMs is the lyric clock; captions ignore it.
    virtual void draw(QImage& frame, std::int64_t clockMs) = 0;
};
