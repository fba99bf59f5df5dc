/*
 * Runs the effect passes over a frame in place: the packed pixels are split into three colour
 * planes, handed back and forth between two plane buffers, and joined into the same pixels again.
 * run picks the passes that have something to do, has their tables brought up to date, and lists
 * them as steps; forRows then gives bands of rows to runStep. Tables are finished before the bands
 * start, which only read them. setup must succeed first, since it sizes the buffers.
 */
#include "src/effects/FastEffectRunner.h"

#include "src/effects/EffectTables.h"
#include "src/effects/HueBoundaries.h"
#include "src/effects/RowBands.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

namespace {

constexpr int kBorder = FastPlanes::kBorder;
// Bands per thread: enough for the cores to even out, few enough that the
// rows a band re-reads above its first row (the smoothing weighs two) stay cheap.
constexpr int kBandsPerThread = 3;
constexpr int kMinBandRows = 8;
// Sharpening offsets below three pixels keep every sample of an inner pixel
// inside the frame, so one kernel serves all of them.
constexpr int kNearOffset = 3 * 1024;

float clamp01(float x)
{
    return std::clamp(x, 0.0f, 1.0f);
}

bool sameBits(float a, float b)
{
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

// Whether a colour pass with nothing to do gives every level back as it came.
bool colourIdentity(const std::array<float, 256>& level)
{
    for (int l = 0; l < 256; ++l) {
        // The 0.001 lifts a product that lands just under its whole number, such as 6.9999995,
        // which floor would turn into 6.
        if (static_cast<int>(std::floor(clamp01(level[static_cast<size_t>(l)]) * 255.0f + 0.001f)) != l) {
            return false;
        }
    }
    return true;
}

} // namespace

// The plane pointers point into bytes, so they hold only until the next allocate, and a copied
// PlaneBuffer would still point into the original.
void FastEffectRunner::PlaneBuffer::allocate(int width, int height)
{
    const ptrdiff_t stride = (width + 2 * kBorder + 63) / 64 * 64;
    const ptrdiff_t rows = height + 2 * kBorder;
    bytes.assign(static_cast<size_t>(stride * rows * 3 + 64), 0);
    // Each plane starts on a 64-byte line, its pixel (0, 0) kBorder in.
    uint8_t* base = bytes.data() + (64 - reinterpret_cast<uintptr_t>(bytes.data()) % 64) % 64;
    planes.stride = stride;
    for (int c = 0; c < 3; ++c) {
        planes.channel[static_cast<size_t>(c)] = base + c * stride * rows + kBorder * stride + kBorder;
    }
}

FastEffectRunner::FastEffectRunner()
    : FastEffectRunner(FastEffectKernels::best())
{
}

// Keeps a reference to the kernels, which must outlive the runner. The tables hold one entry more
// than the highest index prepareColour fills.
FastEffectRunner::FastEffectRunner(const FastEffectKernels& kernels)
    : kernels_(kernels)
    , lightness_(25501)
    , saturated_(289)
    , sine_(361)
    , cosine_(361)
{
    for (int l = 0; l < 256; ++l) {
        level_[static_cast<size_t>(l)] = static_cast<float>(l) / 255.0f;
        rounded_[static_cast<size_t>(l)] = static_cast<int>(std::round(level_[static_cast<size_t>(l)] * 255.0f));
        roundedIsLevel_ = roundedIsLevel_ && rounded_[static_cast<size_t>(l)] == l;
    }
}

// With 8 threads, 1080 rows make 24 bands of 45; 100 rows would make bands of 5, so the minimum of
// 8 applies.
template <typename Rows> void FastEffectRunner::forRows(Rows&& rows) const
{
    const int bands = std::max(1, RowBands::threads() * kBandsPerThread);
    const int grain = std::max(kMinBandRows, (height_ + bands - 1) / bands);
    RowBands::run(height_, grain, rows);
}

bool FastEffectRunner::setup(int width, int height)
{
    if (width <= 0 || height <= 0) {
        return false;
    }
    width_ = width;
    height_ = height;
    front_.allocate(width, height);
    back_.allocate(width, height);
    backgroundPlanes_.allocate(width, height);
    filterPlanes_.allocate(width, height);
    distanceStride_ = width + 2;
    distance_.assign(static_cast<size_t>(distanceStride_ * (height + 2)), 0.0f);
    // Empty columns make prepareStretch start over, as its tables depend on the width. The other
    // cached tables depend on parameters alone and stay.
    columns_.clear();
    groupStarts_.clear();
    groupPicks_.clear();
    return true;
}

// Expects width_ by height_ pixels without row padding. The rows above and below are copied from
// finished rows, so they follow the bands.
void FastEffectRunner::splitPacked(const uint32_t* pixels, PlaneBuffer& into)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(pixels);
    const ptrdiff_t stride = static_cast<ptrdiff_t>(width_) * 4;
    const FastPlanes planes = into.planes;
    forRows([&](int y0, int y1) { kernels_.split(bytes, stride, width_, planes, y0, y1); });
    fillTopAndBottom(planes);
}

