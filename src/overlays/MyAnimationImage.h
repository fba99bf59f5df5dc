#pragma once

#include "src/overlays/MyImageElement.h"
#include "src/overlays/MyStaticImage.h"

#include <QImageReader>

#include <memory>
#include <vector>

// An animated picture: frames with their delays, played in a loop from the
// moment loading ended.
class MyAnimationImage : public MyImageElement {
public:
    struct Frame {
        std::unique_ptr<MyStaticImage> picture;
        std::int32_t delayMs = 0;
    };

    explicit MyAnimationImage(Ticks ticks = {});

    // Reads every frame of an animated picture; false when a frame fails or
    // none was read.
    bool load(QImageReader& reader);
    // Cuts a vertical strip into one frame per delay.
    bool loadStrip(const QImage& strip, const std::vector<std::int32_t>& delays);

    const QImage* draw(bool& firstCycle, std::int32_t width, std::int32_t height, bool lumaAlpha,
        bool keyTransparent, const QColor& keyColor, bool coverFit, bool scaleOnly,
        std::int32_t clockKind) override;

    std::size_t frameCount() const { return frames_.size(); }
    std::int64_t totalMs() const { return totalMs_; }
    const Frame& frame(std::size_t i) const { return frames_[i]; }

private:
    Ticks ticks_;
    std::vector<Frame> frames_;
    std::int64_t totalMs_ = 0;
    std::int64_t startMs_ = 0;
};
