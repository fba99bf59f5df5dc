#pragma once

#include <boost/shared_ptr.hpp>

#include <cstdint>

// One librtmp connection in publishing mode. Message times are made
// relative to the first message sent on it.
class LibRtmp {
public:
    // Room librtmp needs in front of every message body for its chunk header.
    static constexpr int kHeaderRoom = 18;
    // Longest address taken; librtmp keeps pointers into the stored copy.
    static constexpr int kMaxUrlLength = 255;

    LibRtmp();
    virtual ~LibRtmp();
    LibRtmp(const LibRtmp&) = delete;
    LibRtmp& operator=(const LibRtmp&) = delete;

    bool connect(const char* address);
    // body has kHeaderRoom free bytes in front of it. Non-zero when librtmp
    // took the message.
    virtual int send_packet(std::uint8_t* body, int size, int type, std::int64_t timestamp, bool freeBody);
    void close();
    void destroy();

    // The time a message sent now with this absolute time would carry.
    std::uint32_t relativeTime(std::int64_t timestamp);

private:
    struct Impl;
    boost::shared_ptr<Impl> d;
};