void FastEffectRunner::uploadBackground(const uint32_t* pixels)
{
    splitPacked(pixels, backgroundPlanes_);
}

void FastEffectRunner::uploadFilter(const uint32_t* pixels)
{
    splitPacked(pixels, filterPlanes_);
}

// Copies whole rows with their side borders, which fills the corners as well, so the side borders
// must be in place before this runs.
void FastEffectRunner::fillTopAndBottom(const FastPlanes& planes)
{
    const size_t rowBytes = static_cast<size_t>(width_ + 2 * kBorder);
    for (int c = 0; c < 3; ++c) {
        const uint8_t* first = planes.row(c, 0) - kBorder;
        const uint8_t* last = planes.row(c, height_ - 1) - kBorder;
        for (int i = 1; i <= kBorder; ++i) {
            std::memcpy(planes.row(c, -i) - kBorder, first, rowBytes);
            std::memcpy(planes.row(c, height_ - 1 + i) - kBorder, last, rowBytes);
        }
    }
}

// Even neutral parameters can alter a frame if turning levels into floats and back loses one, so
// the pass is skipped only when that is exact. One test serves all runners, as level_ is the same
// in each.
bool FastEffectRunner::colourChanges(const EffectParams& p) const
{
    static const bool identity = colourIdentity(level_);
    return !passChangesNothing(EffectStep::Colour, p) || !identity;
}

// job_ holds bare pointers into planes and distances that setup may move, so it is filled again
// before each colour step.
void FastEffectRunner::prepareColour(const EffectParams& p, const EffectKeys& keys)
{
    FastColourJob& job = job_;
    job.width = width_;
    job.hls = p[EffectParams::Hue] != 0 || p[EffectParams::Lightness] != 0 || p[EffectParams::Saturation] != 0;
    job.contrast = p[EffectParams::Contrast] != 0;
    job.contrastFactor = 1.0f + p[EffectParams::Contrast];
    job.balance = p[EffectParams::Cyan] != 0 || p[EffectParams::Magenta] != 0 || p[EffectParams::Yellow] != 0;
    job.shift = {p[EffectParams::Cyan], p[EffectParams::Magenta], p[EffectParams::Yellow]};
    job.filter = p.flag(EffectParams::IsFilter);
    job.key = p.flag(EffectParams::IsBack) && p.flag(EffectParams::IsMat)
        && (p[EffectParams::Similarity] > 0 || p[EffectParams::Blend] > 0);
    job.similarity = p[EffectParams::Similarity];
    job.broderSmooth = p[EffectParams::BroderSmooth];
    job.reduceFlow = p[EffectParams::ReduceFlow];
    job.blend = p[EffectParams::Blend];
    job.chromaKey = keys.chromaKey;
    job.level = level_.data();
    job.rounded = rounded_.data();
    job.roundedIsLevel = roundedIsLevel_;
    job.lightness = lightness_.data();
    job.saturated = saturated_.data();
    job.sine = sine_.data();
    job.cosine = cosine_.data();
    job.directions = HueBoundaries::packed().data();
    job.directionWords = HueBoundaries::words().data();
    job.filterPlanes = filterPlanes_.planes;
    job.backPlanes = backgroundPlanes_.planes;
    job.distance = distance_.data() + distanceStride_ + 1;
    job.distanceStride = distanceStride_;

    const float H = p[EffectParams::Hue];
    const float L = p[EffectParams::Lightness];
    const float S = p[EffectParams::Saturation];
    job.lightnessChange = L;
    job.saturationFactor = 1.0f + S;
    // Without an HLS change the tables stay untouched and hlsFor_ keeps naming the values they
    // were made for, so they can serve again later.
    if (!job.hls || (hlsReady_ && sameBits(H, hlsFor_[0]) && sameBits(L, hlsFor_[1]) && sameBits(S, hlsFor_[2]))) {
        return;
    }
    // Indexed by lightness in hundredths. With L at 0.5, 200 moves towards 255 by a quarter of the
    // gap, to 213.75, and 100 grows by a quarter, to 125.
    for (int y100 = 0; y100 <= 25500; ++y100) {
        float Y = static_cast<float>(y100) / 100.0f;
        if (y100 > 12800) {
            Y = Y + (255.0f - Y) * L * 0.5f;
        } else {
            Y = Y + Y * L * 0.5f;
        }
        lightness_[static_cast<size_t>(y100)] = std::clamp(Y, 0.0f, 255.0f);
    }
    for (int s = 0; s <= 288; ++s) {
        saturated_[static_cast<size_t>(s)] = static_cast<int>(static_cast<float>(s) * (1.0f + S));
    }
    for (int h = 0; h <= 360; ++h) {
        // One wrap is enough while H lies between -360 and 360: 350 + 30 wraps from 380 to 20, and
        // 10 - 30 from -20 to 340. The cosine adds 90 without wrapping, so sine is asked for
        // angles up to 450.
        int h2 = static_cast<int>(static_cast<float>(h) + H);
        if (h2 > 360) {
            h2 -= 360;
        }
        if (h2 < 0) {
            h2 += 360;
        }
        sine_[static_cast<size_t>(h)] = EffectTables::sine(h2);
        cosine_[static_cast<size_t>(h)] = EffectTables::sine(h2 + 90);
    }
    hlsFor_ = {H, L, S};
    hlsReady_ = true;
}

