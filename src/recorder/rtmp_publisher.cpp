/*
 * Sends encoded pictures and sound over an RTMP connection, with the messages a player needs
 * before them: metadata when the picture size changes, the AVC configuration from a key frame, the
 * AAC configuration before the first sound. The outer class checks pointers and passes calls on to
 * impl, which builds the bodies and hands them to send_packet. What was already sent is remembered
 * until close(), which must therefore come between two connections. Sending gives 1 when the
 * packet of the frame itself failed and 0 otherwise, also for a frame that was dropped.
 */
#include "src/recorder/rtmp_publisher.h"

#include "src/recorder/AvcNalTools.h"
#include "src/recorder/RtmpPublisherImpl.h"
#include "src/recorder/RtmpTags.h"
#include "src/recorder/audio_frame.h"
#include "src/recorder/video_frame.h"

#include <boost/make_shared.hpp>

#include <cstring>
#include <new>

namespace {
constexpr int kRoom = LibRtmp::kHeaderRoom;
} // namespace

rtmp_publisher::impl::impl()
    : sps_(kParameterSetSize)
    , pps_(kParameterSetSize)
    , sendBuffer_(kInitialSendBuffer)
{
}

void rtmp_publisher::impl::resetConnectionState()
{
    // A length of 0 makes sendVideo() wait for a key frame and take its parameter sets anew, and a
    // size of 0 by 0 makes it send the metadata again.
    spsLength_ = 0;
    aacHeaderPending_ = true;
    lastWidth_ = 0;
    lastHeight_ = 0;
}

