/*
 * Warps a circle in three passes: the square around it is copied to a scratch buffer, each scratch
 * pixel is recomputed from the picture, and the colours are copied back. The picture must stay
 * unchanged until the last pass, or later pixels would sample ones already moved. The scratch
 * buffer is shared by successive calls, so one object cannot run two warps at the same time.
 */
#include "src/face/LocalWarp.h"

#include <algorithm>
#include <cmath>

void LocalWarp::warpLocal(cv::Mat& picture, int cx, int cy, int tx, int ty, std::int32_t strength, std::int32_t radius)
{
    // A radius of zero must not get through, as the distance is divided by it below.
    if (picture.empty() || picture.type() != CV_8UC4 || radius <= 0)
        return;
    // Keeps x0 and y0 from going negative; cast to size_t, a negative x0 would become a huge
    // offset.
    if (cx - radius < 0 || cy - radius < 0)
        return;
    const int width = picture.cols, height = picture.rows;
    const int side = 2 * radius;
    const int x0 = cx - radius, y0 = cy - radius;
    // The part of the square inside the picture; nothing is read or written
    // beyond it.
    const int x1 = std::min(x0 + side, width), y1 = std::min(y0 + side, height);
    if (x0 >= x1 || y0 >= y1)
        return;
    // Sized for the full square even when the picture cuts it, because scratch rows lie a full
    // side apart: radius 10 needs 20 * 20 * 4 = 1600 bytes.
    const std::size_t need = std::size_t(side) * std::size_t(side) * 4;
    if (scratch_.size() < need)
        scratch_.resize(need);
    const std::size_t scratchStride = std::size_t(side) * 4;
    const std::size_t rowBytes = std::size_t(x1 - x0) * 4;
    for (int y = y0; y < y1; ++y)
        std::copy_n(picture.ptr<std::uint8_t>(y) + std::size_t(x0) * 4, rowBytes,
            scratch_.data() + std::size_t(y - y0) * scratchStride);

    const float r = float(radius);
    const float s = float(strength);
    const float moveX = float(tx - cx), moveY = float(ty - cy);
    for (int y = y0; y < y1; ++y) {
        std::uint8_t* out = scratch_.data() + std::size_t(y - y0) * scratchStride;
        for (int x = x0; x < x1; ++x, out += 4) {
            const float dx = float(x - cx), dy = float(y - cy);
            const float d = std::sqrt(dx * dx + dy * dy);
            float sx = float(x), sy = float(y);
            if (d <= r) {
                const float t = d / r;
                const float t3 = t * t * t;
                // The weight falls from 1 at the centre to 0 on the rim. Halfway out it is 0.6875
                // at strength 50, so a moveX of 6 samples 4.125 pixels back, against the direction
                // of the pull.
                const float w = (3 * t3 * t - 4 * t3 + 1) * s / 50;
                sx = float(x) - moveX * w;
                sy = float(y) - moveY * w;
            }
            // The blend also reads the next column and row, so sources on the last ones are
            // refused and the pixel keeps its copied value.
            if (!(sx >= 0 && sx < float(width - 1) && sy >= 0 && sy < float(height - 1)))
                continue;
            const int ix = int(sx), iy = int(sy);
            const float fx = sx - float(ix), fy = sy - float(iy);
            const std::uint8_t* p0 = picture.ptr<std::uint8_t>(iy) + std::size_t(ix) * 4;
            const std::uint8_t* p1 = picture.ptr<std::uint8_t>(iy + 1) + std::size_t(ix) * 4;
            for (int c = 0; c < 3; ++c) {
                const float top = float(p0[c]) * (1 - fx) + float(p0[4 + c]) * fx;
                const float bottom = float(p1[c]) * (1 - fx) + float(p1[4 + c]) * fx;
                out[c] = std::uint8_t(top * (1 - fy) + bottom * fy);
            }
            out[3] = 255;
        }
    }
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* in = scratch_.data() + std::size_t(y - y0) * scratchStride;
        std::uint8_t* dst = picture.ptr<std::uint8_t>(y) + std::size_t(x0) * 4;
        for (int x = x0; x < x1; ++x, in += 4, dst += 4) {
            // Alpha is not copied back, so the picture keeps its own.
            dst[0] = in[0];
            dst[1] = in[1];
            dst[2] = in[2];
        }
    }
}
