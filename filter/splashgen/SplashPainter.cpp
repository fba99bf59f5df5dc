/*
 * Paints a picture in floating-point RGB and serialises it as a 24-bit bitmap without a file
 * header. paint() works back to front: the stage overwrites every pixel, then logo, name and
 * figure are blended over it through fill(). Their positions come from band() and the picture's
 * width, so one layout serves both shapes. bitmapResource() only reads the pixels, so paint() must
 * run first; before that the picture is black.
 */
#include "filter/splashgen/SplashPainter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// 5 × 7 block letters of the product's name.
struct Glyph {
    char letter;
    const char* rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'V', {"1...1", "1...1", "1...1", "1...1", "1...1", ".1.1.", "..1.."}},
    {'A', {".111.", "1...1", "1...1", "11111", "1...1", "1...1", "1...1"}},
    {'N', {"1...1", "11..1", "1.1.1", "1..11", "1...1", "1...1", "1...1"}},
    {'T', {"11111", "..1..", "..1..", "..1..", "..1..", "..1..", "..1.."}},
    {'I', {".111.", "..1..", "..1..", "..1..", "..1..", "..1..", ".111."}},
    {'R', {"1111.", "1...1", "1...1", "1111.", "1.1..", "1..1.", "1...1"}},
    {'O', {".111.", "1...1", "1...1", "1...1", "1...1", "1...1", ".111."}},
};
constexpr const char* kName = "VANTIRO";

// Null for a letter without a glyph, which name() draws as a blank cell; a new letter in kName
// needs an entry in kGlyphs.
const Glyph* glyphOf(char c)
{
    for (const auto& g : kGlyphs)
        if (g.letter == c)
            return &g;
    return nullptr;
}

// Shifting out the low byte first gives little-endian order whatever the host's own order is.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void put16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

} // namespace

SplashPainter::SplashPainter(int width, int height)
    : width_(width)
    , height_(height)
    , pixels_(std::size_t(width) * height)
{
}

// The box is half-open and clipped to the picture, so callers may pass one that reaches past the
// edges. It must enclose the whole shape, since nothing outside it is sampled.
template <typename Inside> void SplashPainter::fill(int x0, int y0, int x1, int y1, Rgb c, Inside inside)
{
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width_);
    y1 = std::min(y1, height_);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    hits += inside(x + (sx + 0.5) / 4.0, y + (sy + 0.5) / 4.0) ? 1 : 0;
            if (hits == 0)
                continue;
            // The share of samples hit is the opacity: with 8 of 16 inside, a is 0.5 and a channel
            // of 100 painted with 200 becomes 150.
            const double a = hits / 16.0;
            Rgb& p = pixels_[std::size_t(y) * width_ + x];
            p.r += (c.r - p.r) * a;
            p.g += (c.g - p.g) * a;
            p.b += (c.b - p.b) * a;
        }
    }
}

void SplashPainter::stage()
{
    // Dark blue backdrop, a little lighter towards the floor, and a lit
    // floor ellipse where the figure stands.
    for (int y = 0; y < height_; ++y) {
        const double t = double(y) / (height_ - 1);
        for (int x = 0; x < width_; ++x)
            pixels_[std::size_t(y) * width_ + x] = {8 + 14 * t, 18 + 30 * t, 52 + 60 * t};
    }
    const Band b = band();
    // The 0.93 is also the figure's baseline in paint(); change both together or the figure leaves
    // its lit floor.
    const double cx = width_ / 2.0, cy = b.top + b.height * 0.93, rx = width_ * 0.42, ry = b.height * 0.06;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            const double d = dx * dx + dy * dy;
            if (d < 1.0) {
                // Strongest at the centre (0.55) and zero at the rim, so the ellipse fades out
                // without an edge.
                const double a = 0.55 * (1.0 - d);
                Rgb& p = pixels_[std::size_t(y) * width_ + x];
                p.r += (60 - p.r) * a;
                p.g += (110 - p.g) * a;
                p.b += (190 - p.b) * a;
            }
        }
    }
}

void SplashPainter::figure(double cx, double baseY, double scale)
{
    const Rgb body {150, 175, 215};
    // The head spans 0.62 to 0.94 of scale above the floor and the body ends at 0.52, which leaves
    // a gap between them.
    const double headR = 0.16 * scale, headY = baseY - 0.78 * scale;
    // int() cuts fractions off and the far bounds are exclusive, so the margins of 2 and 3 keep
    // the rim inside the box.
    fill(int(cx - headR - 2), int(headY - headR - 2), int(cx + headR + 3), int(headY + headR + 3), body,
        [&](double x, double y) { return std::hypot(x - cx, y - headY) <= headR; });
    // Shoulders and body: the upper half of an ellipse standing on the floor.
    const double bodyRx = 0.42 * scale, bodyRy = 0.52 * scale;
    fill(int(cx - bodyRx - 2), int(baseY - bodyRy - 2), int(cx + bodyRx + 3), int(baseY + 1), body,
        [&](double x, double y) {
            const double dx = (x - cx) / bodyRx, dy = (y - baseY) / bodyRy;
            return y <= baseY && dx * dx + dy * dy <= 1.0;
        });
}

