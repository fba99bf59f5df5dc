/*
 * Runs the effect steps of a frame as dispatches of one compute program. setup() starts the
 * context on its first call and makes the buffers for one frame size; the uploads then fill the
 * filter and background, and run() writes the frame, dispatches once per step and reads the result
 * back. Each successful setup() makes new buffers, so both pictures have to be uploaded again
 * after it. GL work needs the context current: the public methods open a scope for it, and
 * writeFrame() and readFrame() rely on the one run() holds.
 */
#include "src/effects/ComputeEffectRunner.h"

#include "src/effects/EffectTables.h"
#include "src/effects/HueBoundaries.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <vector>

using ov::gpu::GlBuffer;
using ov::gpu::GlContext;
using ov::gpu::GlProgram;

namespace {

// The constant block `globals` as the compute program reads it (std140).
struct Globals {
    uint32_t width = 0; // row stride of every buffer, in pixels
    uint32_t height = 0;
    float values[EffectParams::ValueCount] = {};
    uint32_t isBack = 0;
    uint32_t isMat = 0;
    uint32_t isFilter = 0;
    uint32_t isBulr = 0;
    uint32_t isSharpening = 0;
    uint32_t isStretchRate = 0;
    float chromaKey1 = 0;
    float chromaKey2 = 0;
    float pixelSize1 = 0;
    float pixelSize2 = 0;
    float colorKey[4] = {};
    uint32_t outWidth = 0;
    uint32_t outHeight = 0;
};
// 32 words of four bytes without padding: 2 sizes, 14 values, 6 switches, 4 key and pixel sizes, 4
// colour parts and 2 output sizes. run() sends the raw bytes, so a member added or moved here has
// to be matched in the shader's block.
static_assert(sizeof(Globals) == 128);

constexpr GLuint kFrameBinding = 0;
constexpr GLuint kFilterBinding = 2;
constexpr GLuint kBackBinding = 3;
constexpr GLuint kOutBinding = 4;
constexpr GLuint kTablesBinding = 5;
// Uniform blocks are numbered apart from storage buffers, so this 0 does not clash with
// kFrameBinding.
constexpr GLuint kGlobalsBinding = 0;
constexpr GLuint kGroupSize = 16;

} // namespace

// The buffers for one frame size, replaced as a whole when the size changes. The four picture
// buffers have the same length, one packed word per pixel.
struct ComputeEffectRunner::Buffers {
    Buffers(const ov::gpu::GlFunctions& gl, size_t bytes, size_t tableBytes)
        : frame(gl, bytes)
        , filter(gl, bytes)
        , back(gl, bytes)
        , out(gl, bytes)
        , globals(gl, sizeof(Globals))
        , tables(gl, tableBytes)
    {
    }
    GlBuffer frame;
    GlBuffer filter;
    GlBuffer back;
    GlBuffer out;
    GlBuffer globals;
    GlBuffer tables;
    std::vector<uint32_t> rows; // packs frames whose stride is wider than their rows
};

ComputeEffectRunner::ComputeEffectRunner(ov::gpu::GlVersion ceiling)
    : ceiling_(ceiling)
{
}

ComputeEffectRunner::~ComputeEffectRunner()
{
    // GL names are deleted in the current context, so buffers and program go inside the scope; the
    // context itself is destroyed afterwards, as a member.
    if (context_) {
        GlContext::Scope scope(*context_);
        buffers_.reset();
        program_.reset();
    }
}

