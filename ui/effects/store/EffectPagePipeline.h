#pragma once

#include <cstdint>

// The calls the effect page makes on the video pipeline itself (the rest of
// its choices go through its signals to the effect adapter).
class EffectPagePipeline {
public:
    virtual ~EffectPagePipeline() = default;

    virtual void setDermaValue(std::int32_t v) = 0;
    virtual void SetSharpening(std::int32_t v) = 0;
    virtual void setStretchRate(std::int32_t v) = 0;
    virtual void setStretchRate2(std::int32_t v) = 0;
    // Zoom level, horizontal shift, vertical shift.
    virtual void setCameraDistance(std::int32_t zoom, std::int32_t x, std::int32_t y) = 0;
    virtual void setEyesRange(float v) = 0;
    virtual void setCheekboneRange(std::int32_t v) = 0;
    virtual void setCheeksRange(std::int32_t v) = 0;
    virtual void setChinRange(std::int32_t v) = 0;
    virtual void setEyesEnable(bool on) = 0;
    virtual void setCheekboneEnable(bool on) = 0;
    virtual void setCheeksEnable(bool on) = 0;
    virtual void setChinEnable(bool on) = 0;
    virtual void Set16To9(bool on) = 0;
};