// Besides the source columns, finds for each whole group of output pixels the bytes to pick from
// one run of 16 source pixels. Pixels after the last whole group have no entry.
void FastEffectRunner::prepareStretch(float rate)
{
    if (!columns_.empty() && sameBits(columnsRate_, rate)) {
        return;
    }
    columns_ = EffectTables::stretchColumns(width_, rate);
    columnsRate_ = rate;
    constexpr int n = FastStretchGroups::kPixels;
    const int count = width_ / n;
    groupStarts_.assign(static_cast<size_t>(count), -1);
    groupPicks_.assign(static_cast<size_t>(count) * 2 * n, 0);
    for (int g = 0; g < count; ++g) {
        int32_t first = columns_[static_cast<size_t>(g * n)] >> 16;
        int32_t last = first;
        for (int i = 1; i < n; ++i) {
            first = std::min(first, columns_[static_cast<size_t>(g * n + i)] >> 16);
            last = std::max(last, columns_[static_cast<size_t>(g * n + i)] >> 16);
        }
        // Columns 40 to 54 also read pixel 55 and just fit in 16 bytes; with 55 as the last column
        // a seventeenth is needed, and the group keeps -1.
        if (last + 1 - first >= 16) {
            continue;
        }
        groupStarts_[static_cast<size_t>(g)] = first;
        for (int i = 0; i < n; ++i) {
            // Left picks fill the first n bytes of a group and right picks the next n. The test
            // above keeps both within 0 to 15.
            const auto left = static_cast<uint8_t>((columns_[static_cast<size_t>(g * n + i)] >> 16) - first);
            groupPicks_[static_cast<size_t>(g * 2 * n + i)] = left;
            groupPicks_[static_cast<size_t>(g * 2 * n + n + i)] = static_cast<uint8_t>(left + 1);
        }
    }
}

// The eight bilinear samples around a pixel, folded into one list of taps:
// the offset and its fractions are the same for every inner pixel.
void FastEffectRunner::prepareSharpen(int d)
{
    if (tapsReady_ && tapsOffset_ == d) {
        return;
    }
    std::map<std::pair<int, int>, int32_t> folded;
    for (const auto& [i, j] : {std::pair {-d, -d}, {0, -d}, {d, -d}, {-d, 0}, {d, 0}, {-d, d}, {0, d}, {d, d}}) {
        // Offsets count 1/1024 pixel, and shift and mask round down for negative ones as well:
        // -1536 gives pixel -2 and fraction 512, so -1.5.
        const int x0 = i >> 10;
        const int y0 = j >> 10;
        const int fx = i & 1023;
        const int fy = j & 1023;
        // Each sample shares out 2^20, so the eight together weigh 2^23; samples touching the same
        // pixel add up in one entry.
        folded[{x0, y0}] += (1024 - fx) * (1024 - fy);
        folded[{x0 + 1, y0}] += fx * (1024 - fy);
        folded[{x0, y0 + 1}] += (1024 - fx) * fy;
        folded[{x0 + 1, y0 + 1}] += fx * fy;
    }
    taps_.clear();
    for (const auto& [at, weight] : folded) {
        if (weight != 0) {
            taps_.push_back({at.first, at.second, weight});
        }
    }
    tapsOffset_ = d;
    tapsReady_ = true;
}

