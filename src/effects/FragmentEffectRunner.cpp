/*
 * Runs the effect passes as OpenGL draws, one fragment program for each step, and reads the last
 * picture back into the caller's frame. setup starts a device once and makes the textures for the
 * frame size; run then draws the planned steps, each reading what the one before drew. Copies of
 * the background and filter stay in ordinary memory, so that after a lost context run can rebuild
 * everything and go on. GL work happens inside a GlContext::Scope, which therefore has to be open
 * wherever a Device is made, used or destroyed.
 */
#include "src/effects/FragmentEffectRunner.h"

#include "platform/gpu/GlProgram.h"
#include "platform/gpu/GlTexture.h"
#include "src/effects/EffectTables.h"
#include "src/effects/HueBoundaries.h"

#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <vector>

using ov::gpu::GlContext;
using ov::gpu::GlProgram;
using ov::gpu::GlTexture;

namespace {

constexpr GLuint kFrameUnit = 0;
constexpr GLuint kBackUnit = 1;
constexpr GLuint kFilterUnit = 2;
constexpr GLuint kColumnsUnit = 3;

const char* passResource(EffectStep step)
{
    switch (step) {
    case EffectStep::Stretch:
        return ":/effects/fragment_stretch.glsl";
    case EffectStep::Colour:
        return ":/effects/fragment_main.glsl";
    case EffectStep::Bilateral:
        return ":/effects/fragment_bilateral.glsl";
    case EffectStep::Sharpen:
        return ":/effects/fragment_sharpen.glsl";
    }
    return "";
}

} // namespace

// Everything that belongs to one context. Its destructor makes GL calls and gl refers to functions
// got from the context, so it must go before the context does, with that context current. The
// table flags live here too, so a new device begins with nothing marked as sent.
struct FragmentEffectRunner::Device {
    explicit Device(const ov::gpu::GlFunctions& functions)
        : gl(functions)
    {
    }
    ~Device()
    {
        gl.DeleteVertexArrays(1, &vertexArray);
        gl.DeleteTextures(1, &columns);
    }

    const ov::gpu::GlFunctions& gl;
    std::array<std::unique_ptr<GlProgram>, 4> programs; // by EffectStep
    GLuint vertexArray = 0;
    GLuint columns = 0; // the stretch's source columns, one integer texel each
    std::unique_ptr<GlTexture> source;
    std::unique_ptr<GlTexture> background;
    std::unique_ptr<GlTexture> filter;
    std::array<std::unique_ptr<GlTexture>, 2> targets;
    // The values the columns texture and the smoothing's weights were last
    // given for; tables are sent again only when these change.
    bool columnsValid = false;
    float columnsRate = 0;
    bool spatialValid = false;
    float spatialSigma = 0;
};

