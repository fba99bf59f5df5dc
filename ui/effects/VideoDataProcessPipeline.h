/*
 * Declares an adapter through which code that knows the EffectPipeline interface can act on a
 * VideoDataProcess. The engine object arrives as a shared pointer at construction. For overlay
 * pictures, addOverImage takes an IdCallback while modifyImageInfo and deleteOverImage take the id
 * itself, so a caller needs a picture's id before it can change or remove it.
 */
#pragma once

#include "ui/effects/store/EffectPipeline.h"

#include <boost/shared_ptr.hpp>

class VideoDataProcess;

// The effect calls on the engine's video pipeline.
class VideoDataProcessPipeline : public EffectPipeline {
public:
    explicit VideoDataProcessPipeline(boost::shared_ptr<VideoDataProcess> pipeline);
    ~VideoDataProcessPipeline() override;

    void setCyanValue(std::int32_t v) override;
    void setMagentaValue(std::int32_t v) override;
    void setYellowValue(std::int32_t v) override;
    void setContrast(std::int32_t v) override;
    void setSaturationValue(std::int32_t v) override;
    void setHueValue(std::int32_t v) override;
    void setStretchRate(std::int32_t v) override;
    void setStretchRate2(std::int32_t v) override;
    void setLightnessValue(std::int32_t v) override;
    void SetSharpening(std::int32_t v) override;
    void setDermaValue(std::int32_t v) override;
    void setSimilarityValue(std::int32_t v) override;
    void setBlendValue(std::int32_t v) override;
    void setReduceFlowValue(std::int32_t v) override;
    void setBroderSmoothValue(std::int32_t v) override;
    void SetRevolve(bool enable, bool horizontal, bool vertical) override;
    void SetDoubleSidedMirror(bool on) override;
    void setMatEffectSource(std::int32_t source) override;
    void setTextInfo(const EffectTextInfo& info) override;
    void setShowText(bool on) override;
    void addOverImage(const IdCallback& done, const EffectImageInfo& info, const QImage& picture,
                      bool animated) override;
    void modifyImageInfo(int id, const EffectImageInfo& info, const QImage& picture) override;
    void deleteOverImage(int id) override;

private:

    // Sharing ownership keeps the engine object alive for as long as this adapter exists, even
    // when other holders let go. The forward declaration above is enough for this member.
    boost::shared_ptr<VideoDataProcess> m_pipeline;
};
