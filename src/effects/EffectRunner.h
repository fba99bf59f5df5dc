#pragma once

#include "picture/PictureView.h"
#include "src/effects/EffectKeys.h"
#include "src/effects/EffectParams.h"

#include <cstdint>
#include <ostream>
#include <vector>

enum class EffectRunnerKind { Compute, Fragment, Cpu, FastCpu };

enum class EffectStep { Stretch, Colour, Bilateral, Sharpen };

// The frame the runners work on, in place.
using EffectFrame = PictureView;

// One way of running the effect passes. The effect pass holds one for its
// whole life; all runners compute the same maths.
class EffectRunner {
public:
    enum class Result {
        Processed, // the frame holds the result
        Unchanged, // the runner could not run; the frame is as it came
        Blackened // the device was lost; the frame is all zero bytes
    };

    virtual ~EffectRunner() = default;
    virtual EffectRunnerKind kind() const = 0;
    // Sets the runner up for frames of this size; false leaves it unable to
    // run until the next set-up.
    virtual bool setup(int width, int height) = 0;
    // Frame-sized pictures (width * height packed pixels), kept until the next
    // upload or set-up.
    virtual void uploadBackground(const uint32_t* pixels) = 0;
    virtual void uploadFilter(const uint32_t* pixels) = 0;
    // Runs the passes over the frame in place.
    virtual Result run(const EffectFrame& frame, const EffectParams& params, const EffectKeys& keys) = 0;

    // The passes a runner of this kind runs for these values, in order. The
    // compute runner and the processor skip the stretch at rates <= 0 and
    // run smoothing and sharpening for any value but zero; the fragment runner
    // always runs the stretch (a copy at rates <= 0) and the other two only
    // for values above zero.
    static std::vector<EffectStep> plan(const EffectParams& params, EffectRunnerKind kind);
    // Whether a pass leaves every level as it came (it then only makes the
    // frame opaque): a colour pass with nothing to do, a stretch at rates
    // <= 0, a smoothing of sigma zero, a sharpening whose offset rounds to
    // zero.
    static bool passChangesNothing(EffectStep step, const EffectParams& params);
    // The plan without the passes that change nothing.
    static std::vector<EffectStep> effectivePlan(const EffectParams& params, EffectRunnerKind kind);
    // The sharpening's sample offset in 1/1024 pixel.
    static int sharpenOffset(float sharpening);
    // What a run with no pass left gives: the frame, opaque.
    static void makeOpaque(const EffectFrame& frame);
};

// Names for test and benchmark output.
inline const char* effectRunnerName(EffectRunnerKind kind)
{
    switch (kind) {
    case EffectRunnerKind::Compute:
        return "compute";
    case EffectRunnerKind::Fragment:
        return "fragment";
    case EffectRunnerKind::Cpu:
        return "processor";
    case EffectRunnerKind::FastCpu:
        return "fast processor";
    }
    return "";
}

inline void PrintTo(EffectRunnerKind kind, std::ostream* out)
{
    *out << effectRunnerName(kind);
}