namespace {

bool sameBits(float a, float b)
{
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

} // namespace

FragmentEffectRunner::FragmentEffectRunner(ov::gpu::GlVersion ceiling)
    : ceiling_(ceiling)
{
}

FragmentEffectRunner::~FragmentEffectRunner()
{
    releaseDevice();
}

// Leaves no device and no context, whatever stage set-up had reached. The second reset does
// nothing once the first has run.
void FragmentEffectRunner::releaseDevice()
{
    if (context_) {
        GlContext::Scope scope(*context_);
        device_.reset();
    }
    device_.reset();
    context_.reset();
}

// Makes the context and the four programs. A failure may leave a half-made device behind; both
// callers then call releaseDevice.
bool FragmentEffectRunner::startDevice()
{
    if (ceiling_ < kVersion) {
        return false;
    }
    context_ = GlContext::create(kVersion);
    if (!context_) {
        return false;
    }
    GlContext::Scope scope(*context_);
    const auto& gl = context_->gl();
    device_ = std::make_unique<Device>(gl);
    for (EffectStep step : {EffectStep::Stretch, EffectStep::Colour, EffectStep::Bilateral, EffectStep::Sharpen}) {
        auto program = std::make_unique<GlProgram>(gl);
        const bool built = program->build({{GL_VERTEX_SHADER, {":/effects/fragment_vertex.glsl"}},
            {GL_FRAGMENT_SHADER,
                {":/effects/fragment_head.glsl", ":/effects/effect_math.glsl", ":/effects/fragment_tail.glsl",
                    passResource(step)}}});
        if (!built) {
            std::fprintf(stderr, "effect fragment program: %s\n", program->error().c_str());
            return false;
        }
        // GL keeps uniform values with their program, so units and hue tables are set once here
        // and render sends the rest.
        gl.UseProgram(program->id());
        gl.Uniform1i(program->uniform("BaseTex"), kFrameUnit);
        gl.Uniform1i(program->uniform("blendTex1"), kBackUnit);
        gl.Uniform1i(program->uniform("filterTex"), kFilterUnit);
        gl.Uniform1i(program->uniform("stretchColumns"), kColumnsUnit);
        gl.Uniform4iv(program->uniform("hueBoundary"), 91, HueBoundaries::packed().data());
        // Sent as integers, four to a vector, so kSineCount has to be a multiple of 4 for the
        // whole table to arrive.
        gl.Uniform4iv(program->uniform("hueSines"), EffectTables::kSineCount / 4, EffectTables::sineBits().data());
        device_->programs[static_cast<size_t>(step)] = std::move(program);
    }
    gl.UseProgram(0);
    gl.GenVertexArrays(1, &device_->vertexArray);
    gl.GenTextures(1, &device_->columns);
    return true;
}

// Serves both a new size and a rebuilt device. The programs stay, so just what depends on the size
// is made here.
bool FragmentEffectRunner::makeTextures()
{
    GlContext::Scope scope(*context_);
    if (!scope.ok()) {
        return false;
    }
    Device& d = *device_;
    // Errors left by an earlier failed set-up must not fail this one.
    while (d.gl.GetError() != GL_NO_ERROR) { }
    d.targets = {};
    d.source = std::make_unique<GlTexture>(d.gl, width_, height_);
    d.background = std::make_unique<GlTexture>(d.gl, width_, height_);
    d.filter = std::make_unique<GlTexture>(d.gl, width_, height_);
    d.targets[0] = std::make_unique<GlTexture>(d.gl, width_, height_);
    d.targets[1] = std::make_unique<GlTexture>(d.gl, width_, height_);
    const bool complete = d.source->complete() && d.background->complete() && d.filter->complete()
        && d.targets[0]->complete() && d.targets[1]->complete();
    if (!complete) {
        return false;
    }
    d.gl.ActiveTexture(GL_TEXTURE0 + kColumnsUnit);
    d.gl.BindTexture(GL_TEXTURE_2D, d.columns);
    // Integer textures cannot be filtered, and without GL_NEAREST this one would be incomplete.
    d.gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    d.gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    d.gl.TexImage2D(GL_TEXTURE_2D, 0, GL_R32I, width_, 1, 0, GL_RED_INTEGER, GL_INT, nullptr);
    // The new texture has no contents yet, so the next stretch has to send its columns even at the
    // same rate.
    d.columnsValid = false;
    d.gl.ActiveTexture(GL_TEXTURE0);
    if (d.gl.GetError() != GL_NO_ERROR) {
        return false;
    }
    // Fresh textures take the kept copies: zeros straight after setup, the last uploaded pictures
    // after a lost context.
    d.background->upload(reinterpret_cast<const uint8_t*>(background_.data()), width_ * 4);
    d.filter->upload(reinterpret_cast<const uint8_t*>(filter_.data()), width_ * 4);
    return true;
}

// ready_ stays false until all has worked. If just the textures fail, the device is kept, so a
// later call need not build the programs again.
bool FragmentEffectRunner::setup(int width, int height)
{
    ready_ = false;
    if (width <= 0 || height <= 0) {
        return false;
    }
    if (!device_ && !startDevice()) {
        releaseDevice();
        return false;
    }
    width_ = width;
    height_ = height;
    const size_t count = static_cast<size_t>(width) * height;
    background_.assign(count, 0);
    filter_.assign(count, 0);
    ready_ = makeTextures();
    return ready_;
}

// The copy is made even while there is no device after a loss; makeTextures uploads it later.
// pixels must hold width_ * height_ values without padding.
void FragmentEffectRunner::uploadBackground(const uint32_t* pixels)
{
    if (!ready_) {
        return;
    }
    std::memcpy(background_.data(), pixels, background_.size() * 4);
    if (device_) {
        GlContext::Scope scope(*context_);
        device_->background->upload(reinterpret_cast<const uint8_t*>(pixels), width_ * 4);
    }
}

void FragmentEffectRunner::uploadFilter(const uint32_t* pixels)
{
    if (!ready_) {
        return;
    }
    std::memcpy(filter_.data(), pixels, filter_.size() * 4);
    if (device_) {
        GlContext::Scope scope(*context_);
        device_->filter->upload(reinterpret_cast<const uint8_t*>(pixels), width_ * 4);
    }
}

// Zeroes all four bytes of each pixel and leaves any padding after a row alone.
EffectRunner::Result FragmentEffectRunner::blacken(const EffectFrame& frame)
{
    for (int y = 0; y < frame.height; ++y) {
        std::memset(frame.pixels + static_cast<size_t>(y) * frame.stride, 0, static_cast<size_t>(frame.width) * 4);
    }
    return Result::Blackened;
}

EffectRunner::Result FragmentEffectRunner::run(
    const EffectFrame& frame, const EffectParams& params, const EffectKeys& keys)
{
    if (!ready_ || frame.width != width_ || frame.height != height_) {
        return Result::Unchanged;
    }
    // An empty plan needs no GL, so such frames are processed even while the context is lost.
    if (effectivePlan(params, kind()).empty()) {
        makeOpaque(frame);
        return Result::Processed;
    }
    if (lost_) {
        // The reset: everything is made again in a new context.
        if (!startDevice() || !makeTextures()) {
            releaseDevice();
            return blacken(frame);
        }
        lost_ = false;
    }
    bool lostNow = false;
    {
        GlContext::Scope scope(*context_);
        lostNow = !scope.ok() || context_->isLost();
        if (!lostNow) {
            render(frame, params, keys);
        }
    }
    if (lostNow) {
        // This frame is blackened, and the rebuild waits for the next run with a step to draw. If
        // it fails, lost_ stays set and later runs try again. The scope above has ended by now,
        // because releaseDevice destroys the context it refers to.
        lost_ = true;
        releaseDevice();
        return blacken(frame);
    }
    return Result::Processed;
}

// Needs a current context and a plan with at least one step, both seen to by run. Three steps go
// from source to targets[0], targets[1] and targets[0] again, so no draw reads the texture it
// writes.
void FragmentEffectRunner::render(const EffectFrame& frame, const EffectParams& params, const EffectKeys& keys)
{
    Device& d = *device_;
    const auto& gl = d.gl;
    d.source->upload(frame.pixels, frame.stride);
    d.background->bind(kBackUnit);
    d.filter->bind(kFilterUnit);
    gl.BindVertexArray(d.vertexArray);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_BLEND);

