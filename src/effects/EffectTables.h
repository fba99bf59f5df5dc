#pragma once

#include <array>
#include <cstdint>
#include <vector>

// Numbers that the processor and the graphics programs take from one table,
// or compute in the same integer steps, instead of each with its own maths:
// their sine, exponential and coordinate maths round differently, and a level
// that comes out one apart in an early pass grows in the passes after it.
class EffectTables {
public:
    static constexpr int kSineCount = 452; // whole degrees 0..450, padded to a multiple of four
    static constexpr int kWeightOne = 1 << 15; // fixed-point one of the smoothing weights
    static constexpr int kColumnOne = 1 << 16; // fixed-point one of the stretch's source columns

    // sin of each whole degree, as float bits; the cosine of d is entry d + 90.
    static const std::array<int32_t, kSineCount>& sineBits();
    static float sine(int degrees); // any whole number of degrees

    // The smoothing's range weight of a colour difference whose squared
    // length in levels is d2: kWeightOne * exp(-0.5 (|q - c| / 255)^2 / 0.1^2)
    // within two units, computed as the graphics programs compute it.
    static int rangeWeight(int d2);
    // The smoothing's spatial weight of the offset (i, j), at index
    // |j| * 3 + |i| (the kernel's constant factors cancel in the mean).
    static std::array<int32_t, 12> spatialWeights(float sigma);

    // Source column of each output column of the stretch (fixed point,
    // within the frame).
    static std::vector<int32_t> stretchColumns(int width, float rate);

    // All tables in one block as the compute program reads them.
    static constexpr int kSineOffset = 0;
    static constexpr int kSpatialOffset = kSineOffset + kSineCount;
    static constexpr int kColumnOffset = kSpatialOffset + 12;
    static std::vector<int32_t> block(int width, float derma, float stretchRate);
};
