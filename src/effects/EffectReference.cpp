/*
 * Computes each effect step pixel by pixel from a source picture into a separate target. run()
 * chains the steps by swapping two buffers, and runStep() splits the rows into bands and picks the
 * formula for the step. Colour works in floats from 0 to 1, while smoothing, sharpening and
 * stretch use whole levels and fixed point. Neighbour reads go through Picture, which repeats the
 * edge pixels, so the formulas need no bounds checks of their own.
 */
#include "src/effects/EffectReference.h"

#include "src/effects/EffectTables.h"
#include "src/effects/HueBoundaries.h"
#include "src/effects/RowBands.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

struct Colour {
    float r = 0;
    float g = 0;
    float b = 0;
};

Colour operator+(Colour a, Colour b)
{
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
Colour operator*(Colour a, float s)
{
    return {a.r * s, a.g * s, a.b * s};
}

float clamp01(float x)
{
    return std::clamp(x, 0.0f, 1.0f);
}

Colour clamp01(Colour c)
{
    return {clamp01(c.r), clamp01(c.g), clamp01(c.b)};
}

Colour unpack(uint32_t word)
{
    return {static_cast<float>((word >> 16) & 0xFF) / 255.0f, static_cast<float>((word >> 8) & 0xFF) / 255.0f,
        static_cast<float>(word & 0xFF) / 255.0f};
}

int toLevel(float x)
{
    // The small addition keeps a whole level that float rounding left just short: 199.9999 becomes
    // 200 and not 199.
    return static_cast<int>(std::floor(clamp01(x) * 255.0f + 0.001f));
}

struct Levels {
    int r = 0;
    int g = 0;
    int b = 0;
};

Levels levelsOf(uint32_t word)
{
    return {static_cast<int>((word >> 16) & 0xFF), static_cast<int>((word >> 8) & 0xFF), static_cast<int>(word & 0xFF)};
}

uint32_t pack(Levels l)
{
    return static_cast<uint32_t>(l.b) | static_cast<uint32_t>(l.g) << 8 | static_cast<uint32_t>(l.r) << 16
        | 0xFF000000u;
}

uint32_t pack(Colour c)
{
    return static_cast<uint32_t>(toLevel(c.b)) | static_cast<uint32_t>(toLevel(c.g)) << 8
        | static_cast<uint32_t>(toLevel(c.r)) << 16 | 0xFF000000u;
}

// A view over packed pixels that it does not own; width and height have to be at least 1 for the
// clamping to work.
class Picture {
public:
    Picture(const uint32_t* pixels, int width, int height)
        : pixels_(pixels)
        , width_(width)
        , height_(height)
    {
    }
    int width() const { return width_; }
    int height() const { return height_; }
    Colour at(int x, int y) const { return unpack(word(x, y)); }
    Levels levels(int x, int y) const { return levelsOf(word(x, y)); }
    uint32_t word(int x, int y) const
    {
        x = std::clamp(x, 0, width_ - 1);
        y = std::clamp(y, 0, height_ - 1);
        return pixels_[static_cast<size_t>(y) * width_ + x];
    }

private:
    const uint32_t* pixels_;
    int width_;
    int height_;
};

// Whole root, rounded down. The float root can be slightly off because large integers do not fit a
// float exactly, so the loops move it to the exact answer. The largest input, from pure blue, is
// about 523 million, so the squares stay within int.
int isqrt(int n)
{
    int r = static_cast<int>(std::sqrt(static_cast<float>(n)));
    while (r * r > n) {
        --r;
    }
    while ((r + 1) * (r + 1) <= n) {
        ++r;
    }
    return r;
}

// Whole degrees, counted from the positive v axis towards positive u, for u of zero or more. The
// search finds the last direction that the point has reached, which needs the table in rising
// order of angle.
int hueDegreesUpper(int u, int v)
{
    if (u == 0) {
        return v > 0 ? 0 : 180;
    }
    const auto& directions = HueBoundaries::directions();
    int lo = 0;
    int hi = 179;
    while (lo < hi) {
        // Rounded up so that the range always shrinks: with lo 5 and hi 6, rounding down would
        // test 5 again and again.
        const int mid = (lo + hi + 1) / 2;
        if (directions[mid][0] * u - directions[mid][1] * v >= 0) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    return lo;
}

int hueOf(int u100, int v100)
{
    // The half with negative u is mirrored, giving 181 to 360; so 360 can occur as well as 0.
    return u100 >= 0 ? hueDegreesUpper(u100, v100) : 360 - hueDegreesUpper(-u100, v100);
}

Colour hueLightnessSaturation(Colour c, float H, float L, float S)
{
    const int r = static_cast<int>(std::round(c.r * 255.0f));
    const int g = static_cast<int>(std::round(c.g * 255.0f));
    const int b = static_cast<int>(std::round(c.b * 255.0f));
    // Brightness, red minus brightness and blue minus brightness, each times 100 to stay in whole
    // numbers. Pure red gives 7650, 17850 and -7650, and from these a saturation of 194.
    const int y100 = 30 * r + 59 * g + 11 * b;
    const int u100 = 70 * r - 59 * g - 11 * b;
    const int v100 = -30 * r - 59 * g + 89 * b;
    const int s = isqrt(u100 * u100 + v100 * v100) / 100;
    // A grey has no direction, so its hue is set to 0; its saturation is 0 too, so hue and
    // saturation changes leave it grey.
    const int h = s > 0 ? hueOf(u100, v100) : 0;
    float Y = static_cast<float>(y100) / 100.0f;
    // Bright pixels move towards white by a share of the room left, dark ones scale with their own
    // value. With L at 1, a Y of 200 becomes 227.5 and a Y of 100 becomes 150.
    if (y100 > 12800) {
        Y = Y + (255.0f - Y) * L * 0.5f;
    } else {
        Y = Y + Y * L * 0.5f;
    }
    Y = std::clamp(Y, 0.0f, 255.0f);
    const int s2 = static_cast<int>(static_cast<float>(s) * (1.0f + S));
    int h2 = static_cast<int>(static_cast<float>(h) + H);
    // One turn is added or taken off at most, which is enough for H between -360 and 360. The
    // second sine below is then asked for up to 450 degrees.
    if (h2 > 360) {
        h2 -= 360;
    }
    if (h2 < 0) {
        h2 += 360;
    }
    const float U = static_cast<float>(s2) * EffectTables::sine(h2);
    const float V = static_cast<float>(s2) * EffectTables::sine(h2 + 90);
    const float red = Y + U;
    // Green follows from the other two, so that 0.3 red + 0.59 green + 0.11 blue gives Y again
    // before the clamping.
    const float green = Y - (0.3f / 0.59f) * U - (0.11f / 0.59f) * V;
    const float blue = Y + V;
    return {std::clamp(red, 0.0f, 255.0f) / 255.0f, std::clamp(green, 0.0f, 255.0f) / 255.0f,
        std::clamp(blue, 0.0f, 255.0f) / 255.0f};
}

// Two blends, each mixed in at 0.3: first the channel with itself, which adds contrast, then with
// the filter, darkening or lightening by which half the value is in. With x 0.5 and f 1 the first
// changes nothing and the second gives 0.65. Values below 0 take the first branch, so the root
// never sees a negative number.
float filterChannel(float x, float f)
{
    if (x <= 0.5f) {
        x = x + 0.3f * (2.0f * x - 1.0f) * (x - x * x);
    } else {
        x = x + 0.3f * (2.0f * x - 1.0f) * (std::sqrt(x) - x);
    }
    if (x <= 0.5f) {
        x = x + 0.3f * (2.0f * x * f - x);
    } else {
        x = x + 0.3f * (1.0f - 2.0f * (1.0f - f) * (1.0f - x) - x);
    }
    return x;
}

// Compares only the colour difference parts, so brightness counts for nothing. The weights have to
// stay equal to those in EffectKeys::fromColour(), or the key colour itself would no longer be at
// distance 0.
float keyDistance(Colour q, const EffectKeys& keys)
{
    const float cb = -0.100644f * q.r - 0.338572f * q.g + 0.439216f * q.b + 0.501961f;
    const float cr = 0.439216f * q.r - 0.398942f * q.g - 0.040274f * q.b + 0.501961f;
    const float dcb = cb - keys.chromaKey[0];
    const float dcr = cr - keys.chromaKey[1];
    return std::sqrt(dcb * dcb + dcr * dcr);
}

float power15(float x)
{
    return x * std::sqrt(x);
}

// Mixes the pixel with the backdrop by how far its surroundings are from the key colour. The mean
// runs over 3 x 3 pixels, the centre with its adjusted colour and the eight neighbours as they are
// in the source.
Colour colourKey(const Picture& frame, const Picture& back, int x, int y, Colour c, const EffectReference::Inputs& in)
{
    const EffectParams& p = in.params;
    float d = keyDistance(c, in.keys);
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            if (i != 0 || j != 0) {
                d += keyDistance(frame.at(x + i, y + j), in.keys);
            }
        }
    }
    d /= 9.0f;
    const float base = d - p[EffectParams::Similarity];
    // At or below Similarity this is 0 and only the backdrop shows. For a distance of 0.15,
    // Similarity 0.1 and BroderSmooth 0.2, the ratio is 0.25 and its power 0.125, so about an
    // eighth of the pixel remains.
    const float full = power15(clamp01(base / p[EffectParams::BroderSmooth]));
    const float spill = power15(clamp01(base / p[EffectParams::ReduceFlow]));
    const float grey = 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
    const float g = clamp01(grey);
    // Near the key colour the pixel fades to its own grey, which takes the key's tint out of
    // half-covered edges.
    c = Colour {g, g, g} * (1.0f - spill) + c * spill;
    const float alpha = full * (1.0f - p[EffectParams::Blend]);
    return back.at(x, y) * (1.0f - alpha) + c * alpha;
}

