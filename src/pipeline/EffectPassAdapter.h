#pragma once

#include "src/pipeline/PipelineEffectPass.h"

#include <memory>

class EffectPass;

// The engine's effect pass (graphics runner, processor fallback) behind the
// pipeline's step.
class EffectPassAdapter : public PipelineEffectPass {
public:
    EffectPassAdapter();
    ~EffectPassAdapter() override;

    Kind kind() const override;
    void setKeyColour(const QColor& colour) override;
    void setFilter(const QImage& picture) override;
    bool process(QImage& frame, const EffectParams& params, const QImage* background) override;

private:
    std::unique_ptr<EffectPass> pass_;
};
