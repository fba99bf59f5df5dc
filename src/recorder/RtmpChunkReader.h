#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

// Reassembles the messages a push server sends from its chunk stream, the
// way the RTMP chunk layer frames them, without trusting a byte of it: a
// message larger than kMaxMessageBytes, more than kMaxHeldBytes held in
// unfinished messages, a chunk size outside 1..2^31-1, a chunk header that
// refers to a chunk stream it never opened, or a new message starting on a
// chunk stream whose message is unfinished ends the reading for good.
class RtmpChunkReader {
public:
    // A push server's replies (results, status, pings) are a few hundred
    // bytes; no message it needs to send comes near this.
    static constexpr std::uint32_t kMaxMessageBytes = 64 * 1024;
    static constexpr std::size_t kMaxHeldBytes = 256 * 1024;
    static constexpr std::uint32_t kDefaultChunkSize = 128;
    static constexpr std::uint8_t kSetChunkSize = 1;

    struct Message {
        std::uint32_t chunkStream = 0;
        std::uint8_t type = 0;
        std::uint32_t streamId = 0;
        std::uint32_t timestamp = 0; // as the header carried it (absolute or a delta)
        std::vector<std::uint8_t> body;
    };

    // Takes the next bytes of the stream; the messages they complete are
    // appended to `out`. False once the stream broke a rule (then and
    // afterwards); nothing of it is kept.
    bool feed(const std::uint8_t* data, std::size_t size, std::vector<Message>& out);
    bool broken() const { return broken_; }
    std::uint32_t chunkSize() const { return chunkSize_; }

private:
    struct ChunkStream {
        bool opened = false;
        bool extendedTime = false;
        std::uint32_t timestamp = 0;
        std::uint32_t length = 0;
        std::uint8_t type = 0;
        std::uint32_t streamId = 0;
        std::vector<std::uint8_t> body; // the unfinished message
        bool inMessage = false;
    };

    // Parses one chunk header at the front of pending_; 0 when more bytes
    // are needed, -1 when it breaks a rule, else the header's length.
    int takeHeader();
    bool finishChunk(std::vector<Message>& out);
    bool fail();

    std::vector<std::uint8_t> pending_; // bytes of a header not yet whole
    std::map<std::uint32_t, ChunkStream> streams_;
    std::uint32_t chunkSize_ = kDefaultChunkSize;
    std::uint32_t current_ = 0; // chunk stream of the chunk being read
    std::uint32_t chunkLeft_ = 0; // its data bytes still to come
    bool inChunk_ = false;
    std::size_t held_ = 0;
    bool broken_ = false;
};
