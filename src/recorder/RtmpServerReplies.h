#pragma once

#include "src/recorder/RtmpChunkReader.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct RTMP;

// Hands a push server's replies to librtmp while a connection is made for
// publishing. librtmp's own reading trusts the server (an announced message
// is allocated whole and kept when the connection breaks, a broken command
// keeps what it decoded, commands are decoded to any depth), so the bytes are
// read into messages here, checked, and only what passes reaches
// RTMP_ClientPacket, which answers them and notes the publishing. An error
// in answer to the connect is the failure it is, here: librtmp would read
// it for a request of credentials. So is an error status in answer to the
// publish (a stream key the server does not take): librtmp knows only some
// of those codes and would wait for a start that never comes.
class RtmpServerReplies {
public:
    enum class State {
        Waiting, // more replies needed
        Publishing, // the server took the publishing
        Closed, // librtmp ended the connection (the server refused or said goodbye)
        Refused, // the server broke the rules
        LoginAsked, // the server wants credentials, which the push does not give
        Rejected, // the server answered the connect with an error
        StreamRefused, // an error status: the server will not take the stream (its key)
    };

    explicit RtmpServerReplies(RTMP* rtmp);

    // Takes the next bytes the server sent (as the connection read them,
    // after any encryption).
    State take(const std::uint8_t* data, std::size_t size);
    State state() const { return state_; }
    // The code of the error status that refused the stream, in printable
    // characters and cut short ("NetStream.Publish.BadName").
    const std::string& refusal() const { return refusal_; }

private:
    // False once the state is no longer Waiting.
    bool hand(const RtmpChunkReader::Message& message);
    // Whether the message is an error in answer to librtmp's connect call.
    bool answersConnect(const RtmpChunkReader::Message& message) const;

    RTMP* rtmp_;
    RtmpChunkReader reader_;
    State state_ = State::Waiting;
    std::string refusal_;
};