// Offsets of three pixels and more: the samples are clamped to the frame one
// by one, as the reference does.
void FastEffectRunner::sharpenFar(const FastPlanes& in, const FastPlanes& out, int d, int y0, int y1) const
{
    const int w = width_;
    const int h = height_;
    for (int y = y0; y < y1; ++y) {
        for (int c = 0; c < 3; ++c) {
            const uint8_t* src = in.row(c, y);
            uint8_t* dst = out.row(c, y);
            for (int x = 0; x < w; ++x) {
                if (x < 3 || y < 3 || x >= w - 3 || y >= h - 3) {
                    dst[x] = src[x];
                    continue;
                }
                int sum = 0;
                for (const auto& [i, j] :
                    {std::pair {-d, -d}, {0, -d}, {d, -d}, {-d, 0}, {d, 0}, {-d, d}, {0, d}, {d, d}}) {
                    // Clamped before the split into pixel and fraction, so a sample past the right
                    // edge becomes the last column with fraction 0, and its clamped neighbour has
                    // no weight.
                    const int px = std::clamp(x * 1024 + i, 0, (w - 1) * 1024);
                    const int py = std::clamp(y * 1024 + j, 0, (h - 1) * 1024);
                    const int sx = px >> 10;
                    const int sy = py >> 10;
                    const int fx = px & 1023;
                    const int fy = py & 1023;
                    const int sx1 = std::min(sx + 1, w - 1);
                    const int sy1 = std::min(sy + 1, h - 1);
                    const int a = in.row(c, sy)[sx];
                    const int b = in.row(c, sy)[sx1];
                    const int e = in.row(c, sy1)[sx];
                    const int f = in.row(c, sy1)[sx1];
                    sum += (a * (1024 - fx) + b * fx) * (1024 - fy) + (e * (1024 - fx) + f * fx) * fy;
                }
                // Twice the pixel less the mean, rounded up: 120 with a mean of 100.25 gives 240 -
                // 101 = 139. The largest sum, 255 * 2^23, plus the rounding term is 2^31 - 1,
                // which int just holds.
                dst[x] = static_cast<uint8_t>(std::clamp(2 * src[x] - ((sum + 0x7FFFFF) >> 23), 0, 255));
            }
            for (int i = 1; i <= kBorder; ++i) {
                dst[-i] = dst[0];
                dst[w - 1 + i] = dst[w - 1];
            }
        }
    }
}

