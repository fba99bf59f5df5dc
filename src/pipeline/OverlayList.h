#pragma once

#include <QImage>
#include <QSize>

// The overlay list: stickers, clocks, filter pictures and key backdrops.
class OverlayList {
public:
    virtual ~OverlayList() = default;
    virtual bool hasFacePendant() const = 0;
    virtual bool blendPresent() const = 0;
    // True once after the filter picture changed.
    virtual bool takeBlendChanged() = 0;
    // Null when no entry carries that role.
    virtual QImage renderMatBackground(const QSize& size) = 0;
    virtual QImage renderBlendImage(const QSize& size) = 0;
    // Draws every entry that belongs on top of the frame; without an effect
    // pass the filter picture is blended in here too.
    virtual void draw(QImage& frame, bool effectPassInUse) = 0;
};
