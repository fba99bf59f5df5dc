#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Reads the sound of a media file (mp3, wav, ... whatever FFmpeg reads) as
// interleaved 16-bit stereo at 48000 Hz, piece by piece, so that a long
// file is never held whole.
class SoundFileDecoder {
public:
    static constexpr int kRate = 48000;
    static constexpr int kChannels = 2;

    SoundFileDecoder();
    ~SoundFileDecoder();
    SoundFileDecoder(const SoundFileDecoder&) = delete;
    SoundFileDecoder& operator=(const SoundFileDecoder&) = delete;

    // False, and why, when the file holds no sound that can be read.
    bool open(const std::string& path, std::string& error);
    // Appends the next piece of sound to `out`; false once the file has
    // ended (or cannot be read further), with nothing appended.
    bool next(std::vector<std::int16_t>& out);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