bool ComputeEffectRunner::startContext()
{
    if (ceiling_ < kVersion) {
        return false;
    }
    context_ = GlContext::create(kVersion);
    if (!context_ || !context_->gl().DispatchCompute || !context_->gl().MemoryBarrier) {
        context_.reset();
        return false;
    }
    GlContext::Scope scope(*context_);
    program_ = std::make_unique<GlProgram>(context_->gl());
    const bool built = program_->build({{GL_COMPUTE_SHADER,
        {":/effects/compute_head.glsl", ":/effects/effect_math.glsl", ":/effects/compute_main.glsl"}}});
    if (!built) {
        std::fprintf(stderr, "effect compute program: %s\n", program_->error().c_str());
        program_.reset();
        // The context is still set here because the scope above is using it; setup() drops it once
        // this method has returned, so the next setup() starts afresh.
        return false;
    }
    const auto& gl = context_->gl();
    gl.UseProgram(program_->id());
    // Uniform values stay with the program, so the 91 vectors are set once here and not per frame.
    gl.Uniform4iv(program_->uniform("hueBoundary"), 91, HueBoundaries::packed().data());
    gl.UseProgram(0);
    return true;
}

bool ComputeEffectRunner::setup(int width, int height)
{
    // Stays false on every early return below, so a failed setup() turns the uploads and run()
    // into no-ops. True means that context, program and buffers all exist.
    ready_ = false;
    if (!context_) {
        if (!startContext()) {
            context_.reset();
            return false;
        }
    }
    if (width <= 0 || height <= 0) {
        return false;
    }
    GlContext::Scope scope(*context_);
    if (!scope.ok()) {
        return false;
    }
    const auto& gl = context_->gl();
    buffers_.reset();
    // The new tables buffer is empty and the tables depend on the width, so the next run() with
    // steps has to fill it.
    tablesValid_ = false;
    // Takes an earlier error off the record, so that the check below speaks for the allocations.
    gl.GetError();
    buffers_ = std::make_unique<Buffers>(gl, static_cast<size_t>(width) * height * 4,
        (static_cast<size_t>(EffectTables::kColumnOffset) + static_cast<size_t>(width)) * 4);
    if (gl.GetError() != GL_NO_ERROR) {
        buffers_.reset();
        return false;
    }
    width_ = width;
    height_ = height;
    ready_ = true;
    return true;
}

void ComputeEffectRunner::uploadBackground(const uint32_t* pixels)
{
    if (!ready_) {
        return;
    }
    GlContext::Scope scope(*context_);
    // The whole buffer is written, so the caller has to supply width * height packed pixels
    // without row padding.
    buffers_->back.write(pixels, buffers_->back.size());
}

void ComputeEffectRunner::uploadFilter(const uint32_t* pixels)
{
    if (!ready_) {
        return;
    }
    GlContext::Scope scope(*context_);
    buffers_->filter.write(pixels, buffers_->filter.size());
}

void ComputeEffectRunner::writeFrame(const EffectFrame& frame)
{
    // With a width of 640 a stride of 2560 goes up in one write; a wider stride is first packed
    // row by row, since the shader knows only the width as its row stride.
    const size_t rowBytes = static_cast<size_t>(width_) * 4;
    if (static_cast<size_t>(frame.stride) == rowBytes) {
        buffers_->frame.write(frame.pixels, rowBytes * height_);
        return;
    }
    buffers_->rows.resize(static_cast<size_t>(width_) * height_);
    for (int y = 0; y < height_; ++y) {
        std::memcpy(buffers_->rows.data() + static_cast<size_t>(y) * width_,
            frame.pixels + static_cast<size_t>(y) * frame.stride, rowBytes);
    }
    buffers_->frame.write(buffers_->rows.data(), rowBytes * height_);
}

void ComputeEffectRunner::readFrame(const EffectFrame& frame)
{
    const size_t rowBytes = static_cast<size_t>(width_) * 4;
    if (static_cast<size_t>(frame.stride) == rowBytes) {
        buffers_->out.read(frame.pixels, rowBytes * height_);
        return;
    }
    // The packing space is shared with writeFrame(), which is finished with it by now.
    buffers_->rows.resize(static_cast<size_t>(width_) * height_);
    buffers_->out.read(buffers_->rows.data(), rowBytes * height_);
    for (int y = 0; y < height_; ++y) {
        std::memcpy(frame.pixels + static_cast<size_t>(y) * frame.stride,
            buffers_->rows.data() + static_cast<size_t>(y) * width_, rowBytes);
    }
}