Colour colourPixel(
    const Picture& frame, const Picture& back, const Picture& filter, int x, int y, const EffectReference::Inputs& in)
{
    const EffectParams& p = in.params;
    // The order matters: each adjustment works on the result of the one before, and the key comes
    // last so that the backdrop is not adjusted with the pixel.
    Colour c = frame.at(x, y);
    if (p[EffectParams::Hue] != 0 || p[EffectParams::Lightness] != 0 || p[EffectParams::Saturation] != 0) {
        c = hueLightnessSaturation(c, p[EffectParams::Hue], p[EffectParams::Lightness], p[EffectParams::Saturation]);
    }
    if (p[EffectParams::Contrast] != 0) {
        const float k = 1.0f + p[EffectParams::Contrast];
        // The result may leave 0 to 1 here; it is clamped by the tint step or at the end.
        c = {0.5f + (c.r - 0.5f) * k, 0.5f + (c.g - 0.5f) * k, 0.5f + (c.b - 0.5f) * k};
    }
    if (p[EffectParams::Cyan] != 0 || p[EffectParams::Magenta] != 0 || p[EffectParams::Yellow] != 0) {
        c = clamp01(c + Colour {p[EffectParams::Cyan], p[EffectParams::Magenta], p[EffectParams::Yellow]});
    }
    if (p.flag(EffectParams::IsFilter)) {
        const Colour f = filter.at(x, y);
        c = {filterChannel(c.r, f.r), filterChannel(c.g, f.g), filterChannel(c.b, f.b)};
    }
    if (p.flag(EffectParams::IsBack) && p.flag(EffectParams::IsMat)
        && (p[EffectParams::Similarity] > 0 || p[EffectParams::Blend] > 0)) {
        c = colourKey(frame, back, x, y, c, in);
    }
    return clamp01(c);
}

