/*
 * Lets the effect page drive the engine through the EffectPagePipeline interface, so that code
 * using the interface needs no engine header. The adapter shares ownership of the pipeline and
 * keeps it alive for as long as it exists itself.
 */
#pragma once

#include "ui/effects/store/EffectPagePipeline.h"

#include <boost/shared_ptr.hpp>

class VideoDataProcess;

// The effect page's direct calls on the engine's video pipeline.
class VideoDataProcessPagePipeline : public EffectPagePipeline {
public:
    explicit VideoDataProcessPagePipeline(boost::shared_ptr<VideoDataProcess> pipeline);
    ~VideoDataProcessPagePipeline() override;

    void setDermaValue(std::int32_t v) override;
    void SetSharpening(std::int32_t v) override;
    void setStretchRate(std::int32_t v) override;
    void setStretchRate2(std::int32_t v) override;
    void setCameraDistance(std::int32_t zoom, std::int32_t x, std::int32_t y) override;
    void setEyesRange(float v) override;
    void setCheekboneRange(std::int32_t v) override;
    void setCheeksRange(std::int32_t v) override;
    void setChinRange(std::int32_t v) override;
    void setEyesEnable(bool on) override;
    void setCheekboneEnable(bool on) override;
    void setCheeksEnable(bool on) override;
    void setChinEnable(bool on) override;
    void Set16To9(bool on) override;

    // Returns a reference to the member, which is valid only while this adapter lives. Copy the
    // pointer to keep the engine object longer.
    const boost::shared_ptr<VideoDataProcess>& pipeline() const { return m_pipeline; }

private:
    boost::shared_ptr<VideoDataProcess> m_pipeline;
};
