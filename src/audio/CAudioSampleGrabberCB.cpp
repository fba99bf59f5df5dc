/*
 * Turns each buffer of a DirectShow Sample Grabber into a sound block that owns its bytes,
 * labelled with format, source type and capture time. BufferCB does the work in a fixed order:
 * delivery watch, meter, gain, then delivery through the handover or straight to the data
 * callback. Gain, metering and test mode are atomic, so they can be changed while buffers arrive.
 */
#include "src/audio/CAudioSampleGrabberCB.h"

#include "src/base/AudioData.h"
#include "src/audio/CaptureHandover.h"
#include "src/audio/SoundLevels.h"
#include "src/base/SourceDataCallBack.h"
#include "src/base/VideoData.h"

#include <boost/make_shared.hpp>

#include <cmath>
#include <cstring>

CAudioSampleGrabberCB::~CAudioSampleGrabberCB()
{
    delete[] scratch_;
}

HRESULT CAudioSampleGrabberCB::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_ISampleGrabberCB || riid == IID_IUnknown) {
        *ppv = static_cast<ISampleGrabberCB*>(this);
        return S_OK;
    }
    return E_NOINTERFACE;
}

ULONG CAudioSampleGrabberCB::AddRef()
{
    return 2;
}

ULONG CAudioSampleGrabberCB::Release()
{
    return 1;
}

HRESULT CAudioSampleGrabberCB::SampleCB(double, IMediaSample*)
{
    return S_OK;
}

HRESULT CAudioSampleGrabberCB::BufferCB(double sampleTime, BYTE* buffer, long length)
{
    if (!buffer)
        return E_POINTER;
    if (length < 0)
        length = 0;
    // The checks keep empty buffers and unset formats from the watch and from a division by zero.
    // For example, 3840 bytes at 4 bytes per frame and 48000 Hz are 960 frames, or 20 ms.
    const int frameBytes = format_.nChannels * format_.wBitsPerSample / 8;
    const bool afterStall = deliveryWatch_ && length > 0 && frameBytes > 0 && format_.nSamplesPerSec > 0
        && deliveryWatch_(double(length / frameBytes) * 1000.0 / format_.nSamplesPerSec);
    if (meterEnabled_ && testMode_)
        peak_ = sound_levels::measurePeak(buffer, length);
    // Kept between buffers and replaced when a longer one comes. An empty first buffer still gets
    // one byte, so the pointer is set.
    if (!scratch_ || length > scratchCapacity_) {
        delete[] scratch_;
        scratch_ = new std::uint8_t[std::size_t(length > 0 ? length : 1)];
        scratchCapacity_ = length;
    }
    // Read once, so a gain changed meanwhile applies from the next buffer rather than in the
    // middle of this one.
    const float gain = gain_;
    if (gain == 1.0f) {
        std::memcpy(scratch_, buffer, std::size_t(length));
    } else {
        // Only whole 16-bit samples are scaled; an odd last byte is copied.
        for (long i = 0; i + 1 < length; i += 2) {
            const auto sample = std::int16_t(std::uint16_t(buffer[i]) | std::uint16_t(buffer[i + 1] << 8));
            const auto scaled = std::uint16_t(std::int32_t(double(sample) * double(gain)));
            scratch_[i] = std::uint8_t(scaled & 0xFF);
            scratch_[i + 1] = std::uint8_t(scaled >> 8);
        }
        if (length % 2)
            scratch_[length - 1] = buffer[length - 1];
    }
    auto block = boost::make_shared<AudioData>();
    block->pcm.open(QIODevice::WriteOnly);
    block->pcm.write(reinterpret_cast<const char*>(scratch_), length);
    block->pcm.close();
    block->channels = std::int16_t(format_.nChannels);
    block->bitsPerSample = std::int16_t(format_.wBitsPerSample);
    block->sampleRate = std::int32_t(format_.nSamplesPerSec);
    block->sourceType = sourceType_;
    // Reading and clearing in one step marks a single block and loses no captureOpens call made at
    // the same moment.
    block->opensCapture = opens_.exchange(false);
    block->afterStall = afterStall;
    // The capture pin stamps each buffer with when it was taken.
    if (sampleTime > 0)
        block->captureTime = std::llround(sampleTime * 1e7);
    if (handover_) {
        const auto deliver = [this](CaptureHandover::Block& handed) {
            if (boost::shared_ptr<SourceDataCallBack> callback = callback_.lock())
                callback->onAudioSource(handed);
        };
        // The handover is given the block and the way to deliver it. This path returns before the
        // time carrier, which goes out with direct delivery alone.
        if (handover_->offer(generation_, block, deliver) && tookOver_)
            tookOver_();
        return S_OK;
    }
    if (boost::shared_ptr<SourceDataCallBack> callback = callback_.lock()) {
        callback->onAudioSource(block);
        if (timeCarrier_) {
            auto carrier = boost::make_shared<VideoData>();
            // Seconds become whole milliseconds, so 2.5 gives 2500.
            carrier->lyricTime = std::int64_t(sampleTime * 1000);
            callback->onVideoSource(carrier);
        }
    }
    return S_OK;
}
