#pragma once

#include "src/pipeline/VideoDataProcess.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

#include <cstdint>


// One entry of the overlay list: its id and how it is placed and drawn.
struct OverlayEntry {
    std::int32_t id = 0;
    VideoDataProcess::ImageInfo info;
};

// The overlay list: stickers, clocks, filter pictures and key backdrops.
// Worker thread only.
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

    // The list's changes. A null picture leaves the element to be built from
    // the entry's path when first needed. Unknown ids are ignored. A list
    // that holds nothing (a test's stand-in) takes no entries: id -1.
    virtual std::int32_t add(const VideoDataProcess::ImageInfo&, const QImage&, bool) { return -1; }
    virtual void modify(std::int32_t, const VideoDataProcess::ImageInfo&, const QImage&) { }
    virtual void replacePicture(std::int32_t, const QImage&) { }
    virtual void remove(std::int32_t) { }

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