    const GlTexture* input = d.source.get();
    size_t next = 0;
    for (EffectStep step : effectivePlan(params, kind())) {
        const GlProgram& program = *d.programs[static_cast<size_t>(step)];
        gl.UseProgram(program.id());
        switch (step) {
        case EffectStep::Stretch:
            gl.Uniform1f(program.uniform("sigma"), params[EffectParams::StretchRate]);
            if (!d.columnsValid || !sameBits(d.columnsRate, params[EffectParams::StretchRate])) {
                d.columnsRate = params[EffectParams::StretchRate];
                d.columnsValid = true;
                const std::vector<int32_t> columns
                    = EffectTables::stretchColumns(width_, params[EffectParams::StretchRate]);
                gl.ActiveTexture(GL_TEXTURE0 + kColumnsUnit);
                gl.BindTexture(GL_TEXTURE_2D, d.columns);
                gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
                gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, 1, GL_RED_INTEGER, GL_INT, columns.data());
                gl.ActiveTexture(GL_TEXTURE0);
            }
            break;
        case EffectStep::Colour: {
            // The first twelve values go to the shader as one array, so their order in
            // EffectParams is part of its interface.
            gl.Uniform1fv(program.uniform("Whitening"), 12, params.values.data());
            const GLint flags[3] = {params.flags[0], params.flags[1], params.flags[2]};
            gl.Uniform1iv(program.uniform("BackGround"), 3, flags);
            gl.Uniform2f(program.uniform("chromaKey"), keys.chromaKey[0], keys.chromaKey[1]);
            gl.Uniform4f(
                program.uniform("colorKey"), keys.colorKey[0], keys.colorKey[1], keys.colorKey[2], keys.colorKey[3]);
            break;
        }
        case EffectStep::Bilateral: {
            if (!d.spatialValid || !sameBits(d.spatialSigma, params[EffectParams::Derma])) {
                d.spatialSigma = params[EffectParams::Derma];
                d.spatialValid = true;
                gl.Uniform1f(program.uniform("sigma"), params[EffectParams::Derma]);
                const std::array<int32_t, 12> spatial = EffectTables::spatialWeights(params[EffectParams::Derma]);
                gl.Uniform4iv(program.uniform("spatialWeights"), 3, spatial.data());
            }
            break;
        }
        case EffectStep::Sharpen:
            gl.Uniform1f(program.uniform("sigma"), params[EffectParams::Sharpening]);
            break;
        }
        const GlTexture& target = *d.targets[next];
        target.bindAsTarget();
        input->bind(kFrameUnit);
        // No vertex buffer is set up, so the four corners of the strip have to come from the
        // vertex shader.
        gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        input = &target;
        next = 1 - next;
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    // By now input is the target of the last step, which holds the finished frame.
    input->readBack(frame.pixels, frame.stride);
    gl.UseProgram(0);
    gl.BindVertexArray(0);
}
