#pragma once

#include "src/effects/EffectKeys.h"
#include "src/effects/EffectParams.h"
#include "src/effects/EffectRunner.h"
#include "src/effects/EffectRunnerChoice.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// A 32-bit picture (bytes blue, green, red, alpha) handed to the pass; its rows
// are in the same order as the frame's.
using EffectPicture = ConstPictureView;

// The pipeline's effect pass: colour, filter, colour key, skin smoothing,
// sharpening and stretch over one frame at a time. It picks its runner once,
// when it is first needed (set up for 640 x 480), so that a program that never
// runs an effect never loads a graphics driver; calls may come from any
// thread, one at a time.
class EffectPass {
public:
    static constexpr int kFirstWidth = 640;
    static constexpr int kFirstHeight = 480;

    // Receives true when the fragment runner is in use (the compute runner
    // could not start and the fragment runner could), false otherwise.
    using StateCallback = std::function<void(std::shared_ptr<bool>)>;

    explicit EffectPass(const EffectRunnerOptions& options = {});
    ~EffectPass();
    EffectPass(const EffectPass&) = delete;
    EffectPass& operator=(const EffectPass&) = delete;

    EffectRunnerKind runnerKind() const { return runner().kind(); }
    bool fragmentRunnerInUse() const { return runnerKind() == EffectRunnerKind::Fragment; }

    void setStateCallback(StateCallback callback) { stateCallback_ = std::move(callback); }
    // Called by the pipeline at its first processed frame: reports the runner
    // state once.
    void reportFirstFrame();

    // The colour key's colour (0-255 each); the key constants follow from it.
    void setKeyColour(int red, int green, int blue, int alpha);
    const EffectKeys& keys() const { return keys_; }

    // A new filter picture; it is scaled to cover each frame size it meets.
    void setFilter(const EffectPicture& picture);

    // Runs the passes over the frame in place. `background`, when given, is
    // this frame's colour-key backdrop, scaled to cover the frame if its size
    // differs. Returns false when the frame was left as it came (no runner
    // could be set up for its size); a lost graphics context gives a frame of
    // zero bytes and true.
    bool process(uint8_t* bgra, int width, int height, int stride, const EffectParams& params,
        const EffectPicture* background = nullptr);

    EffectRunner& runner() const;

private:
    std::vector<uint32_t> fitToFrame(const EffectPicture& picture) const;
    void uploadFilter();

    EffectRunnerOptions options_;
    mutable std::unique_ptr<EffectRunner> runner_;
    StateCallback stateCallback_;
    bool stateReported_ = false;
    EffectKeys keys_;
    mutable int width_ = 0;
    mutable int height_ = 0;
    mutable bool ready_ = false;
    std::vector<uint32_t> filterSource_;
    int filterWidth_ = 0;
    int filterHeight_ = 0;
    bool filterPending_ = false;
};
