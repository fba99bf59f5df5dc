#pragma once

#include "src/recorder/RtmpAddress.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>

// One librtmp connection in publishing mode. Message times are made
// relative to the first message sent on it. The connect reads the server's
// replies itself and hands librtmp only what is safe for it; a connect that
// has not reached publishing within 15 s fails. rtmps:// goes through a TLS
// tunnel of our own (TlsTunnel) that verifies the server.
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
    // Whether the last connect failed because the server asked for a login,
    // which the push does not give.
    bool loginAsked() const;
    // Whether the last connect failed because the rtmps:// server's
    // certificate is not trusted for its name (or nothing could vouch for it).
    bool notTrusted() const;
    // Why the last connect refused its address (RtmpAddress::read), before
    // any look-up or connection, so that nothing of it left: a login, a
    // blank in front of the path, an IPv6 address, a port that is not a
    // number, more than kMaxUrlLength bytes. None when it was taken.
    RtmpAddress::Fault addressFault() const;
    // Whether the last connect failed because the server refused the stream
    // itself (an error status in answer to the publish: a wrong stream key,
    // or one already in use).
    bool streamRefused() const;
    // The bytes the server has acknowledged on this connection so far: what
    // a send waits for when the server reads nothing.
    std::uint64_t bytesAcknowledged() const;
    // From any thread: a connect under way fails at once (and so does a later
    // one); nothing once connected.
    void abortConnect();
    // From any thread: whatever the connection is doing (connecting, a send
    // blocked on a server that reads nothing, the goodbye of a close) ends
    // now, and the connection with it.
    void abort();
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
