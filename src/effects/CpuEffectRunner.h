#pragma once

#include "src/effects/EffectRunner.h"

// Runs the reference effect maths on the processor (all cores), as it is
// written: the yardstick in tests and benchmarks. Frames in use go through
// FastEffectRunner, which gives the same bytes.
class CpuEffectRunner : public EffectRunner {
public:
    EffectRunnerKind kind() const override { return EffectRunnerKind::Cpu; }
    bool setup(int width, int height) override;
    void uploadBackground(const uint32_t* pixels) override;
    void uploadFilter(const uint32_t* pixels) override;
    Result run(const EffectFrame& frame, const EffectParams& params, const EffectKeys& keys) override;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint32_t> frame_;
    std::vector<uint32_t> background_;
    std::vector<uint32_t> filter_;
};
