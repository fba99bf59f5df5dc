#pragma once

#include "src/effects/EffectRunner.h"

#include "platform/gpu/GlBuffer.h"
#include "platform/gpu/GlContext.h"
#include "platform/gpu/GlProgram.h"

#include <memory>

// Runs all passes with one compute program over packed pixels in storage
// buffers, copying each pass's output back into the frame buffer before the
// next, and reads the last output back into the frame. Needs OpenGL 4.3.
class ComputeEffectRunner : public EffectRunner {
public:
    static constexpr ov::gpu::GlVersion kVersion {4, 3};

    // `ceiling` is the highest OpenGL version this runner may ask for.
    explicit ComputeEffectRunner(ov::gpu::GlVersion ceiling = {99, 0});
    ~ComputeEffectRunner() override;

    EffectRunnerKind kind() const override { return EffectRunnerKind::Compute; }
    bool setup(int width, int height) override;
    void uploadBackground(const uint32_t* pixels) override;
    void uploadFilter(const uint32_t* pixels) override;
    Result run(const EffectFrame& frame, const EffectParams& params, const EffectKeys& keys) override;

private:
    struct Buffers;
    bool startContext();
    void writeFrame(const EffectFrame& frame);
    void readFrame(const EffectFrame& frame);

    ov::gpu::GlVersion ceiling_;
    std::unique_ptr<ov::gpu::GlContext> context_;
    std::unique_ptr<ov::gpu::GlProgram> program_;
    std::unique_ptr<Buffers> buffers_;
    int width_ = 0;
    int height_ = 0;
    bool ready_ = false;
    // The values the tables in the buffer were made for.
    bool tablesValid_ = false;
    float tablesDerma_ = 0;
    float tablesRate_ = 0;
};
