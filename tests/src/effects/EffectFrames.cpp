/*
 * Makes repeatable test pictures from arithmetic alone and measures how far two pictures differ.
 * Pixels are 32-bit words with alpha on top, then red, green and blue, packed and unpacked by the
 * small helpers that both generators and the comparison share.
 */
#include "tests/src/effects/EffectFrames.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace effect_frames {

// Each channel must lie in 0 to 255: nothing is masked, so a larger or negative value would spill
// into its neighbours. rgb(1, 2, 3) is 0xFF010203.
uint32_t rgb(int r, int g, int b)
{
    return static_cast<uint32_t>(b) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(r) << 16 | 0xFF000000u;
}

int red(uint32_t p)
{
    return static_cast<int>((p >> 16) & 0xFF);
}

int green(uint32_t p)
{
    return static_cast<int>((p >> 8) & 0xFF);
}

int blue(uint32_t p)
{
    return static_cast<int>(p & 0xFF);
}

std::vector<uint32_t> camera(int width, int height, uint32_t seed)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    uint32_t state = seed * 2654435761u + 1;
    auto noise = [&state] {
        state = state * 1664525u + 1013904223u;
        // Takes the top eight bits, as the low bits of such a generator repeat quickly. The result
        // is -128 to 127.
        return static_cast<int>(state >> 24) - 128;
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The last column reaches 255; max() avoids a division by zero in a picture one pixel
            // wide.
            int r = x * 255 / std::max(width - 1, 1);
            int g = y * 255 / std::max(height - 1, 1);
            int b = (x + y) * 255 / std::max(width + height - 2, 1);
            // Noise is drawn twice for every pixel, also where a block replaces the colour, so
            // changing a block leaves the pixels after it as they were.
            const int n = noise() / 4;
            r = std::clamp(r + n, 0, 255);
            g = std::clamp(g - n, 0, 255);
            b = std::clamp(b + noise() / 3, 0, 255);
            const bool keyBlock = x > width / 2 && y > height / 3 && y < height * 2 / 3;
            const bool greyBlock = x < width / 4 && y < height / 4;
            const bool saturatedBlock = x < width / 4 && y > height * 3 / 4;
            if (keyBlock) {
                // Close to pure green: n = -32 gives (0, 247, 8) and n = 31 gives (7, 255, 0).
                pixels[static_cast<size_t>(y) * width + x]
                    = rgb(std::clamp(n / 4, 0, 255), 255 + std::min(n / 4, 0), std::clamp(-n / 4, 0, 255));
            } else if (greyBlock) {
                pixels[static_cast<size_t>(y) * width + x] = rgb(r, r, r);
            } else if (saturatedBlock) {
                pixels[static_cast<size_t>(y) * width + x] = rgb(255 * ((x / 3) % 2), 0, 255 * ((y / 3) % 2));
            } else {
                pixels[static_cast<size_t>(y) * width + x] = rgb(r, g, b);
            }
        }
    }
    return pixels;
}

std::vector<uint32_t> backdrop(int width, int height, int phase)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double t = (x + phase) * 0.05;
            const double u = (y - phase) * 0.07;
            // 127.5 plus or minus 127.5 stays within 0 to 255, so no clamping is needed before
            // packing.
            pixels[static_cast<size_t>(y) * width + x] = rgb(static_cast<int>(127.5 + 127.5 * std::sin(t)),
                static_cast<int>(127.5 + 127.5 * std::cos(u)), static_cast<int>(127.5 + 127.5 * std::sin(t + u)));
        }
    }
    return pixels;
}

int maxChannelDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    // Pictures of different size count as fully different. Alpha is not compared.
    int worst = a.size() == b.size() ? 0 : 255;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        worst = std::max({worst, std::abs(red(a[i]) - red(b[i])), std::abs(green(a[i]) - green(b[i])),
            std::abs(blue(a[i]) - blue(b[i]))});
    }
    return worst;
}

} // namespace effect_frames