// Fixed point throughout, as the shaders compute it, so that every runner
// finds the same levels; the mean is cut to whole levels.
Levels bilateralPixel(const Picture& frame, int x, int y, const std::array<int32_t, 12>& spatial)
{
    const Levels c = frame.levels(x, y);
    Levels sum;
    int weights = 0;
    for (int j = -2; j <= 2; ++j) {
        for (int i = -2; i <= 2; ++i) {
            const Levels q = frame.levels(x + i, y + j);
            const Levels d {q.r - c.r, q.g - c.g, q.b - c.b};
            // Similar colours weigh more than different ones, and the spatial weight depends on
            // the distances only: offsets (1, -2) and (-1, 2) both use entry 2 * 3 + 1 = 7.
            const int w = (EffectTables::rangeWeight(d.r * d.r + d.g * d.g + d.b * d.b)
                              * spatial[static_cast<size_t>(std::abs(j) * 3 + std::abs(i))])
                >> 15;
            sum = {sum.r + w * q.r, sum.g + w * q.g, sum.b + w * q.b};
            weights += w;
        }
    }
    // Dividing by the sum of the weights actually used keeps the brightness even; the sum has to
    // be above zero.
    return {sum.r / weights, sum.g / weights, sum.b / weights};
}

// The bilinear mix of the four pixels around a point given in 1/1024 pixel
// (clamped to the frame), in levels times 2^20.
Levels sampleFixed(const Picture& frame, int x, int y)
{
    // Clamped before the shift, so x0 and y0 are never negative. On the last column fx is 0, so
    // the neighbour beyond the edge has no weight.
    x = std::clamp(x, 0, (frame.width() - 1) * 1024);
    y = std::clamp(y, 0, (frame.height() - 1) * 1024);
    const int x0 = x >> 10;
    const int y0 = y >> 10;
    const int fx = x & 1023;
    const int fy = y & 1023;
    const Levels a = frame.levels(x0, y0);
    const Levels b = frame.levels(x0 + 1, y0);
    const Levels c = frame.levels(x0, y0 + 1);
    const Levels d = frame.levels(x0 + 1, y0 + 1);
    const auto blend = [fx, fy](int p, int q, int r, int s) {
        return (p * (1024 - fx) + q * fx) * (1024 - fy) + (r * (1024 - fx) + s * fx) * fy;
    };
    return {blend(a.r, b.r, c.r, d.r), blend(a.g, b.g, c.g, d.g), blend(a.b, b.b, c.b, d.b)};
}

