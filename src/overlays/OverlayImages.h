#pragma once

#include "src/overlays/MyImageElement.h"
#include "src/overlays/MyStaticImage.h"
#include "src/pipeline/OverlayList.h"

#include <list>
#include <map>
#include <memory>
#include <set>

// The pipeline's overlay list: entries in drawing order, their ids and their
// elements, built from the entry's picture or lazily from its path.
class OverlayImages : public OverlayList {
public:
    struct Clocks {
        MyImageElement::Ticks ticks; // animations
        MyStaticImage::Now now; // clocks
    };

    explicit OverlayImages(Clocks clocks = {});

    bool hasFacePendant() const override;
    bool blendPresent() const override { return blendPresent_; }
    bool takeBlendChanged() override;
    QImage renderMatBackground(const QSize& size) override;
    QImage renderBlendImage(const QSize& size) override;
    void draw(QImage& frame, bool effectPassInUse) override;

    std::int32_t add(const VideoDataProcess::ImageInfo& info, const QImage& picture, bool atFront) override;
    void modify(std::int32_t id, const VideoDataProcess::ImageInfo& info, const QImage& picture) override;
    void replacePicture(std::int32_t id, const QImage& picture) override;
    void remove(std::int32_t id) override;
    std::optional<FacePendant> firstFacePendant() override;
    QImage renderFacePendant(const QSize& size) override;

    // The first entry drawn on the tracked face, null when there is none.
    const OverlayEntry* firstFacePendantEntry() const;
    // The entry's element, built on first use; null when it cannot be built.
    MyImageElement* overlayElementFor(const OverlayEntry& entry);

    const std::list<OverlayEntry>& entries() const { return overlays_; }
    // Times an element was built from a file (for the failure memory).
    int fileLoads() const { return fileLoads_; }

private:
    std::unique_ptr<MyImageElement> staticElement(const QImage& picture) const;
    std::unique_ptr<MyImageElement> buildFromPath(const VideoDataProcess::ImageInfo& info);
    QImage renderFirst(bool VideoDataProcess::ImageInfo::*role, const QSize& size);
    void dropElement(std::int32_t id);

    Clocks clocks_;
    std::list<OverlayEntry> overlays_;
    std::set<std::int32_t> overlayIds_;
    std::map<std::int32_t, std::unique_ptr<MyImageElement>> overlayElements_;
    // Entries whose file could not be read; tried again once the entry changes.
    std::set<std::int32_t> failed_;
    bool blendPresent_ = false;
    bool blendChanged_ = false;
    int fileLoads_ = 0;
};
