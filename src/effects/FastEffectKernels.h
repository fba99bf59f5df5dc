#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// Three 8-bit planes (red, green, blue) of one picture, each with a border of
// kBorder pixels on every side that repeats the edge, so that neighbour loops
// need no clamps. The pointers are at pixel (0, 0).
struct FastPlanes {
    static constexpr int kBorder = 4;
    std::array<uint8_t*, 3> channel {};
    ptrdiff_t stride = 0;

    uint8_t* row(int c, int y) const { return channel[static_cast<size_t>(c)] + y * stride; }
};

// What the colour pass needs besides its source, precomputed once per
// parameter change so that the row loops only read tables.
struct FastColourJob {
    int width = 0;
    bool hls = false;
    bool contrast = false;
    bool balance = false;
    bool filter = false;
    bool key = false;
    float contrastFactor = 0;
    std::array<float, 3> shift {}; // cyan, magenta, yellow
    float similarity = 0;
    float broderSmooth = 0;
    float reduceFlow = 0;
    float blend = 0;
    std::array<float, 2> chromaKey {};
    const float* level = nullptr; // level / 255 for each level
    const int* rounded = nullptr; // each level as the lightness step rounds it back
    bool roundedIsLevel = false; // whether that gives every level back unchanged
    const float* lightness = nullptr; // Y after the lightness change, by 100 Y (0..25500)
    const int* saturated = nullptr; // saturation after the change, by saturation (0..288)
    float lightnessChange = 0; // what the two tables above are made from: the lightness value
    float saturationFactor = 0; // and 1 + the saturation value
    const float* sine = nullptr; // sine of the shifted hue, by hue (0..360)
    const float* cosine = nullptr; // cosine of the shifted hue, by hue (0..360)
    const int* directions = nullptr; // hue boundary directions, two per degree
    const int32_t* directionWords = nullptr; // the same, one word (x low, y high) per degree
    FastPlanes filterPlanes;
    FastPlanes backPlanes;
    const float* distance = nullptr; // key distance plane of the source, border 1
    ptrdiff_t distanceStride = 0;
};

// The stretch's source columns in groups of eight output pixels. Where the
// two neighbours of all eight lie within 16 bytes of the row, `start` is
// the first of those bytes and `picks` (16 per group) the place of each
// pixel's left neighbour, then of each one's right neighbour, so that one
// byte shuffle fetches them; elsewhere `start` is -1.
struct FastStretchGroups {
    static constexpr int kPixels = 8;
    const int32_t* start = nullptr;
    const uint8_t* picks = nullptr;
};

// One tap of the folded sharpening kernel.
struct FastTap {
    int dx = 0;
    int dy = 0;
    int32_t weight = 0;
};

// The row kernels of the fast processor runner, compiled once per
// instruction set; `FastEffectKernels::best()` is the one the processor runs
// best. Each kernel handles the rows [y0, y1).
struct FastEffectKernels {
    // Squared colour distances from this on all weigh as much as the last.
    static constexpr int kWeightTableSize = 14437;

    const char* target = "";
    void (*split)(const uint8_t* packed, ptrdiff_t stride, int width, const FastPlanes& out, int y0, int y1) = nullptr;
    void (*join)(const FastPlanes& in, int width, uint8_t* packed, ptrdiff_t stride, int y0, int y1) = nullptr;
    void (*opaque)(uint8_t* packed, ptrdiff_t stride, int width, int y0, int y1) = nullptr;
    void (*stretch)(const FastPlanes& in, const FastPlanes& out, int width, const int32_t* columns,
        const FastStretchGroups& groups, int y0, int y1)
        = nullptr;
    // `weightTables`: for each offset (i, j) at |j| * 3 + |i|, the weight of
    // each squared colour distance, kWeightTableSize entries each.
    void (*bilateral)(
        const FastPlanes& in, const FastPlanes& out, int width, const int32_t* weightTables, int y0, int y1)
        = nullptr;
    // Rows whose pixels all lie at least three pixels inside the frame get the
    // folded kernel between columns 3 and width - 3; other pixels are copied.
    void (*sharpen)(const FastPlanes& in, const FastPlanes& out, int width, int height, const FastTap* taps,
        int tapCount, int y0, int y1)
        = nullptr;
    void (*keyDistance)(const FastPlanes& in, float* distance, ptrdiff_t distanceStride, int width,
        const std::array<float, 2>& chromaKey, int y0, int y1)
        = nullptr;
    void (*colour)(const FastPlanes& in, const FastPlanes& out, const FastColourJob& job, int y0, int y1) = nullptr;

    // The best kernels this processor can run.
    static const FastEffectKernels& best();
    // The instruction sets compiled in that this processor can run, best
    // first; the last is the baseline.
    static std::vector<int64_t> targets();
    // The kernels of one of `targets()`.
    static const FastEffectKernels& forTarget(int64_t target);
};
