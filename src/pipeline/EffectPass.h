#pragma once

#include <QImage>

#include <cstdint>

// The 14 values and 3 flags that the effect pass takes per frame, in order.
struct EffectParameters {
    float values[14] = {};
    bool backgroundPresent = false;
    bool matOn = false;
    bool blendPresent = false;
};

// The graphics effect pass as the pipeline drives it: set up for a frame
// size, given the key colour, background and filter pictures, the frame and
// the parameters, then run into the caller's buffer.
class EffectPass {
public:
    // Compute passes need no separate warp source; fragment passes do.
    enum class Kind { Compute, Fragment };

    virtual ~EffectPass() = default;
    virtual Kind kind() const = 0;
    virtual bool setUp(int width, int height) = 0;
    virtual void setColorKey(const float rgba[4]) = 0;
    virtual void setChromaKey(float cb, float cr) = 0;
    virtual void uploadBackground(const QImage& picture) = 0;
    virtual void uploadFilterPicture(const QImage& picture) = 0;
    virtual void uploadStretchSource(const QImage& frame) = 0;
    virtual void upload(const QImage& frame) = 0;
    virtual void setParameters(const EffectParameters& parameters) = 0;
    // Writes width x height x 4 bytes.
    virtual bool run(std::uint8_t* output) = 0;
};