EffectRunner::Result ComputeEffectRunner::run(
    const EffectFrame& frame, const EffectParams& params, const EffectKeys& keys)
{
    if (!ready_ || frame.width != width_ || frame.height != height_) {
        return Result::Unchanged;
    }
    const std::vector<EffectStep> steps = effectivePlan(params, kind());
    // Nothing to compute: the frame is finished on the processor, without touching the context.
    if (steps.empty()) {
        makeOpaque(frame);
        return Result::Processed;
    }
    GlContext::Scope scope(*context_);
    if (!scope.ok()) {
        return Result::Unchanged;
    }
    const auto& gl = context_->gl();
    writeFrame(frame);

    Globals globals;
    globals.width = globals.outWidth = static_cast<uint32_t>(width_);
    globals.height = globals.outHeight = static_cast<uint32_t>(height_);
    std::copy(params.values.begin(), params.values.end(), globals.values);
    globals.isBack = params.flags[EffectParams::IsBack];
    globals.isMat = params.flags[EffectParams::IsMat];
    globals.isFilter = params.flags[EffectParams::IsFilter];
    globals.chromaKey1 = keys.chromaKey[0];
    globals.chromaKey2 = keys.chromaKey[1];
    std::copy(keys.colorKey.begin(), keys.colorKey.end(), globals.colorKey);

    gl.UseProgram(program_->id());
    buffers_->frame.bindStorage(kFrameBinding);
    buffers_->filter.bindStorage(kFilterBinding);
    buffers_->back.bindStorage(kBackBinding);
    buffers_->out.bindStorage(kOutBinding);
    buffers_->globals.bindUniform(kGlobalsBinding);
    // The tables follow from the smoothing's sigma and the stretch rate only.
    const float derma = params[EffectParams::Derma];
    const float rate = params[EffectParams::StretchRate];
    // Compared by bits, so that a NaN matches itself and does not rebuild the tables for every
    // frame.
    if (!tablesValid_ || std::bit_cast<uint32_t>(derma) != std::bit_cast<uint32_t>(tablesDerma_)
        || std::bit_cast<uint32_t>(rate) != std::bit_cast<uint32_t>(tablesRate_)) {
        const std::vector<int32_t> tables = EffectTables::block(width_, derma, rate);
        buffers_->tables.write(tables.data(), tables.size() * 4);
        tablesDerma_ = derma;
        tablesRate_ = rate;
        tablesValid_ = true;
    }
    buffers_->tables.bindStorage(kTablesBinding);

    // Rounds up so that a partly filled group is still dispatched: 640 pixels give 40 groups, 1080
    // give 68, where plain division would give 67 and leave out the last 8 rows.
    const auto groups = [](int size) { return (static_cast<GLuint>(size) + kGroupSize - 1) / kGroupSize; };
    for (size_t i = 0; i < steps.size(); ++i) {
        // The bindings stay fixed, frame as input and out as output, so the result is copied back
        // between passes. After the last pass it stays in out, where readFrame() fetches it.
        if (i > 0) {
            // The next pass reads what the last one wrote.
            buffers_->frame.copyFrom(buffers_->out);
        }
        // At most one of the three switches is set; a colour step leaves them all at zero.
        globals.isStretchRate = steps[i] == EffectStep::Stretch;
        globals.isBulr = steps[i] == EffectStep::Bilateral;
        globals.isSharpening = steps[i] == EffectStep::Sharpen;
        buffers_->globals.write(&globals, sizeof globals);
        gl.DispatchCompute(groups(width_), groups(height_), 1);
        // Shader writes to storage buffers become visible to later commands only through a
        // barrier; without it the copy, the next pass or the read could see old pixels.
        gl.MemoryBarrier(GL_ALL_BARRIER_BITS);
    }
    readFrame(frame);
    gl.UseProgram(0);
    return Result::Processed;
}
