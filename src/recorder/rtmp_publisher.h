#pragma once

#include "src/recorder/RtmpAddress.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>

class audio_frame;
class video_frame;

// Turns encoded frames into the RTMP messages of one live push.
class rtmp_publisher {
public:
    class impl;

    rtmp_publisher();
    explicit rtmp_publisher(boost::shared_ptr<impl> implementation);

    bool connect(const std::string& address);
    // After a failed connect: the server asked for a login (LibRtmp::loginAsked).
    bool login_asked() const;
    // After a failed connect: the rtmps:// server is not trusted (LibRtmp::notTrusted).
    bool not_trusted() const;
    // After a failed connect: why the address was refused (LibRtmp::addressFault).
    RtmpAddress::Fault address_fault() const;
    // After a failed connect: the server refused the stream (LibRtmp::streamRefused).
    bool stream_refused() const;
    // The bytes the server has acknowledged so far (LibRtmp::bytesAcknowledged).
    std::uint64_t progress() const;
    // From any thread (LibRtmp::abortConnect, LibRtmp::abort).
    void abort_connect();
    void abort();
    void close();
    void destroy();
    // 1 when sending the frame failed, else 0.
    int send_video(boost::shared_ptr<video_frame>& frame, std::int64_t* timestamp);
    int send_audio(boost::shared_ptr<audio_frame>& frame, std::int64_t* timestamp, int unused);

private:
    boost::shared_ptr<impl> d;
};
