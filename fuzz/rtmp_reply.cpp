// A push server's replies, as they reach a client that is connecting to
// publish. The input's first byte sets the size of the pieces in which the
// rest, the bytes after the handshake, arrives; they go through the reading
// and the checks of the push, and what passes them through librtmp's own
// handling (results, status, errors, pings) on a connection whose calls wait
// for their results. Nothing may crash, read out of bounds or be kept.
#include "src/recorder/RtmpServerReplies.h"

#include <librtmp/log.h>
#include <librtmp/rtmp.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// The calls of a publishing client, so that results and errors find them.
void call(RTMP* r, const char* name, double transaction)
{
    char buffer[RTMP_MAX_HEADER_SIZE + 64] = {};
    char* body = buffer + RTMP_MAX_HEADER_SIZE;
    char* end = buffer + sizeof buffer;
    AVal method = {const_cast<char*>(name), int(std::strlen(name))};
    char* at = AMF_EncodeString(body, end, &method);
    at = AMF_EncodeNumber(at, end, transaction);
    *at++ = AMF_NULL;
    RTMPPacket packet;
    std::memset(&packet, 0, sizeof packet);
    packet.m_nChannel = 3;
    packet.m_headerType = RTMP_PACKET_SIZE_LARGE;
    packet.m_packetType = RTMP_PACKET_TYPE_INVOKE;
    packet.m_body = body;
    packet.m_nBodySize = std::uint32_t(at - body);
    RTMP_SendPacket(r, &packet, 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        RTMP_LogSetLevel(RTMP_LOGCRIT);
        return true;
    }();
    (void)quiet;
    int ends[2];
    // librtmp's answers go into a socket nobody reads; once it is full they
    // fail, as against a server that stopped reading.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0)
        return 0;
    RTMP* r = RTMP_Alloc();
    RTMP_Init(r);
    char url[] = "rtmp://127.0.0.1:1935/live/key";
    RTMP_SetupURL(r, url);
    RTMP_EnableWrite(r);
    r->m_sb.sb_socket = ends[0];
    call(r, "connect", 1);
    call(r, "releaseStream", 2);
    call(r, "FCPublish", 3);
    call(r, "createStream", 4);
    call(r, "publish", 5);

    // The bytes come in pieces of a size the input chooses, as reads do.
    RtmpServerReplies replies(r);
    const std::size_t piece = size > 0 ? std::size_t(data[0]) + 1 : 1;
    for (std::size_t at = size > 0 ? 1 : 0; at < size; at += piece) {
        if (replies.take(data + at, std::min(piece, size - at)) != RtmpServerReplies::State::Waiting)
            break;
    }
    RTMP_Close(r);
    RTMP_Free(r);
    ::close(ends[1]);
    return 0;
}
