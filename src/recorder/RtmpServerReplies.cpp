/*
 * Runs the server's bytes through reader_, has RtmpReplyCheck judge each completed message, and
 * gives librtmp those that pass as packets filled in by hand. take() is the way in and hand()
 * deals with one message; when hand() returns false it has set the final state. Once state_ has
 * left Waiting, take() ignores further bytes and returns the same state.
 */
#include "src/recorder/RtmpServerReplies.h"

#include "src/recorder/RtmpReplyCheck.h"

#include <librtmp/rtmp.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

RtmpServerReplies::RtmpServerReplies(RTMP* rtmp)
    : rtmp_(rtmp)
{
}

RtmpServerReplies::State RtmpServerReplies::take(const std::uint8_t* data, std::size_t size)
{
    if (state_ != State::Waiting)
        return state_;
    std::vector<RtmpChunkReader::Message> messages;
    const bool whole = reader_.feed(data, size, messages);
    // Messages completed ahead of a framing error are still handled first, so one of them can
    // settle the state before Refused does.
    for (const RtmpChunkReader::Message& message : messages) {
        if (!hand(message))
            return state_;
    }
    if (!whole)
        state_ = State::Refused;
    return state_;
}

bool RtmpServerReplies::hand(const RtmpChunkReader::Message& message)
{
    switch (RtmpReplyCheck::verdict(message.type, message.body.data(), message.body.size())) {
    case RtmpReplyCheck::Verdict::Skip:
        return true;
    case RtmpReplyCheck::Verdict::Refuse:
        state_ = State::Refused;
        return false;
    case RtmpReplyCheck::Verdict::AsksForLogin:
        state_ = State::LoginAsked;
        return false;
    case RtmpReplyCheck::Verdict::Hand:
        break;
    }
    if (answersConnect(message)) {
        state_ = State::Rejected;
        return false;
    }
    // The rfind from position 0 below is a prefix test; a status without a code leaves refusal_
    // empty and so counts as Rejected.
    if (message.type == RtmpReplyCheck::kCommand
        && RtmpReplyCheck::errorStatus(message.body.data(), message.body.size(), &refusal_)) {
        // A refused stream, or else the connection itself refused.
        state_ = refusal_.rfind("NetStream.", 0) == 0 ? State::StreamRefused : State::Rejected;
        return false;
    }
    RTMPPacket packet;
    std::memset(&packet, 0, sizeof(packet));
    RTMPPacket_Reset(&packet);
    // One zero byte more than the body (the block comes zeroed): librtmp
    // reads some of a reply's strings as C strings, and the last one then
    // ends inside the block.
    const std::uint32_t size = std::uint32_t(message.body.size());
    if (!RTMPPacket_Alloc(&packet, size + 1)) {
        state_ = State::Refused;
        return false;
    }
    // The data pointer of an empty body may be null, which memcpy must not get even for 0 bytes.
    if (size > 0)
        std::memcpy(packet.m_body, message.body.data(), size);
    packet.m_headerType = RTMP_PACKET_SIZE_LARGE;
    packet.m_packetType = message.type;
    packet.m_hasAbsTimestamp = 1;
    packet.m_nChannel = int(message.chunkStream);
    packet.m_nTimeStamp = message.timestamp;
    packet.m_nInfoField2 = std::int32_t(message.streamId);
    // The extra zero byte is left out of both sizes, so it is not decoded as part of the message;
    // equal sizes mark the packet as completely read.
    packet.m_nBodySize = size;
    packet.m_nBytesRead = size;

    // The outcome is read from rtmp_ afterwards, not from the return value. The packet's body
    // still belongs to this method, which frees it.
    RTMP_ClientPacket(rtmp_, &packet);
    RTMPPacket_Free(&packet);

    if (rtmp_->m_bPlaying) {
        state_ = State::Publishing;
        return false;
    }
    if (!RTMP_IsConnected(rtmp_)) {
        state_ = State::Closed;
        return false;
    }
    return true;
}

bool RtmpServerReplies::answersConnect(const RtmpChunkReader::Message& message) const
{
    double transaction = 0;
    if (message.type != RtmpReplyCheck::kCommand
        || !RtmpReplyCheck::errorReply(message.body.data(), message.body.size(), &transaction))
        return false;
    // Written as a negated range test so that NaN fails it too; converting a value outside int's
    // range would be undefined. A fraction is cut off below, so 1.5 matches call 1.
    if (!(transaction >= 0 && transaction <= double(std::numeric_limits<int>::max())))
        return false;
    // The calls librtmp made and waits for; it matches a reply by number.
    for (int i = 0; i < rtmp_->m_numCalls; ++i) {
        const RTMP_METHOD& call = rtmp_->m_methodCalls[i];
        // The name is compared by its length, as an AVal need not end in a zero byte.
        if (call.num == int(transaction) && call.name.av_val
            && std::string_view(call.name.av_val, std::size_t(std::max(call.name.av_len, 0))) == "connect")
            return true;
    }
    return false;
}
