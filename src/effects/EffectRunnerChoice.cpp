/*
 * Picks the runner for the effect pass by trying the ranked factories until one can be set up, and
 * logs the pick. Two process-wide answers steer the choice: the renderer name from a short-lived
 * OpenGL probe, and whether that name and the device list point to a real graphics processor. Both
 * are kept in function statics, so a driver or device that changes later goes unnoticed until the
 * process restarts.
 */
#include "src/effects/EffectRunnerChoice.h"

#include "src/effects/ComputeEffectRunner.h"
#include "src/effects/FastEffectRunner.h"
#include "src/effects/FragmentEffectRunner.h"

#include "platform/tracewell/Logger.h"

#include <algorithm>
#include <atomic>
#include <cctype>

namespace {

using RunnerFactory = std::unique_ptr<EffectRunner> (*)(const EffectRunnerOptions&);

std::unique_ptr<EffectRunner> makeCompute(const EffectRunnerOptions& options)
{
    return std::make_unique<ComputeEffectRunner>(options.glCeiling);
}

std::unique_ptr<EffectRunner> makeFragment(const EffectRunnerOptions& options)
{
    return std::make_unique<FragmentEffectRunner>(options.glCeiling);
}

// Takes the options only to match RunnerFactory; no OpenGL ceiling applies to this runner.
std::unique_ptr<EffectRunner> makeFast(const EffectRunnerOptions&)
{
    return std::make_unique<FastEffectRunner>();
}

// The array order is the ranking. chooseEffectRunner() treats every entry other than makeFast as a
// graphics runner, so a second processor entry would need that test extended.
constexpr RunnerFactory kRankedRunners[] = {makeCompute, makeFragment, makeFast};

std::string lower(std::string text)
{
    // The unsigned char parameter matters: std::tolower is undefined for the negative values a
    // plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Why the graphics runners were passed over, for the log.
std::string whyNoGraphics(bool graphicsSkipped)
{
    // Asked before openGlRenderer(), whose probe could load a driver just to word a log line.
    if (graphicsSkipped && !ov::gpu::GlContext::hasGraphicsDevice()) {
        return ", no graphics processor here";
    }
    const std::string& renderer = openGlRenderer();
    return renderer.empty() ? ", no OpenGL here"
        : graphicsSkipped   ? ", OpenGL renderer \"" + renderer + "\" is a software renderer"
                            : ", OpenGL renderer \"" + renderer + "\" could not start the graphics runners";
}

// Once per process and runner kind: a pass made again with the same kind
// says nothing new.
void logChoice(const EffectRunner& runner, bool graphicsSkipped)
{
    static std::atomic<int> lastKind {-1};
    // Only the last kind is remembered: Compute, Compute, FastCpu, Compute logs three lines.
    if (lastKind.exchange(static_cast<int>(runner.kind())) == static_cast<int>(runner.kind())) {
        return;
    }
    std::string line = std::string(" effect pass runs on the ") + effectRunnerName(runner.kind()) + " runner";
    if (runner.kind() == EffectRunnerKind::FastCpu) {
        line += std::string(" (") + static_cast<const FastEffectRunner&>(runner).target() + ")";
        line += whyNoGraphics(graphicsSkipped);
    } else {
        line += ", OpenGL renderer \"" + openGlRenderer() + "\"";
    }
    OV_LOG(ov::logger::kNotice, "src\\effectpass", __LINE__, line);
}

} // namespace

const std::string& openGlRenderer()
{
    // A failed probe is cached as well, as an empty name, and is not tried again.
    static const std::string name = [] {
        std::unique_ptr<ov::gpu::GlContext> context = ov::gpu::GlContext::create({3, 3});
        if (!context) {
            return std::string();
        }
        ov::gpu::GlContext::Scope scope(*context);
        if (!scope.ok() || !context->gl().GetString) {
            return std::string();
        }
        const auto* text = reinterpret_cast<const char*>(context->gl().GetString(GL_RENDERER));
        // Copied into a string because the text belongs to the context, which is destroyed when
        // the lambda returns.
        return text ? std::string(text) : std::string();
    }();
    return name;
}

bool graphicsProcessorHere()
{
    // Without a graphics device no context can be anything but a software
    // renderer: the driver is then never loaded to ask it.
    static const bool here = ov::gpu::GlContext::hasGraphicsDevice() && !isSoftwareRenderer(openGlRenderer());
    // A failed probe leaves a name that matches no software renderer, so with a device listed this
    // is still true and the graphics runners get their chance in setup().
    return here;
}

bool isSoftwareRenderer(const std::string& renderer)
{
    const std::string name = lower(renderer);
    for (const char* software : {"llvmpipe", "softpipe", "swrast"}) {
        if (name.find(software) != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::unique_ptr<EffectRunner> chooseEffectRunner(const EffectRunnerOptions& options, int width, int height)
{
    const bool skipGraphics = !options.acceptSoftwareRenderer && !graphicsProcessorHere();
    for (RunnerFactory make : kRankedRunners) {
        if (skipGraphics && make != makeFast) {
            continue;
        }
        std::unique_ptr<EffectRunner> runner = make(options);
        // A runner that refuses the size is destroyed before the next one is made.
        if (!runner->setup(width, height)) {
            continue;
        }
        logChoice(*runner, skipGraphics);
        return runner;
    }
    // Reached when every runner tried has failed its set-up, so callers must handle null.
    return nullptr;
}
