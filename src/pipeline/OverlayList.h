#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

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

    // The first entry drawn on the tracked face: its file and its size and
    // offset as fractions of the face box.
    struct FacePendant {
        QString path;
        float widthScale = 0, heightScale = 0, offsetX = 0, offsetY = 0;
    };
    virtual std::optional<FacePendant> firstFacePendant() { return std::nullopt; }
    // That entry's picture scaled to `size` (scale only, upright); null when
    // its element cannot be built.
    virtual QImage renderFacePendant(const QSize& size)
    {
        (void)size;
        return {};
    }
};
