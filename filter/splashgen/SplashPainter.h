#pragma once

#include <cstdint>
#include <vector>

// Paints the filter's splash picture: the product's logo and name above a
// figure on a dark blue stage. Pixels are R, G, B, rows top-down.
class SplashPainter {
public:
    SplashPainter(int width, int height);

    void paint();
    // The picture as the filter's bitmap resource holds it: a 40-byte bitmap
    // header, 24-bit rows stored bottom-up with the picture upside down (so
    // the first row in memory is the top of the picture), and two bytes of
    // padding.
    std::vector<std::uint8_t> bitmapResource() const;

private:
    struct Rgb {
        double r, g, b;
    };
    // The rows every client size shows whole: the picture's top and height.
    struct Band {
        double top, height;
    };
    Band band() const;
    void stage();
    void figure(double cx, double baseY, double scale);
    void logo(double x, double y, double size);
    void name(double x, double y, double cell);
    // Blends colour c over every pixel where inside(x, y) holds, with 4 × 4
    // samples a pixel for smooth edges.
    template <typename Inside> void fill(int x0, int y0, int x1, int y1, Rgb c, Inside inside);

    int width_;
    int height_;
    std::vector<Rgb> pixels_;
};
