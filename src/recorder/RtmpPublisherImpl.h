/*
 * Declares what the publisher keeps between calls on top of its LibRtmp base: byte blocks owned as
 * vectors, with separate length fields for units_, sps_ and pps_, and a last width and height.
 */
#pragma once

#include "src/recorder/LibRtmp.h"
#include "src/recorder/rtmp_publisher.h"

#include <cstdint>
#include <vector>

class rtmp_publisher::impl : public LibRtmp {
public:
    static constexpr int kUnitBufferSize = 7680000;
    static constexpr int kParameterSetSize = 1024;
    static constexpr int kInitialSendBuffer = 10240;

    impl();

    int sendVideo(const video_frame& frame, std::int64_t timestamp);
    int sendAudio(const audio_frame& frame, std::int64_t timestamp);
    void resetConnectionState();
    // Both getters report the size of the vector, not how many of its bytes are in use; the size
    // has to fit an int.
    int sendBufferCapacity() const { return int(sendBuffer_.size()); }
    int unitBufferCapacity() const { return int(units_.size()); }

private:
    // Makes the send buffer hold at least needed bytes; false when it cannot.
    bool reserveSendBuffer(int needed);
    int sendBody(std::vector<std::uint8_t>& block, int bodySize, int type, std::int64_t timestamp);

    std::vector<std::uint8_t> units_;
    unsigned unitLength_ = 0;
    std::vector<std::uint8_t> sps_;
    int spsLength_ = 0;
    std::vector<std::uint8_t> pps_;
    int ppsLength_ = 0;
    std::vector<std::uint8_t> sendBuffer_;
    bool aacHeaderPending_ = true;
    int lastWidth_ = 0;
    int lastHeight_ = 0;
};
