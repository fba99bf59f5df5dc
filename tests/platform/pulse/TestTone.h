#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// Writes an mp3 of a 440 Hz tone at `amplitude` of full scale on both
// channels (48000 Hz) with ffmpeg; the sound tests hear it by its peaks.
inline bool writeToneMp3(const std::string& path, double amplitude, int seconds)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    char command[768];
    std::snprintf(command, sizeof command,
        "ffmpeg -v error -y -f lavfi -i 'aevalsrc=%.2f*sin(2*PI*440*t)|%.2f*sin(2*PI*440*t):s=48000:d=%d' "
        "-b:a 192k '%s'",
        amplitude, amplitude, seconds, path.c_str());
    return std::system(command) == 0;
}

// Seconds of a tone (440 Hz unless told) at a third of full scale as raw
// sound: 16-bit little-endian stereo, 48000 samples a second (what pacat
// --raw plays).
inline std::string toneBytes(int seconds, double hz = 440.0)
{
    std::string bytes;
    for (int i = 0; i < 48000 * seconds; ++i) {
        const auto v = std::int16_t(10000 * std::sin(2 * M_PI * hz * i / 48000));
        for (int channel = 0; channel < 2; ++channel) {
            bytes.push_back(char(v & 0xFF));
            bytes.push_back(char((v >> 8) & 0xFF));
        }
    }
    return bytes;
}
