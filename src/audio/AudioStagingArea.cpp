/*
 * Gathers incoming sound in a fixed buffer and passes it to the writer in equal pieces. What falls
 * short of a piece waits at the front for the next block or a flush.
 */
#include "src/audio/AudioStagingArea.h"

#include <algorithm>
#include <cstring>

AudioStagingArea::AudioStagingArea()
    : buffer_(new char[kCapacity])
{
}

void AudioStagingArea::stage(
    int sourceType, const SoundFormat& format, const char* data, int length, const Writer& write)
{
    format_ = format;
    sourceType_ = sourceType;
    while (length > 0) {
        // Fewer than 16384 bytes stay staged after each round, so there is room again and the loop
        // advances.
        const int take = std::min(length, kCapacity - staged_);
        std::memcpy(buffer_.get() + staged_, data, std::size_t(take));
        staged_ += take;
        data += take;
        length -= take;
        writePieces(write);
    }
}

void AudioStagingArea::writePieces(const Writer& write)
{
    int offset = 0;
    while (staged_ - offset >= kPieceBytes) {
        write(sourceType_, buffer_.get() + offset, kPieceBytes, format_);
        offset += kPieceBytes;
    }
    if (offset > 0) {
        std::memmove(buffer_.get(), buffer_.get() + offset, std::size_t(staged_ - offset));
        staged_ -= offset;
    }
}

void AudioStagingArea::flush(const Writer& write)
{
    const int frame = std::max(format_.channels * format_.bits / 8, 1);
    // Drops bytes after the last whole frame: with 4-byte frames, 1003 staged bytes write 1000.
    const int whole = staged_ / frame * frame;
    if (whole > 0)
        write(sourceType_, buffer_.get(), whole, format_);
    staged_ = 0;
}
