#include "src/effects/EffectRunnerChoice.h"

#include "src/effects/ComputeEffectRunner.h"
#include "src/effects/CpuEffectRunner.h"
#include "src/effects/FragmentEffectRunner.h"

#include "platform/tracewell/Logger.h"

#include <atomic>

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

std::unique_ptr<EffectRunner> makeCpu(const EffectRunnerOptions&)
{
    return std::make_unique<CpuEffectRunner>();
}

constexpr RunnerFactory kRankedRunners[] = {makeCompute, makeFragment, makeCpu};

} // namespace

std::unique_ptr<EffectRunner> chooseEffectRunner(const EffectRunnerOptions& options, int width, int height)
{
    for (RunnerFactory make : kRankedRunners) {
        std::unique_ptr<EffectRunner> runner = make(options);
        if (!runner->setup(width, height)) {
            continue;
        }
        if (runner->kind() == EffectRunnerKind::Cpu) {
            static std::atomic<bool> logged {false};
            if (!logged.exchange(true)) {
                OV_LOG(ov::logger::kFailure, "src\\effectpass", __LINE__,
                    " no OpenGL context for the effect pass, effects run on the processor");
            }
        }
        return runner;
    }
    return nullptr;
}
