/*
 * Applies the effect steps on the processor through EffectReference. run() copies the frame into
 * packed storage, has the steps worked out there and copies the rows back, so setup() must have
 * succeeded for the same size first.
 */
#include "src/effects/CpuEffectRunner.h"

#include "src/effects/EffectReference.h"

#include <cstring>

bool CpuEffectRunner::setup(int width, int height)
{
    if (width <= 0 || height <= 0) {
        return false;
    }
    width_ = width;
    height_ = height;
    const size_t count = static_cast<size_t>(width) * height;
    // Background and filter start as zero words, so run() has full-size pictures to read even
    // before an upload.
    frame_.assign(count, 0);
    background_.assign(count, 0);
    filter_.assign(count, 0);
    return true;
}

void CpuEffectRunner::uploadBackground(const uint32_t* pixels)
{
    std::memcpy(background_.data(), pixels, background_.size() * 4);
}

void CpuEffectRunner::uploadFilter(const uint32_t* pixels)
{
    std::memcpy(filter_.data(), pixels, filter_.size() * 4);
}

EffectRunner::Result CpuEffectRunner::run(const EffectFrame& frame, const EffectParams& params, const EffectKeys& keys)
{
    if (frame.width != width_ || frame.height != height_) {
        return Result::Unchanged;
    }
    const size_t rowBytes = static_cast<size_t>(width_) * 4;
    // Only the row's own pixels are copied; padding up to the stride is neither read nor, on the
    // way back, overwritten.
    for (int y = 0; y < height_; ++y) {
        std::memcpy(frame_.data() + static_cast<size_t>(y) * width_,
            frame.pixels + static_cast<size_t>(y) * frame.stride, rowBytes);
    }
    EffectReference::Inputs inputs {width_, height_, background_.data(), filter_.data(), params, keys};
    EffectReference::run(frame_, inputs, plan(params, kind()));
    for (int y = 0; y < height_; ++y) {
        std::memcpy(frame.pixels + static_cast<size_t>(y) * frame.stride,
            frame_.data() + static_cast<size_t>(y) * width_, rowBytes);
    }
    return Result::Processed;
}
