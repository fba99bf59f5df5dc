/*
 * Builds RTMP byte streams by hand and feeds them to an RtmpChunkReader, to pin down how chunks
 * become messages again and which streams are refused. chunked() writes the bytes and feed() hands
 * them over, while finished messages gather in one list across calls. The chunk size, half-read
 * messages and the broken state live in the reader between calls, so each case starts with a new
 * one.
 */
#include "src/recorder/RtmpChunkReader.h"
#include "tests/support/Amf0.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Messages = std::vector<RtmpChunkReader::Message>;

// A `piece` of 0 hands everything over in one call. Otherwise the last piece is cut to what is
// left, and the first refusal ends the feeding.
bool feed(RtmpChunkReader& reader, const std::string& bytes, Messages& out, std::size_t piece = 0)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (piece == 0)
        return reader.feed(data, bytes.size(), out);
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        if (!reader.feed(data + at, std::min(piece, bytes.size() - at), out))
            return false;
    return true;
}

std::string text(const RtmpChunkReader::Message& m)
{
    return {m.body.begin(), m.body.end()};
}

// A body of `size` bytes split into chunks of `chunkSize` on chunk stream 3:
// a type 0 header, then type 3 headers.
std::string chunked(const std::string& body, std::size_t chunkSize, std::uint8_t type = 20)
{
    // The type 0 header takes 12 bytes: 1 for the chunk stream, 3 for the time, 3 for the length,
    // 1 for the type, 4 for the message stream. A body of 300 in chunks of 128 follows as 128, 128
    // and 44 bytes with a C3 before the second and third.
    std::string out = std::string(1, '\x03') + amf0::int24(0) + amf0::int24(std::uint32_t(body.size())) + char(type)
        + std::string(4, '\0');
    for (std::size_t at = 0; at < body.size(); at += chunkSize) {
        if (at > 0)
            out += '\xC3';
        out += body.substr(at, chunkSize);
    }
    return out;
}

} // namespace

// The replies of a real server, whole or a byte at a time, and a message cut
// into the default chunks and into chunks of a size the server set.
TEST(RtmpChunkReader, ReassemblesMessagesHoweverTheBytesArrive)
{
    const std::string body(300, 'x');
    // The first copy is a single chunk of 300 bytes, so the replies must already have raised the
    // chunk size above the protocol's default of 128.
    const std::string stream
        = amf0::publishingReplies() + chunked(body, 4096) + amf0::setChunkSize(128) + chunked(body, 128);
    for (std::size_t piece : {std::size_t(0), std::size_t(1), std::size_t(7)}) {
        SCOPED_TRACE(piece);
        RtmpChunkReader reader;
        Messages out;
        ASSERT_TRUE(feed(reader, stream, out, piece));
        // Four messages come from the replies, then the body, the chunk size message and the body
        // again: a chunk size is delivered as well as obeyed.
        ASSERT_EQ(out.size(), 7u);
        EXPECT_EQ(out[0].type, 1);
        EXPECT_EQ(out[1].type, 20);
        EXPECT_EQ(out[3].streamId, 1u);
        EXPECT_NE(text(out[3]).find("NetStream.Publish.Start"), std::string::npos);
        EXPECT_EQ(text(out[4]), body);
        EXPECT_EQ(text(out[6]), body);
        EXPECT_EQ(reader.chunkSize(), 128u);
    }
}

TEST(RtmpChunkReader, AnExtendedTimeIsPartOfEveryChunkOfItsMessage)
{
    const std::string body(200, 'y');
    // A time field of FFFFFF says that the real time follows in 4 bytes. They come again after the
    // C3 header; taken for body, they would shift the last 72 bytes.
    const std::string stream = std::string(1, '\x03') + amf0::int24(0xFFFFFF) + amf0::int24(200) + '\x14'
        + std::string(4, '\0') + amf0::int32(0x01000000) + body.substr(0, 128) + '\xC3' + amf0::int32(0x01000000)
        + body.substr(128);
    RtmpChunkReader reader;
    Messages out;
    ASSERT_TRUE(feed(reader, stream, out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].timestamp, 0x01000000u);
    EXPECT_EQ(text(out[0]), body);
}

// Streams that break the rules end the reading; what came before them is
// still delivered.
TEST(RtmpChunkReader, StreamsThatBreakTheRulesEndTheReading)
{
    // Only the header is sent, so the announced length of 16777215 bytes alone must bring the
    // refusal.
    const std::string header16MB
        = std::string(1, '\x03') + amf0::int24(0) + amf0::int24(0xFFFFFF) + '\x14' + std::string(4, '\0');
    std::string bigChunks = amf0::setChunkSize(65536);
    for (int id = 3; id < 3 + 6; ++id)
        bigChunks += std::string(1, char(id)) + amf0::int24(0) + amf0::int24(65536) + '\x14' + std::string(4, '\0')
            + std::string(50000, 'z');
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a message larger than the cap", header16MB},
        {"a continuation on a chunk stream never opened", std::string("\xC5") + "abc"},
        {"a short header on a chunk stream never opened", std::string("\x85") + amf0::int24(0)},
        {"a new message over an unfinished one",
            chunked(std::string(200, 'a'), 100000).substr(0, 12 + 128) + chunked("b", 128)},
        {"a chunk size of 0", amf0::setChunkSize(0)},
        {"a chunk size with the top bit set", amf0::setChunkSize(0x80000000)},
        {"a chunk size message too short", amf0::message(2, 1, "\x01\x02")},
        {"more held in unfinished messages than the cap", bigChunks},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RtmpChunkReader reader;
        Messages out;
        EXPECT_FALSE(feed(reader, c.bytes, out));
        EXPECT_TRUE(reader.broken());
        EXPECT_FALSE(feed(reader, amf0::publishingReplies(), out)) << "broken for good";
    }
}