void SplashPainter::logo(double x, double y, double size)
{
    // A lens: a white ring around a light blue disc with a highlight.
    const double r = size / 2, cx = x + r, cy = y + r;
    // Largest disc first: each later one covers the middle of the last, and what stays visible of
    // this one is the white ring.
    fill(int(x - 2), int(y - 2), int(x + size + 3), int(y + size + 3), {245, 248, 255},
        [&](double px, double py) { return std::hypot(px - cx, py - cy) <= r; });
    fill(int(x - 2), int(y - 2), int(x + size + 3), int(y + size + 3), {40, 120, 230},
        [&](double px, double py) { return std::hypot(px - cx, py - cy) <= r * 0.72; });
    fill(int(x - 2), int(y - 2), int(x + size + 3), int(y + size + 3), {12, 30, 80},
        [&](double px, double py) { return std::hypot(px - cx, py - cy) <= r * 0.38; });
    fill(int(x - 2), int(y - 2), int(x + size + 3), int(y + size + 3), {230, 240, 255},
        [&](double px, double py) { return std::hypot(px - (cx - r * 0.2), py - (cy - r * 0.2)) <= r * 0.12; });
}

// A letter takes six columns, five of glyph and one blank. Column 13 is letter 2, the N, at its
// column 1.
void SplashPainter::name(double x, double y, double cell)
{
    const int letters = static_cast<int>(std::strlen(kName));
    // One pass over the whole line, so neighbouring blocks join without seams.
    auto inside = [&](double px, double py) {
        const int col = static_cast<int>(std::floor((px - x) / cell));
        const int row = static_cast<int>(std::floor((py - y) / cell));
        // These tests must come before the lookup, because row and col / 6 index the glyph rows
        // and kName.
        if (px < x || py < y || row >= 7 || col >= letters * 6 || col % 6 == 5)
            return false;
        const Glyph* g = glyphOf(kName[col / 6]);
        return g && g->rows[row][col % 6] == '1';
    };
    fill(int(x), int(y), int(x + letters * 6 * cell + 2), int(y + 7 * cell + 2), {245, 248, 255}, inside);
}

SplashPainter::Band SplashPainter::band() const
{
    // Clients of the landscape picture ask for 4:3 and 16:9 sizes, those of
    // the portrait one for 9:16; a picture of another shape is filled in and
    // its overhang cut, so what must be seen lies in the middle band of the
    // widest (or tallest) of those shapes.
    const bool portrait = height_ > width_;
    // 640 × 480 gives 360 rows, so the band starts at row 60; 360 × 640 gives 640, the whole
    // picture.
    const double shown = portrait ? width_ * 16.0 / 9.0 : width_ * 9.0 / 16.0;
    const double height = std::min<double>(height_, shown);
    return {(height_ - height) / 2, height};
}

void SplashPainter::paint()
{
    stage();
    const bool portrait = height_ > width_;
    const Band b = band();
    const double cell = portrait ? width_ / 64.0 : width_ / 96.0;
    // Seven letters of six columns less the last blank, 41 cells; the 7 must follow the length of
    // kName. With logo and gap the line is 52.5 cells, 350 pixels at a width of 640.
    const double nameWidth = (6 * 7 - 1) * cell;
    const double logoSize = 9 * cell;
    const double gap = 2.5 * cell;
    const double left = (width_ - (logoSize + gap + nameWidth)) / 2;
    const double top = b.top + (portrait ? b.height * 0.12 : b.height * 0.10);
    logo(left, top, logoSize);
    name(left + logoSize + gap, top + (logoSize - 7 * cell) / 2, cell);
    figure(width_ / 2.0, b.top + b.height * 0.93, portrait ? b.height * 0.55 : b.height * 0.58);
}

std::vector<std::uint8_t> SplashPainter::bitmapResource() const
{
    // Bitmap rows are padded to four bytes, and none is added here, so the width must be a
    // multiple of 4: 640 gives 1920 bytes and 360 gives 1080.
    const std::uint32_t rowBytes = std::uint32_t(width_) * 3;
    const std::uint32_t imageBytes = rowBytes * height_;
    std::vector<std::uint8_t> out;
    out.reserve(40 + imageBytes + 2);
    put32(out, 40);
    put32(out, width_);
    put32(out, height_);
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, imageBytes);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    // Rows in picture order, top first: stored bottom-up, the picture ends up
    // upside down, as the filter's delivery expects.
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const Rgb& p = pixels_[std::size_t(y) * width_ + x];
            // Rounds before clamping, so a value slightly outside 0 to 255 cannot wrap in the
            // cast.
            auto byte = [](double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
            out.push_back(byte(p.b));
            out.push_back(byte(p.g));
            out.push_back(byte(p.r));
        }
    // These two bytes are not counted in the header's image size.
    out.push_back(0);
    out.push_back(0);
    return out;
}
