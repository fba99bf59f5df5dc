#pragma once

#include <cstdint>
#include <cstring>
#include <string>

// Bytes of AMF0 values and RTMP chunks, as a push server writes them, for
// scripted servers and the tests of what the push makes of their replies.
namespace amf0 {

inline std::string number(double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    std::string out(1, '\x00');
    for (int shift = 56; shift >= 0; shift -= 8)
        out += char(bits >> shift);
    return out;
}

inline std::string string(const std::string& text)
{
    return std::string(1, '\x02') + char(text.size() >> 8) + char(text.size()) + text;
}

inline std::string null()
{
    return std::string(1, '\x05');
}

inline std::string endMarker()
{
    return std::string("\x00\x00\x09", 3);
}

// A property of an object: its name, then the value's bytes.
inline std::string property(const std::string& name, const std::string& value)
{
    return std::string(1, char(name.size() >> 8)) + char(name.size()) + name + value;
}

// An object of the given properties (already encoded).
inline std::string object(const std::string& properties)
{
    return std::string(1, '\x03') + properties + endMarker();
}

// The status details a server sends with a result, status or error.
inline std::string info(const std::string& level, const std::string& code, const std::string& description)
{
    return object(property("level", string(level)) + property("code", string(code))
        + property("description", string(description)));
}

inline std::string int24(std::uint32_t v)
{
    return {char(v >> 16), char(v >> 8), char(v)};
}
inline std::string int32(std::uint32_t v)
{
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// One message in a single chunk (type 0 header on chunk stream `chunkStream`,
// below 64); the receiver's chunk size must hold the body.
inline std::string message(int chunkStream, std::uint8_t type, const std::string& body, std::uint32_t streamId = 0)
{
    std::string out(1, char(chunkStream & 0x3F));
    out += int24(0) + int24(std::uint32_t(body.size())) + char(type);
    out += {char(streamId), char(streamId >> 8), char(streamId >> 16), char(streamId >> 24)};
    return out + body;
}

inline std::string setChunkSize(std::uint32_t size)
{
    return message(2, 1, int32(size));
}

// A command message (type 20) on chunk stream 3.
inline std::string command(const std::string& body, std::uint32_t streamId = 0)
{
    return message(3, 20, body, streamId);
}

// A server's result to librtmp's connect (its call 1).
inline std::string connectResult()
{
    return command(string("_result") + number(1)
        + object(property("fmsVer", string("FMS/3,0,1,123")) + property("capabilities", number(31)))
        + info("status", "NetConnection.Connect.Success", "Connection succeeded."));
}

// A server's result to librtmp's createStream (its call 4, after
// releaseStream and FCPublish): stream 1.
inline std::string createStreamResult()
{
    return command(string("_result") + number(4) + null() + number(1));
}

// A status on stream 1, as a server answers the publish.
inline std::string publishStatus(const std::string& level, const std::string& code, const std::string& description)
{
    return command(string("onStatus") + number(0) + null() + info(level, code, description), 1);
}

// The replies of a server that takes a publishing client's stream: to its
// connect, its createStream and its publish.
inline std::string publishingReplies()
{
    return setChunkSize(4096) + connectResult() + createStreamResult()
        + publishStatus("status", "NetStream.Publish.Start", "Start publishing");
}

} // namespace amf0
