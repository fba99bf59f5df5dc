#pragma once

#include "src/effects/EffectRunner.h"

#include "platform/gpu/GlContext.h"

#include <memory>
#include <vector>

// Runs the passes as a chain of full-frame fragment programs (stretch, main
// effect, smoothing, sharpening), each drawing into a texture that the next
// reads, and reads the last one back into the frame. Needs OpenGL 3.3.
// When the driver reports the context lost, that frame is black and the next
// frame makes the context and everything in it anew.
class FragmentEffectRunner : public EffectRunner {
public:
    static constexpr ov::gpu::GlVersion kVersion {3, 3};

    explicit FragmentEffectRunner(ov::gpu::GlVersion ceiling = {99, 0});
    ~FragmentEffectRunner() override;

    EffectRunnerKind kind() const override { return EffectRunnerKind::Fragment; }
    bool setup(int width, int height) override;
    void uploadBackground(const uint32_t* pixels) override;
    void uploadFilter(const uint32_t* pixels) override;
    Result run(const EffectFrame& frame, const EffectParams& params, const EffectKeys& keys) override;

    // The context, so tests can make the driver's loss report happen.
    ov::gpu::GlContext* context() const { return context_.get(); }

private:
    struct Device;
    bool startDevice();
    bool makeTextures();
    void releaseDevice();
    Result blacken(const EffectFrame& frame);
    void render(const EffectFrame& frame, const EffectParams& params, const EffectKeys& keys);

    ov::gpu::GlVersion ceiling_;
    std::unique_ptr<ov::gpu::GlContext> context_;
    std::unique_ptr<Device> device_;
    int width_ = 0;
    int height_ = 0;
    bool ready_ = false;
    bool lost_ = false;
    // Kept on this side so a remade context gets them again.
    std::vector<uint32_t> background_;
    std::vector<uint32_t> filter_;
};