// Fixed point, the offset taken to 1/1024 pixel: 2c - 1/8 of the sum of the
// eight samples, cut to whole levels (the sum stays below 2^31).
Levels sharpenPixel(const Picture& frame, int x, int y, float delta)
{
    const Levels c = frame.levels(x, y);
    // A border of three pixels is passed through unsharpened.
    if (x < 3 || y < 3 || x >= frame.width() - 3 || y >= frame.height() - 3) {
        return c;
    }
    // Beyond 8192 pixels every offset sample of a frame up to that size lies
    // on its edge.
    const int d = static_cast<int>(std::floor(std::clamp(delta, -8192.0f, 8192.0f) * 1024.0f + 0.5f));
    Levels sum;
    for (const auto& [i, j] : {std::pair {-d, -d}, {0, -d}, {d, -d}, {-d, 0}, {d, 0}, {-d, d}, {0, d}, {d, d}}) {
        const Levels s = sampleFixed(frame, x * 1024 + i, y * 1024 + j);
        sum = {sum.r + s.r, sum.g + s.g, sum.b + s.b};
    }
    const auto level
        = [](int centre, int total) { return std::clamp(2 * centre - ((total + 0x7FFFFF) >> 23), 0, 255); };
    return {level(c.r, sum.r), level(c.g, sum.g), level(c.b, sum.b)};
}

