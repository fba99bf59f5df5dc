#pragma once

#include "src/audio/SoundFormat.h"

#include <cstdint>
#include <functional>
#include <memory>

// Collects the sound blocks of one source type and hands them on in pieces
// of kPieceBytes, so that the mixer converts and locks once per piece. Used
// only on the mixing stage's thread.
class AudioStagingArea {
public:
    static constexpr int kPieceBytes = 16384;
    static constexpr int kCapacity = 48000;
    using Writer = std::function<void(int sourceType, const char* data, int length, const SoundFormat& format)>;

    AudioStagingArea();

    // Labels the staged bytes with this block's format, appends the block
    // and writes every whole piece. A block larger than the free room is
    // taken in parts, so nothing is lost and the buffer is never overrun.
    void stage(int sourceType, const SoundFormat& format, const char* data, int length, const Writer& write);

    // Writes what is staged (less than a piece) as a last piece of its
    // format: the source's sound changes format or timing after it.
    void flush(const Writer& write);

    int staged() const { return staged_; }
    const SoundFormat& format() const { return format_; }
    int sourceType() const { return sourceType_; }

private:
    void writePieces(const Writer& write);

    SoundFormat format_;
    std::int32_t sourceType_ = 0;
    std::int32_t staged_ = 0;
    std::unique_ptr<char[]> buffer_;
};
