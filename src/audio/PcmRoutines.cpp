/*
 * Converts 16-bit and 8-bit PCM, stereo and mono, and scales volume in place. The converters take
 * both lengths as available bytes and overwrite them with bytes consumed and produced. Callers
 * must therefore set both again before each block.
 */
#include "src/audio/PcmRoutines.h"

#include <algorithm>

namespace pcm {

namespace {

// How many units fit both the input and the room of the output.
int wholeUnits(int inBytes, int inUnit, int outBytes, int outUnit)
{
    // Partial units are dropped: 10 bytes of stereo with 6 bytes of mono room give min(2, 3) = 2.
    // Negative lengths give 0.
    return std::max(0, std::min(inBytes / inUnit, outBytes / outUnit));
}

} // namespace

void Pcm16To8(const char* in, int* inLength, char* out, int* outLength)
{
    const int n = wholeUnits(*inLength, 2, *outLength, 1);
    for (int i = 0; i < n; ++i) {
        // 0 becomes 128 and -32768 becomes 0; 32767 gives 255, clamped to 254.
        const int v = int(readSample16(in + 2 * i) * (1.0 / 257) + 128);
        out[i] = char(std::uint8_t(std::clamp(v, 0, 254)));
    }
    *inLength = 2 * n;
    *outLength = n;
}

void Pcm8To16(const char* in, int* inLength, char* out, int* outLength)
{
    const int n = wholeUnits(*inLength, 1, *outLength, 2);
    for (int i = 0; i < n; ++i)
        writeSample16(out + 2 * i, std::clamp((int(std::uint8_t(in[i])) - 128) * 257, -32000, 32000));
    *inLength = n;
    *outLength = 2 * n;
}

void StereoToMono(const char* in, int* inLength, char* out, int* outLength)
{
    const int n = wholeUnits(*inLength, 4, *outLength, 2);
    // Each half truncates before the sum, so 3 and 3 give 2.
    for (int i = 0; i < n; ++i)
        writeSample16(out + 2 * i, readSample16(in + 4 * i) / 2 + readSample16(in + 4 * i + 2) / 2);
    *inLength = 4 * n;
    *outLength = 2 * n;
}

void MonoToStereo(const char* in, int* inLength, char* out, int* outLength)
{
    const int n = wholeUnits(*inLength, 2, *outLength, 4);
    for (int i = 0; i < n; ++i) {
        const int s = readSample16(in + 2 * i);
        writeSample16(out + 4 * i, s);
        writeSample16(out + 4 * i + 2, s);
    }
    *inLength = 2 * n;
    *outLength = 4 * n;
}

void Volume16(char* data, int length, int percent)
{
    // An odd last byte stays untouched. Even at 100 percent, peaks are limited to 32000.
    for (int i = 0; i + 1 < length; i += 2)
        writeSample16(data + i, std::clamp(readSample16(data + i) * percent / 100, -32000, 32000));
}

} // namespace pcm
