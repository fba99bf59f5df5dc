/*
 * Checks how AudioStagingArea gathers blocks of arbitrary size into pieces of kPieceBytes and
 * hands each full piece to a writer callback. Bytes that do not fill a piece stay staged until a
 * later block completes them or flush sends them out. The bytes of a piece share one format label,
 * so a caller that changes format has to flush first.
 */
#include "src/audio/AudioStagingArea.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

// Keeps only the first byte of a piece rather than its data pointer, so nothing here depends on
// how long the staged bytes stay in place.
struct Written {
    int type;
    int length;
    SoundFormat format;
    char first;
};

TEST(StagingArea, WritesWholePiecesAndKeepsTheRest)
{
    struct Case {
        std::vector<int> blocks;
        int pieces;
        int left;
    };
    // With pieces of 16384 bytes, 10000 + 10000 gives one piece and leaves 3616. The exact sums
    // show that a piece goes out as soon as it is full, not when the next byte arrives.
    const Case cases[] = {
        {{10000}, 0, 10000},
        {{10000, 10000}, 1, 3616},
        {{8192, 8192}, 1, 0},
        {{100000}, 6, 100000 - 6 * 16384}, // larger than the buffer: taken in parts
        {{16383, 1, 16384}, 2, 0},
    };
    for (const Case& c : cases) {
        AudioStagingArea area;
        std::vector<Written> written;
        auto writer = [&written](int type, const char* data, int length, const SoundFormat& format) {
            written.push_back({type, length, format, data[0]});
        };
        // Counts bytes across the blocks of a case, so the fill below numbers them as one
        // continuous stream.
        int total = 0;
        for (int size : c.blocks) {
            std::vector<char> block(static_cast<std::size_t>(size));
            // Each byte holds the index of the piece it should end up in. A piece that is lost,
            // repeated or out of order then shows in its first byte.
            for (int i = 0; i < size; ++i)
                block[std::size_t(i)] = char((total + i) / AudioStagingArea::kPieceBytes);
            area.stage(0, {2, 16, 32000}, block.data(), size, writer);
            total += size;
        }
        ASSERT_EQ(int(written.size()), c.pieces) << total;
        for (int i = 0; i < c.pieces; ++i) {
            EXPECT_EQ(written[std::size_t(i)].length, AudioStagingArea::kPieceBytes);
            EXPECT_EQ(written[std::size_t(i)].first, char(i)) << "pieces keep their order";
        }
        EXPECT_EQ(area.staged(), c.left);
    }
}

// The first 10000 bytes were staged as 44.1 kHz stereo, yet the piece completed by the second
// block is labelled 8 kHz mono as a whole. Staging two formats without a flush between them
// therefore mislabels the older bytes.
TEST(StagingArea, LatestBlockFormatLabelsTheStagedBytes)
{
    AudioStagingArea area;
    std::vector<Written> written;
    auto writer = [&written](int type, const char* data, int length, const SoundFormat& format) {
        written.push_back({type, length, format, data[0]});
    };
    std::vector<char> block(10000);
    area.stage(3, {2, 16, 44100}, block.data(), 10000, writer);
    area.stage(3, {1, 16, 8000}, block.data(), 10000, writer);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].type, 3);
    EXPECT_EQ(written[0].format, (SoundFormat {1, 16, 8000}));
}

// Before another microphone's sound (another format) is staged, what is
// staged of the one before goes as a last piece in its own format, in whole
// frames, and nothing of it is left to be read in the new one's.
TEST(StagingArea, AFlushWritesTheRestInItsOwnFormat)
{
    AudioStagingArea area;
    std::vector<Written> written;
    auto writer = [&written](int type, const char* data, int length, const SoundFormat& format) {
        written.push_back({type, length, format, data[0]});
    };
    // Two bytes more than 2500 frames of 4 bytes: the flush writes 10000 and discards the broken
    // frame, so staged() is 0 and not 2.
    std::vector<char> block(10002, 7);
    area.stage(0, {2, 16, 48000}, block.data(), 10002, writer);
    area.flush(writer);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].length, 10000);
    EXPECT_EQ(written[0].format, (SoundFormat {2, 16, 48000}));
    EXPECT_EQ(area.staged(), 0);
    area.flush(writer);
    EXPECT_EQ(written.size(), 1u) << "nothing staged, nothing written";
}

} // namespace
