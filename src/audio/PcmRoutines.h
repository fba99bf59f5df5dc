#pragma once

#include <cstdint>

// Per-sample routines of the sound converter. Each converts whole input
// units while the output has room for a whole output unit; on return
// *inLength holds the bytes taken and *outLength the bytes written. All
// samples are little-endian.
namespace pcm {

// Signed 16-bit to unsigned 8-bit: s / 257 + 128, truncated, held to 0..254.
void Pcm16To8(const char* in, int* inLength, char* out, int* outLength);
// Unsigned 8-bit to signed 16-bit: (u - 128) * 257, held to -32000..32000.
void Pcm8To16(const char* in, int* inLength, char* out, int* outLength);
// A 16-bit frame L, R to one sample L / 2 + R / 2 (each half truncated).
void StereoToMono(const char* in, int* inLength, char* out, int* outLength);
// One 16-bit sample s to the frame s, s.
void MonoToStereo(const char* in, int* inLength, char* out, int* outLength);
// Scales 16-bit samples in place by percent / 100, truncated and held to
// -32000..32000.
void Volume16(char* data, int length, int percent);

inline std::int16_t readSample16(const char* p)
{
    return std::int16_t(std::uint16_t(std::uint8_t(p[0])) | std::uint16_t(std::uint8_t(p[1]) << 8));
}

inline void writeSample16(char* p, int value)
{
    p[0] = char(value & 0xFF);
    p[1] = char((value >> 8) & 0xFF);
}

} // namespace pcm
