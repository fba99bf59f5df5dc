#pragma once

#include "src/effects/EffectParams.h"

#include <QColor>
#include <QImage>

// The effect pass as the per-frame step drives it: the key colour, the
// filter picture, then one frame at a time with its parameter block and,
// when there is one, the colour-key backdrop.
class PipelineEffectPass {
public:
    // Which runner carries the pass: graphics compute, graphics fragment
    // programs, or the processor.
    enum class Kind { Compute, Fragment, Processor };

    virtual ~PipelineEffectPass() = default;
    virtual Kind kind() const = 0;
    virtual void setKeyColour(const QColor& colour) = 0;
    virtual void setFilter(const QImage& picture) = 0;
    // In place; false when the frame was left as it came.
    virtual bool process(QImage& frame, const EffectParams& params, const QImage* background) = 0;
};
