#pragma once

#include "picture/PictureView.h"

#include <cstdint>
#include <vector>

// Bilinear scaling of 32-bit pictures with 16.16 fixed-point steps. Every
// byte of a pixel (alpha included) is interpolated the same way: first
// along the row, then between the rows, each step floored. Neighbours
// outside the source take the nearest edge pixel with alpha 0.
//
// A caller that keeps only part of the scaled picture (the middle rows or
// columns) asks for that part alone: the result is the same as scaling the
// whole picture and cutting it afterwards.
class BilinearScaler {
public:
    using Picture = ConstPictureView;

    // Scales `src` to a virtual picture of fullWidth × fullHeight and writes
    // its columns [x0, x0 + width) of rows [y0, y0 + height) to `dst`.
    // Nothing is written when any size is 0.
    void scale(const Picture& src, int fullWidth, int fullHeight, int x0, int y0, int width, int height,
        std::uint8_t* dst, int dstStride);

    void scale(const Picture& src, int width, int height, std::uint8_t* dst, int dstStride)
    {
        scale(src, width, height, 0, 0, width, height, dst, dstStride);
    }

    // The same, a row at a time, so that a caller can use each row while it
    // is still in the cache: `prepare` takes the arguments of `scale` (false
    // when nothing is to be written), then `scaleRow` writes row y (0 to
    // height - 1, in any order) of the kept part. `src` must stay valid.
    bool prepare(const Picture& src, int fullWidth, int fullHeight, int x0, int y0, int width, int height);
    void scaleRow(int y, std::uint8_t* out);

private:
    // Per destination column (or row): the two source indices and weight,
    // and whether each neighbour lies outside the source.
    struct Tap {
        int first;
        int second;
        int weight;
        bool firstOutside;
        bool secondOutside;
    };
    static void makeTaps(int srcSize, int fullSize, int begin, int count, std::vector<Tap>& taps);

    // One source row interpolated along the kept columns, 16 bits a byte.
    // Neighbouring output rows mostly share their source rows, so the two
    // last such rows are kept.
    struct Line {
        int row = -1;
        bool outside = false;
        std::vector<std::uint16_t> values;
    };
    const std::uint16_t* line(const Picture& src, int row, bool outside, int avoid);
    void interpolateRow(const std::uint8_t* row, bool outside, std::uint16_t* out) const;

    Picture src_ {};
    std::vector<Tap> columns_;
    std::vector<Tap> rows_;
    std::vector<std::uint16_t> weights_; // per column, repeated for the four bytes
    std::vector<int> firsts_; // per column, the left neighbour
    int innerBegin_ = 0;
    int innerEnd_ = 0;
    Line lines_[2];
};