Levels stretchPixel(const Picture& frame, int x, int y, const std::vector<int32_t>& columns)
{
    // The source column in 1/65536 pixel: 98304 means column 1 with f 32768, an even mix of
    // columns 1 and 2.
    const int at = columns[static_cast<size_t>(x)];
    const int x0 = at >> 16;
    const int f = at & 0xFFFF;
    const Levels a = frame.levels(x0, y);
    const Levels b = frame.levels(x0 + 1, y);
    const auto blend = [f](int u, int v) { return (u * (EffectTables::kColumnOne - f) + v * f) >> 16; };
    return {blend(a.r, b.r), blend(a.g, b.g), blend(a.b, b.b)};
}

} // namespace

int EffectReference::hueDegrees(int red, int green, int blue)
{
    const int u100 = 70 * red - 59 * green - 11 * blue;
    const int v100 = -30 * red - 59 * green + 89 * blue;
    // The same hue the colour step works with, so greys and near-greys whose saturation cuts to 0
    // give 0.
    return isqrt(u100 * u100 + v100 * v100) / 100 > 0 ? hueOf(u100, v100) : 0;
}

void EffectReference::runStep(EffectStep step, const uint32_t* source, uint32_t* target, const Inputs& in)
{
    const Picture frame(source, in.width, in.height);
    // The source stands in for a picture that was not given, so both views have pixels to point
    // at.
    const Picture back(in.background ? in.background : source, in.width, in.height);
    const Picture filter(in.filter ? in.filter : source, in.width, in.height);
    const EffectParams& p = in.params;
    // Without a positive rate the stretch step just copies the pixels and makes them opaque.
    const bool stretching = step == EffectStep::Stretch && p[EffectParams::StretchRate] > 0;
    const std::vector<int32_t> columns
        = stretching ? EffectTables::stretchColumns(in.width, p[EffectParams::StretchRate]) : std::vector<int32_t> {};
    const std::array<int32_t, 12> spatial = EffectTables::spatialWeights(p[EffectParams::Derma]);
    // Each band writes only its own rows and reads shared data that nobody changes, so bands can
    // run side by side. Source and target must be separate, since the formulas read neighbours
    // that would otherwise be overwritten.
    const auto band = [&](int first, int end) {
        for (int y = first; y != end; ++y) {
            uint32_t* out = target + static_cast<size_t>(y) * in.width;
            for (int x = 0; x < in.width; ++x) {
                switch (step) {
                case EffectStep::Stretch:
                    out[x] = stretching ? pack(stretchPixel(frame, x, y, columns)) : (frame.word(x, y) | 0xFF000000u);
                    break;
                case EffectStep::Colour:
                    out[x] = pack(colourPixel(frame, back, filter, x, y, in));
                    break;
                case EffectStep::Bilateral:
                    out[x] = pack(bilateralPixel(frame, x, y, spatial));
                    break;
                case EffectStep::Sharpen:
                    out[x] = pack(sharpenPixel(frame, x, y, p[EffectParams::Sharpening]));
                    break;
                }
            }
        }
    };
    // For 480 rows and 8 threads the second argument is 15; the lower limit of 1 serves frames
    // with fewer rows than four times the threads.
    RowBands::run(in.height, std::max(1, in.height / (4 * RowBands::threads())), band);
}

void EffectReference::run(std::vector<uint32_t>& frame, const Inputs& inputs, const std::vector<EffectStep>& steps)
{
    std::vector<uint32_t> scratch(frame.size());
    for (EffectStep step : steps) {
        runStep(step, frame.data(), scratch.data(), inputs);
        // The step's output becomes the next step's input, and after the last step the result is
        // in frame. Its storage may have changed by then, so pointers taken from frame before the
        // call must not be used afterwards. Without steps the frame stays as it was.
        frame.swap(scratch);
    }
}
