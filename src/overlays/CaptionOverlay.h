#pragma once

#include "src/overlays/CaptionMotion.h"
#include "src/pipeline/TextOverlay.h"
#include "src/pipeline/VideoDataProcess.h"

#include <QImage>

// The caption line: rendered into a picture once per change, scaled to the
// frame when its size changes and drawn at the moving position, optionally on
// a translucent band. Worker thread only.
class CaptionOverlay : public TextOverlay {
public:
    static constexpr int kBandAlpha = 100;

    explicit CaptionOverlay(CaptionMotion::Random random = {});

    void setTextInfo(const VideoDataProcess::TextInfo& info);
    const VideoDataProcess::TextInfo& textInfo() const { return settings_; }
    void setShown(bool shown);
    bool shown() const { return shown_; }
    void setVerticalMode(bool vertical) { vertical_ = vertical; }
    // The part of the frame the picture fills (rows as the frame holds
    // them); an empty one is the whole frame. A picture letterboxed to 16:9
    // in a 4:3 frame keeps its caption and band on the picture, never on
    // the black bars.
    void setPictureArea(const QRect& area) { area_ = area; }

    bool isShown() const override { return shown_ && !image_.isNull(); }
    void draw(QImage& frame, std::int64_t clockMs) override;

    const QImage& captionImage() const { return image_; }
    const QImage& captionScaled() const { return scaled_; }
    QPoint position() const { return motion_.position(); }

private:
    void renderCaption();

    VideoDataProcess::TextInfo settings_;
    bool shown_ = false;
    bool vertical_ = false;
    QRect area_;
    QImage image_;
    QImage scaled_;
    double scaleX_ = 1.0, scaleY_ = 1.0;
    bool changed_ = false;
    CaptionMotion motion_;
};
