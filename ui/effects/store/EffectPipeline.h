/*
 * Abstract interface between the effects and the video pipeline, so that callers do not depend on
 * the class that implements it. Plain values are set by single calls that return nothing. Overlays
 * have a life of their own: addOverImage creates one, its callback brings the identifier, and
 * modifyImageInfo and deleteOverImage then work by that identifier.
 */
#pragma once

#include "ui/effects/store/EffectImageInfo.h"
#include "ui/effects/store/EffectTextInfo.h"

#include <QImage>

#include <cstdint>
#include <functional>

// The calls effects make on the video pipeline. Everything but setContrast
// takes effect on the pipeline's worker; addOverImage answers with the new
// overlay's identifier (the smallest free one, from 0) on that worker.
class EffectPipeline {
public:
    using IdCallback = std::function<void(int)>;

    virtual ~EffectPipeline() = default;

    virtual void setCyanValue(std::int32_t v) = 0;
    virtual void setMagentaValue(std::int32_t v) = 0;
    virtual void setYellowValue(std::int32_t v) = 0;
    virtual void setContrast(std::int32_t v) = 0;
    virtual void setSaturationValue(std::int32_t v) = 0;
    virtual void setHueValue(std::int32_t v) = 0;
    virtual void setStretchRate(std::int32_t v) = 0;
    virtual void setStretchRate2(std::int32_t v) = 0;
    virtual void setLightnessValue(std::int32_t v) = 0;
    virtual void SetSharpening(std::int32_t v) = 0;
    virtual void setDermaValue(std::int32_t v) = 0;
    virtual void setSimilarityValue(std::int32_t v) = 0;
    virtual void setBlendValue(std::int32_t v) = 0;
    virtual void setReduceFlowValue(std::int32_t v) = 0;
    virtual void setBroderSmoothValue(std::int32_t v) = 0;
    virtual void SetRevolve(bool enable, bool horizontal, bool vertical) = 0;
    virtual void SetDoubleSidedMirror(bool on) = 0;
    virtual void setMatEffectSource(std::int32_t source) = 0;
    virtual void setTextInfo(const EffectTextInfo& info) = 0;
    virtual void setShowText(bool on) = 0;
    // done runs on the worker, so it has to pass the identifier to the caller's thread before
    // touching anything that belongs there. Until then the caller has no identifier with which to
    // change or delete the overlay.
    virtual void addOverImage(const IdCallback& done, const EffectImageInfo& info, const QImage& picture,
                              bool animated) = 0;
    virtual void modifyImageInfo(int id, const EffectImageInfo& info, const QImage& picture) = 0;
    // Frees the identifier for reuse: with 0, 1 and 2 in use, deleting 1 makes the next overlay 1
    // again, so drop a deleted identifier.
    virtual void deleteOverImage(int id) = 0;
};
