#pragma once

#include <cstdint>

// Level arithmetic of the sound capture: the volume table and the peak meter.
namespace sound_levels {

// The volume (hundredths of a decibel) of a level; levels outside 0..100
// are held to the table's ends.
long volumeOfLevel(int level);
// The peak of little-endian 16-bit samples on a 0..100 scale: every second
// sample (the first channel of stereo), stopping at the first value above 95.
std::int16_t measurePeak(const std::uint8_t* buffer, long length);

} // namespace sound_levels