EffectRunner::Result FastEffectRunner::run(const EffectFrame& frame, const EffectParams& params, const EffectKeys& keys)
{
    if (frame.width != width_ || frame.height != height_ || width_ <= 0) {
        return Result::Unchanged;
    }
    const float rate = params[EffectParams::StretchRate];
    const bool stretch = rate > 0;
    const bool colour = colourChanges(params);
    const float derma = params[EffectParams::Derma];
    const bool bilateral = derma != 0;
    const int offset = sharpenOffset(params[EffectParams::Sharpening]);
    const bool sharpen = !passChangesNothing(EffectStep::Sharpen, params);

    uint8_t* const pixels = frame.pixels;
    const ptrdiff_t stride = frame.stride;
    if (!stretch && !colour && !bilateral && !sharpen) {
        forRows([&](int y0, int y1) { kernels_.opaque(pixels, stride, width_, y0, y1); });
        return Result::Processed;
    }

    // The passes as a list of steps over row bands. A step that reads only its
    // own rows joins the band loop of the step before it; a step that reads
    // neighbouring rows waits for the whole frame of its input, so each frame
    // is split into as few parallel regions as the maths allows.
    StepList steps;
    // current holds the latest result and spare may be overwritten. Split fills current itself and
    // KeyDistance writes no planes, so neither swaps them.
    FastPlanes current = front_.planes;
    FastPlanes spare = back_.planes;
    const auto add = [&](Step::Kind kind, bool neighbours, bool writesPlanes) {
        // All seven items can be in use: split, stretch, key distance, colour, smoothing, one
        // sharpening and join. A further pass needs a larger array.
        steps.items[static_cast<size_t>(steps.count++)] = {kind, current, writesPlanes ? spare : current, neighbours};
        if (writesPlanes) {
            std::swap(current, spare);
        }
    };
    add(Step::Split, false, false);
    if (stretch) {
        prepareStretch(rate);
        add(Step::Stretch, false, true);
    }
    if (colour) {
        prepareColour(params, keys);
        if (job_.key) {
            add(Step::KeyDistance, false, false);
        }
        add(Step::Colour, job_.key, true);
    }
    if (bilateral) {
        if (!spatialReady_ || !sameBits(spatialSigma_, derma)) {
            const std::array<int32_t, 12> spatial = EffectTables::spatialWeights(derma);
            const size_t size = FastEffectKernels::kWeightTableSize;
            weightTables_.resize(9 * size);
            for (size_t k = 0; k < 9; ++k) {
                for (size_t d2 = 0; d2 < size; ++d2) {
                    // Range and spatial weight are folded into one number per entry, so a new
                    // derma means remaking all nine tables. The last three of the twelve spatial
                    // weights are not used.
                    weightTables_[k * size + d2] = (EffectTables::rangeWeight(static_cast<int>(d2)) * spatial[k]) >> 15;
                }
            }
            spatialSigma_ = derma;
            spatialReady_ = true;
        }
        add(Step::Bilateral, true, true);
    }
    if (sharpen) {
        const bool near = std::abs(offset) < kNearOffset;
        if (near) {
            prepareSharpen(offset);
        }
        add(near ? Step::Sharpen : Step::SharpenFar, true, true);
    }
    add(Step::Join, false, false);

    // Stretch, keyed colour and smoothing make three regions: split, stretch and key distance;
    // then colour; then smoothing and join.
    int first = 0;
    while (first < steps.count) {
        int end = first + 1;
        while (end < steps.count && !steps.items[static_cast<size_t>(end)].neighbours) {
            ++end;
        }
        const Step& lead = steps.items[static_cast<size_t>(first)];
        if (lead.neighbours) {
            // Border rows repeat finished rows, so they are filled between regions, while no band
            // is writing.
            fillTopAndBottom(lead.in);
            if (lead.kind == Step::Colour) {
                const size_t rowBytes = static_cast<size_t>(distanceStride_) * sizeof(float);
                // Distances need border rows too: storage row 0 repeats the first real row, and
                // row height_ + 1 the last.
                std::memcpy(distance_.data(), distance_.data() + distanceStride_, rowBytes);
                std::memcpy(distance_.data() + (height_ + 1) * distanceStride_,
                    distance_.data() + height_ * distanceStride_, rowBytes);
            }
        }
        forRows([&, first, end](int y0, int y1) {
            for (int i = first; i < end; ++i) {
                runStep(steps.items[static_cast<size_t>(i)], frame, keys, offset, y0, y1);
            }
        });
        first = end;
    }
    return Result::Processed;
}

// Several bands run this at once, so a step may write only rows y0 to y1 - 1 and must leave shared
// tables alone. Join may share a region with Split because a band overwrites just the frame rows
// it has already split.
void FastEffectRunner::runStep(
    const Step& step, const EffectFrame& frame, const EffectKeys& keys, int offset, int y0, int y1)
{
    switch (step.kind) {
    case Step::Split:
        kernels_.split(frame.pixels, frame.stride, width_, step.out, y0, y1);
        break;
    case Step::Stretch:
        kernels_.stretch(
            step.in, step.out, width_, columns_.data(), {groupStarts_.data(), groupPicks_.data()}, y0, y1);
        break;
    case Step::KeyDistance:
        kernels_.keyDistance(step.in, distance_.data() + distanceStride_ + 1, distanceStride_, width_,
            keys.chromaKey, y0, y1);
        break;
    case Step::Colour:
        kernels_.colour(step.in, step.out, job_, y0, y1);
        break;
    case Step::Bilateral:
        kernels_.bilateral(step.in, step.out, width_, weightTables_.data(), y0, y1);
        break;
    case Step::Sharpen:
        kernels_.sharpen(step.in, step.out, width_, height_, taps_.data(), static_cast<int>(taps_.size()), y0, y1);
        break;
    case Step::SharpenFar:
        sharpenFar(step.in, step.out, offset, y0, y1);
        break;
    case Step::Join:
        kernels_.join(step.in, width_, frame.pixels, frame.stride, y0, y1);
        break;
    }
}
