/*
 * Takes frames of any size through one lazily chosen runner. process() sets the runner up again
 * when the frame size changes, uploads the background it is given and any pending filter, then
 * runs the steps in place. The filter is kept here at its original size, so each new frame size
 * scales from the source and not from an earlier scaling.
 */
#include "src/effects/EffectPass.h"

#include "picture/ImageScaling.h"

#include <cstring>

namespace {

std::vector<uint32_t> packRows(const EffectPicture& picture)
{
    std::vector<uint32_t> packed(static_cast<size_t>(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y) {
        std::memcpy(packed.data() + static_cast<size_t>(y) * picture.width,
            picture.pixels + static_cast<size_t>(y) * picture.stride, static_cast<size_t>(picture.width) * 4);
    }
    return packed;
}

} // namespace

EffectPass::EffectPass(const EffectRunnerOptions& options)
    : options_(options)
    , keys_(EffectKeys::fromColour(0, 0, 0, 255))
{
}

EffectPass::~EffectPass() = default;

EffectRunner& EffectPass::runner() const
{
    if (!runner_) {
        runner_ = chooseEffectRunner(options_, kFirstWidth, kFirstHeight);
        // The chosen runner comes set up for this size, so a first frame of 640 x 480 needs no
        // further setup().
        width_ = kFirstWidth;
        height_ = kFirstHeight;
        ready_ = true;
    }
    return *runner_;
}

void EffectPass::reportFirstFrame()
{
    if (stateReported_) {
        return;
    }
    // Set before the call and also without a callback, so a callback installed after the first
    // frame is not told.
    stateReported_ = true;
    if (stateCallback_) {
        stateCallback_(std::make_shared<bool>(fragmentRunnerInUse()));
    }
}

void EffectPass::setKeyColour(int red, int green, int blue, int alpha)
{
    keys_ = EffectKeys::fromColour(red, green, blue, alpha);
}

void EffectPass::setFilter(const EffectPicture& picture)
{
    if (!picture.pixels || picture.width <= 0 || picture.height <= 0) {
        return;
    }
    // A packed copy, so the caller's pixels need not outlive the call; scaling waits for
    // process(), where the frame size is known.
    filterSource_ = packRows(picture);
    filterWidth_ = picture.width;
    filterHeight_ = picture.height;
    filterPending_ = true;
}

std::vector<uint32_t> EffectPass::fitToFrame(const EffectPicture& picture) const
{
    if (picture.width == width_ && picture.height == height_) {
        return packRows(picture);
    }
    const std::vector<uint32_t> packed = packRows(picture);
    return ImageScaling::scaleToCover(packed.data(), picture.width, picture.height, width_, height_);
}

void EffectPass::uploadFilter()
{
    const EffectPicture source {
        reinterpret_cast<const uint8_t*>(filterSource_.data()), filterWidth_, filterHeight_, filterWidth_ * 4};
    runner().uploadFilter(fitToFrame(source).data());
    filterPending_ = false;
}

bool EffectPass::process(
    uint8_t* bgra, int width, int height, int stride, const EffectParams& params, const EffectPicture* background)
{
    if (!bgra || width <= 0 || height <= 0) {
        return false;
    }
    // Has to come before the size check, since the first call fills width_ and height_.
    EffectRunner& chosen = runner();
    if (width != width_ || height != height_) {
        width_ = width;
        height_ = height;
        ready_ = chosen.setup(width, height);
        // A new setup() discards the runner's filter picture, so a stored one is sent again. A
        // failed size is remembered too: setup() is tried again only when the size changes.
        filterPending_ = !filterSource_.empty();
    }
    // A runner that could not be set up for this size has written nothing:
    // the frame goes on as it came.
    if (!ready_) {
        return false;
    }
    if (background && background->pixels && background->width > 0 && background->height > 0) {
        chosen.uploadBackground(fitToFrame(*background).data());
    }
    if (filterPending_) {
        uploadFilter();
    }
    const EffectFrame frame {bgra, width, height, stride};
    return chosen.run(frame, params, keys_) != EffectRunner::Result::Unchanged;
}
