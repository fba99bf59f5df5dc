/*
 * Turns bytes that arrive in pieces of any size into whole messages by switching between two
 * states: gathering a chunk header in pending_, and copying chunk data into the body of the chunk
 * stream named by current_. feed() drives both; takeHeader() parses a header and opens its chunk,
 * finishChunk() closes the chunk and passes the message on once its body has its full length.
 * Several chunk streams may hold an unfinished message at once, and held_ counts the body bytes of
 * them all.
 */
#include "src/recorder/RtmpChunkReader.h"

#include <algorithm>

namespace {

// Basic header (up to 3 bytes), message header (up to 11) and an extended
// time (4).
constexpr std::size_t kMaxHeaderBytes = 18;
// Indexed by the format in the top two bits of a header's first byte: 11 bytes hold time, length,
// type and stream id, 7 leave out the stream id, 3 hold the time alone.
constexpr int kMessageHeaderBytes[4] = {11, 7, 3, 0};
constexpr std::uint32_t kExtendedTime = 0xFFFFFF;
constexpr std::uint32_t kMaxChunkSize = 0x7FFFFFFF;

std::uint32_t bigEndian(const std::uint8_t* p, int bytes)
{
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | p[i];
    return value;
}

} // namespace

bool RtmpChunkReader::feed(const std::uint8_t* data, std::size_t size, std::vector<Message>& out)
{
    if (broken_)
        return false;
    std::size_t at = 0;
    for (;;) {
        // Tested before the end of the input, so that a message of length 0 is finished at once
        // even when its header was the last thing to arrive.
        if (inChunk_) {
            const std::size_t take = std::min<std::size_t>(chunkLeft_, size - at);
            if (take > 0) {
                ChunkStream& stream = streams_[current_];
                if (held_ + take > kMaxHeldBytes)
                    return fail();
                stream.body.insert(stream.body.end(), data + at, data + at + take);
                held_ += take;
                at += take;
                chunkLeft_ -= std::uint32_t(take);
            }
            if (chunkLeft_ > 0)
                return true; // the rest of the chunk comes with the next bytes
            inChunk_ = false;
            if (!finishChunk(out))
                return false;
            continue;
        }
        if (at == size)
            return true;
        // The header may arrive in pieces: its bytes gather until it is whole.
        const std::size_t before = pending_.size();
        // At least 1 here: takeHeader() asks for more only while it has fewer than the 18 bytes of
        // the longest header, so the loop cannot stall.
        const std::size_t add = std::min(kMaxHeaderBytes - before, size - at);
        pending_.insert(pending_.end(), data + at, data + at + add);
        const int header = takeHeader();
        if (header < 0)
            return fail();
        if (header == 0) {
            at += add;
            continue;
        }
        // The gathered bytes may run on into chunk data, so only the header's share counts as
        // read: with 5 bytes pending, 13 added and a header of 12, at moves by 7 and the other 6
        // are read again as data.
        at += std::size_t(header) - before;
        pending_.clear();
    }
}

// Stores nothing before the header is whole, so feed() can call it again on the same bytes with
// more behind them.
int RtmpChunkReader::takeHeader()
{
    const std::uint8_t* p = pending_.data();
    const std::size_t n = pending_.size();
    if (n < 1)
        return 0;
    const int format = p[0] >> 6;
    std::uint32_t id = p[0] & 0x3F;
    std::size_t need = 1;
    if (id == 0) {
        need = 2;
        if (n < need)
            return 0;
        id = 64 + p[1];
    } else if (id == 1) {
        need = 3;
        if (n < need)
            return 0;
        // The low byte comes first: bytes 10 and 1 give 64 + 10 + 256 = 330.
        id = 64 + p[1] + 256u * p[2];
    }
    const std::size_t fields = need;
    need += std::size_t(kMessageHeaderBytes[format]);
    if (n < need)
        return 0;

    const auto found = streams_.find(id);
    const bool opened = found != streams_.end() && found->second.opened;
    const bool inMessage = opened && found->second.inMessage;
    // A chunk stream starts with a header that gives the message's length;
    // a message's header comes once, and its other chunks continue it.
    if (!opened && format >= 2)
        return -1;
    if (inMessage && format <= 2)
        return -1;
    // A format 3 header has no time field to announce an extended time, so the chunk stream's
    // previous header decides whether four more bytes belong to it; they are counted but not read.
    bool extended = opened && found->second.extendedTime;
    std::uint32_t time = 0;
    if (format <= 2) {
        time = bigEndian(p + fields, 3);
        extended = time == kExtendedTime;
    }
    if (extended) {
        need += 4;
        if (n < need)
            return 0;
        if (format <= 2)
            time = bigEndian(p + need - 4, 4);
    }

    ChunkStream& stream = streams_[id];
    if (format == 0) {
        stream.length = bigEndian(p + fields + 3, 3);
        stream.type = p[fields + 6];
        stream.streamId = std::uint32_t(p[fields + 7]) | std::uint32_t(p[fields + 8]) << 8
            | std::uint32_t(p[fields + 9]) << 16 | std::uint32_t(p[fields + 10]) << 24;
    } else if (format == 1) {
        stream.length = bigEndian(p + fields + 3, 3);
        stream.type = p[fields + 6];
    }
    if (format <= 2)
        stream.timestamp = time;
    stream.opened = true;
    stream.extendedTime = extended;
    // Formats 2 and 3 may also start a message, which then reuses the length and type stored from
    // the one before.
    if (!stream.inMessage) {
        if (stream.length > kMaxMessageBytes)
            return -1;
        stream.inMessage = true;
        stream.body.clear();
    }
    current_ = id;
    // With a chunk size of 128, a message of 300 bytes comes as chunks of 128, 128 and 44.
    chunkLeft_ = std::min<std::uint32_t>(chunkSize_, stream.length - std::uint32_t(stream.body.size()));
    inChunk_ = true;
    return int(need);
}

bool RtmpChunkReader::finishChunk(std::vector<Message>& out)
{
    ChunkStream& stream = streams_[current_];
    if (stream.body.size() < stream.length)
        return true; // more chunks of it follow
    Message message;
    message.chunkStream = current_;
    message.type = stream.type;
    message.streamId = stream.streamId;
    message.timestamp = stream.timestamp;
    message.body.swap(stream.body);
    // Counted from message.body, since the swap has left the stream's own body empty.
    held_ -= message.body.size();
    stream.inMessage = false;
    if (message.type == kSetChunkSize) {
        // The size applies to the chunks after this message.
        if (message.body.size() < 4)
            return fail();
        const std::uint32_t size = bigEndian(message.body.data(), 4);
        if (size < 1 || size > kMaxChunkSize)
            return fail();
        chunkSize_ = size;
    }
    out.push_back(std::move(message));
    return true;
}

// Messages already appended to out stay there for the caller; the false return lets a caller write
// return fail().
bool RtmpChunkReader::fail()
{
    broken_ = true;
    pending_.clear();
    streams_.clear();
    held_ = 0;
    inChunk_ = false;
    return false;
}
