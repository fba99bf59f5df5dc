#pragma once

#include "src/effects/EffectRunner.h"
#include "src/effects/FastEffectKernels.h"

#include <array>
#include <cstdint>
#include <vector>

// The effect maths on the processor, written for speed: the frame is split
// into planes with borders once, each pass runs vectorised row kernels for the
// best instruction set of the processor on all cores, passes that would leave
// the frame as it is are skipped, and all buffers and tables are kept between
// frames. The output equals EffectReference's byte for byte.
class FastEffectRunner : public EffectRunner {
public:
    FastEffectRunner();
    // Runs the given kernels (tests force each instruction set with this).
    explicit FastEffectRunner(const FastEffectKernels& kernels);

    EffectRunnerKind kind() const override { return EffectRunnerKind::FastCpu; }
    bool setup(int width, int height) override;
    void uploadBackground(const uint32_t* pixels) override;
    void uploadFilter(const uint32_t* pixels) override;
    Result run(const EffectFrame& frame, const EffectParams& params, const EffectKeys& keys) override;

    // The instruction set the kernels were built for ("AVX2", "AVX3", ...).
    const char* target() const { return kernels_.target; }

private:
    struct PlaneBuffer {
        std::vector<uint8_t> bytes;
        FastPlanes planes;
        void allocate(int width, int height);
    };

    // One pass over a band of rows, reading `in` and writing `out`.
    struct Step {
        enum Kind { Split, Stretch, KeyDistance, Colour, Bilateral, Sharpen, SharpenFar, Join };
        Kind kind = Split;
        FastPlanes in;
        FastPlanes out;
        // Whether it reads rows other than the ones it writes.
        bool neighbours = false;
    };
    struct StepList {
        std::array<Step, 7> items {};
        int count = 0;
    };

    void runStep(const Step& step, const EffectFrame& frame, const EffectKeys& keys, int offset, int y0, int y1);
    void splitPacked(const uint32_t* pixels, PlaneBuffer& into);
    void fillTopAndBottom(const FastPlanes& planes);
    void prepareColour(const EffectParams& params, const EffectKeys& keys);
    bool colourChanges(const EffectParams& params) const;
    void prepareStretch(float rate);
    void prepareSharpen(int offset);
    void sharpenFar(const FastPlanes& in, const FastPlanes& out, int offset, int y0, int y1) const;

    template <typename Rows> void forRows(Rows&& rows) const;

    const FastEffectKernels& kernels_;
    int width_ = 0;
    int height_ = 0;
    PlaneBuffer front_;
    PlaneBuffer back_;
    PlaneBuffer backgroundPlanes_;
    PlaneBuffer filterPlanes_;
    std::vector<float> distance_;
    ptrdiff_t distanceStride_ = 0;

    // Tables, remade only when the values they come from change.
    std::array<float, 256> level_ {};
    std::array<int, 256> rounded_ {};
    bool roundedIsLevel_ = true;
    std::vector<float> lightness_;
    std::vector<int> saturated_;
    std::vector<float> sine_;
    std::vector<float> cosine_;
    std::array<float, 3> hlsFor_ {};
    bool hlsReady_ = false;
    std::vector<int32_t> columns_;
    std::vector<int32_t> groupStarts_;
    std::vector<uint8_t> groupPicks_;
    float columnsRate_ = 0;
    std::vector<int32_t> weightTables_;
    float spatialSigma_ = 0;
    bool spatialReady_ = false;
    std::vector<FastTap> taps_;
    int tapsOffset_ = 0;
    bool tapsReady_ = false;
    FastColourJob job_;
};