// Grows by `needed` on top of the old size: 1000 bytes asked to hold 1500 become 2500. The old
// contents are not carried over, so callers reserve before they write. When memory runs out the
// old buffer stays as it was.
bool rtmp_publisher::impl::reserveSendBuffer(int needed)
{
    if (int(sendBuffer_.size()) >= needed)
        return true;
    try {
        std::vector<std::uint8_t> grown(sendBuffer_.size() + std::size_t(needed));
        sendBuffer_.swap(grown);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

int rtmp_publisher::impl::sendBody(std::vector<std::uint8_t>& block, int bodySize, int type, std::int64_t timestamp)
{
    // `block` must hold kRoom spare bytes and then the body; `bodySize` counts the body alone.
    return send_packet(block.data() + kRoom, bodySize, type, timestamp, false);
}

int rtmp_publisher::impl::sendVideo(const video_frame& frame, std::int64_t timestamp)
{
    bool setsTakenNow = false;
    bool idr = false;
    bool converted;
    // Made with the first picture pushed: a program that never pushes
    // neither holds it nor spends its start-up filling it.
    if (units_.empty())
        units_.resize(kUnitBufferSize);
    if (spsLength_ == 0) {
        // Pictures before the first key frame cannot be decoded: dropped.
        if (frame.frameFlag() == 0)
            return 0;
        converted = AvcNalTools::splitAvcFrame(frame.data(), frame.size(), units_.data(), unsigned(units_.size()),
            &unitLength_, sps_.data(), &spsLength_, pps_.data(), &ppsLength_, kParameterSetSize, &idr);
        // Marks that the sets came from this picture, so that the configuration goes out once,
        // ahead of the picture. If no SPS was found, the length stays 0 and the next key frame is
        // tried.
        setsTakenNow = true;
    } else {
        converted = AvcNalTools::splitAvcFrame(frame.data(), frame.size(), units_.data(), unsigned(units_.size()),
            &unitLength_, nullptr, nullptr, nullptr, nullptr, 0, &idr);
    }
    if (!converted)
        unitLength_ = 0; // larger than the unit buffer: the picture is refused

    // Comes before the configuration and the picture, so that the new size is announced ahead of
    // what uses it.
    if (frame.width() != lastWidth_ || frame.height() != lastHeight_) {
        lastWidth_ = frame.width();
        lastHeight_ = frame.height();
        std::vector<std::uint8_t> block(kRoom + RtmpTags::kMetadataSize);
        RtmpTags::metadata(block.data() + kRoom, unsigned(lastWidth_), unsigned(lastHeight_));
        sendBody(block, RtmpTags::kMetadataSize, RtmpTags::kScriptData, timestamp);
    }
    if (setsTakenNow && spsLength_ > 0 && ppsLength_ > 0) {
        const auto header = RtmpTags::avcSequenceHeader(sps_.data(), spsLength_, pps_.data(), ppsLength_);
        if (!header.empty()) {
            std::vector<std::uint8_t> block(kRoom + header.size());
            std::memcpy(block.data() + kRoom, header.data(), header.size());
            sendBody(block, int(header.size()), RtmpTags::kVideo, timestamp);
        }
    }
    // Without units or without both sets there is no picture to send; the 0 reads as no failure to
    // the caller.
    if (int(unitLength_) <= 0 || spsLength_ == 0 || ppsLength_ == 0)
        return 0;

    const int bodySize = RtmpTags::kVideoHeaderSize + int(unitLength_);
    // The 23 has to cover kRoom and the 5 bytes of the video header, since the units are copied in
    // behind both.
    if (!reserveSendBuffer(int(unitLength_) + 23))
        return 0;
    RtmpTags::videoHeader(sendBuffer_.data() + kRoom, frame.frameFlag() != 0);
    std::memcpy(sendBuffer_.data() + kRoom + RtmpTags::kVideoHeaderSize, units_.data(), unitLength_);
    return sendBody(sendBuffer_, bodySize, RtmpTags::kVideo, timestamp) ? 0 : 1;
}

int rtmp_publisher::impl::sendAudio(const audio_frame& frame, std::int64_t timestamp)
{
    // Reserved before the configuration is sent, so that a failure here leaves aacHeaderPending_
    // set for the next frame.
    if (!reserveSendBuffer(frame.size() + 20))
        return 0;
    if (aacHeaderPending_) {
        const auto header = RtmpTags::aacSequenceHeader();
        std::vector<std::uint8_t> block(kRoom + header.size());
        std::memcpy(block.data() + kRoom, header.data(), header.size());
        sendBody(block, int(header.size()), RtmpTags::kAudio, timestamp);
        aacHeaderPending_ = false;
    }
    RtmpTags::audioHeader(sendBuffer_.data() + kRoom);
    if (frame.size() > 0)
        std::memcpy(sendBuffer_.data() + kRoom + RtmpTags::kAudioHeaderSize, frame.data(), std::size_t(frame.size()));
    return sendBody(sendBuffer_, RtmpTags::kAudioHeaderSize + frame.size(), RtmpTags::kAudio, timestamp) ? 0 : 1;
}

rtmp_publisher::rtmp_publisher()
    : d(boost::make_shared<impl>())
{
}

// Works on an impl made elsewhere, which stays alive as long as either side holds it.
rtmp_publisher::rtmp_publisher(boost::shared_ptr<impl> implementation)
    : d(std::move(implementation))
{
}

bool rtmp_publisher::connect(const std::string& address)
{
    return d->LibRtmp::connect(address.c_str());
}

bool rtmp_publisher::login_asked() const
{
    return d->LibRtmp::loginAsked();
}

bool rtmp_publisher::not_trusted() const
{
    return d->LibRtmp::notTrusted();
}

RtmpAddress::Fault rtmp_publisher::address_fault() const
{
    return d->LibRtmp::addressFault();
}

bool rtmp_publisher::stream_refused() const
{
    return d->LibRtmp::streamRefused();
}

std::uint64_t rtmp_publisher::progress() const
{
    return d->LibRtmp::bytesAcknowledged();
}

void rtmp_publisher::abort_connect()
{
    d->LibRtmp::abortConnect();
}

// Unlike close(), this leaves the remembered sizes and sent headers as they are.
void rtmp_publisher::abort()
{
    d->LibRtmp::abort();
}

void rtmp_publisher::close()
{
    d->LibRtmp::close();
    // The next connection knows nothing of this one, so its metadata and codec configurations have
    // to be sent afresh.
    d->resetConnectionState();
}

void rtmp_publisher::destroy()
{
    d->LibRtmp::destroy();
}

int rtmp_publisher::send_video(boost::shared_ptr<video_frame>& frame, std::int64_t* timestamp)
{
    if (!frame || !timestamp)
        return 0;
    return d->sendVideo(*frame, *timestamp);
}

int rtmp_publisher::send_audio(boost::shared_ptr<audio_frame>& frame, std::int64_t* timestamp, int)
{
    // A missing frame or time gives 0, the same as a frame that was sent; the time is read through
    // the pointer and not changed.
    if (!frame || !timestamp)
        return 0;
    return d->sendAudio(*frame, *timestamp);
}
