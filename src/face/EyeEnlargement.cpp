/*
 * Magnifies two circles of a picture by working backwards: a pixel in a circle looks up the point
 * it should show, on the line to the centre, and blends the four pixels around that point.
 * enlargeEyes drives the work: computeEye fills first_ and second_ from the untouched picture, and
 * only then does writeBack copy them in. Both buffers are members, so their storage is reused from
 * call to call, and one object cannot serve two threads at once.
 */
#include "src/face/EyeEnlargement.h"

#include <algorithm>

namespace {

// The rim counts as outside, so a circle of radius 0 holds no pixel. The squares are taken in 64
// bits because large offsets would overflow an int.
bool inside(int x, int y, int ex, int ey, int radius)
{
    const std::int64_t dx = x - ex, dy = y - ey;
    return dx * dx + dy * dy < std::int64_t(radius) * radius;
}

} // namespace

void EyeEnlargement::computeEye(const cv::Mat& picture, const Eye& eye, const Eye* before, float k, cv::Rect& area,
    std::vector<std::uint8_t>& out) const
{
    const int width = picture.cols, height = picture.rows;
    area = cv::Rect(eye.x - eye.radius, eye.y - eye.radius, 2 * eye.radius + 1, 2 * eye.radius + 1)
        & cv::Rect(0, 0, width, height);
    out.resize(std::size_t(std::max(area.area(), 0)) * 4);
    if (area.empty())
        return;
    const float r2 = float(eye.radius) * float(eye.radius);
    for (int y = area.y; y < area.y + area.height; ++y) {
        const std::uint8_t* own = picture.ptr<std::uint8_t>(y);
        std::uint8_t* dst = out.data() + std::size_t(y - area.y) * std::size_t(area.width) * 4;
        for (int x = area.x; x < area.x + area.width; ++x, dst += 4) {
            std::copy_n(own + std::size_t(x) * 4, 4, dst);
            // Skipping here also keeps a radius of 0 away from the division by r2 below.
            if (!inside(x, y, eye.x, eye.y, eye.radius) || (before && inside(x, y, before->x, before->y, before->radius)))
                continue;
            const float d2 = float(std::int64_t(x - eye.x) * (x - eye.x) + std::int64_t(y - eye.y) * (y - eye.y));
            // With radius 40, k = 0.25 and a pixel 20 to the right of the centre, d2 / r2 is 400 /
            // 1600, so a is 0.8125 and the pixel shows the point 16.25 to the right: three
            // quarters of pixel 16 and one quarter of pixel 17. At the rim a reaches 1, so the
            // circle joins its surroundings without a step.
            const float a = 1 - (1 - d2 / r2) * k;
            const float sx = float(eye.x) + float(x - eye.x) * a;
            const float sy = float(eye.y) + float(y - eye.y) * a;
            // Points that fall off the picture take its edge, without
            // weights from beyond it.
            const int ix = std::clamp(int(sx), 0, width - 1), iy = std::clamp(int(sy), 0, height - 1);
            // Only the low side needs a zero weight: past the right or bottom edge both neighbours
            // clamp to the same pixel, so the weight makes no difference.
            const float fx = sx < 0 ? 0.0f : sx - float(int(sx));
            const float fy = sy < 0 ? 0.0f : sy - float(int(sy));
            const int nx = std::min(ix + 1, width - 1), ny = std::min(iy + 1, height - 1);
            const std::uint8_t* p00 = picture.ptr<std::uint8_t>(iy) + std::size_t(ix) * 4;
            const std::uint8_t* p10 = picture.ptr<std::uint8_t>(iy) + std::size_t(nx) * 4;
            const std::uint8_t* p01 = picture.ptr<std::uint8_t>(ny) + std::size_t(ix) * 4;
            const std::uint8_t* p11 = picture.ptr<std::uint8_t>(ny) + std::size_t(nx) * 4;
            for (int c = 0; c < 4; ++c) {
                const float v = float(p00[c]) * (1 - fx) * (1 - fy) + float(p10[c]) * fx * (1 - fy)
                    + float(p01[c]) * (1 - fx) * fy + float(p11[c]) * fx * fy;
                dst[c] = std::uint8_t(std::clamp(v, 0.0f, 255.0f));
            }
        }
    }
}

void EyeEnlargement::enlargeEyes(cv::Mat& picture, float strength, int firstX, int firstY, int secondX, int secondY,
    int firstRadius, int secondRadius)
{
    if (picture.empty() || picture.type() != CV_8UC4)
        return;
    const float k = strength * 25 / 100;
    const Eye first {firstX, firstY, std::max(firstRadius, 0)};
    const Eye second {secondX, secondY, std::max(secondRadius, 0)};
    // Both circles are worked out from the unchanged picture before either
    // is written back, as if from a full copy of it.
    cv::Rect firstArea, secondArea;
    computeEye(picture, first, nullptr, k, firstArea, first_);
    computeEye(picture, second, &first, k, secondArea, second_);
    auto writeBack = [&picture](const cv::Rect& area, const std::vector<std::uint8_t>& pixels, const Eye& eye,
                         const Eye* before) {
        for (int y = area.y; y < area.y + area.height; ++y) {
            const std::uint8_t* in = pixels.data() + std::size_t(y - area.y) * std::size_t(area.width) * 4;
            std::uint8_t* out = picture.ptr<std::uint8_t>(y) + std::size_t(area.x) * 4;
            for (int x = area.x; x < area.x + area.width; ++x, in += 4, out += 4) {
                // This must be the same test as in computeEye. The rest of the square holds old
                // pixels, and copying the second square whole would undo the first eye where the
                // two overlap.
                if (inside(x, y, eye.x, eye.y, eye.radius) && !(before && inside(x, y, before->x, before->y, before->radius)))
                    std::copy_n(in, 4, out);
            }
        }
    };
    writeBack(firstArea, first_, first, nullptr);
    writeBack(secondArea, second_, second, &first);
}
