#pragma once

#include <cstdint>
#include <vector>

// Test pictures: packed 32-bit pixels (bytes blue, green, red, alpha).
namespace effect_frames {

uint32_t rgb(int red, int green, int blue);
int red(uint32_t pixel);
int green(uint32_t pixel);
int blue(uint32_t pixel);

// Noise over gradients, with a block in the key colour (pure green) and a few
// grey and saturated patches, so every effect meets edges and flat areas.
std::vector<uint32_t> camera(int width, int height, uint32_t seed);
// A smooth picture of other colours, for backgrounds and filters.
std::vector<uint32_t> backdrop(int width, int height, int phase);

// Largest difference of a colour channel between two pictures.
int maxChannelDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b);

} // namespace effect_frames
