#pragma once

#include "platform/dshow/ISampleGrabber.h"
#include "platform/dshow/WaveFormat.h"

#include <boost/weak_ptr.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class CaptureHandover;
class SourceDataCallBack;

// The Sample Grabber callback of the microphone graph: meters (in test mode),
// scales a copy of each buffer by the gain and hands it on as a sound block.
// It lives inside its owner, so COM counting does not apply.
class CAudioSampleGrabberCB : public ISampleGrabberCB {
public:
    CAudioSampleGrabberCB() = default;
    ~CAudioSampleGrabberCB();
    CAudioSampleGrabberCB(const CAudioSampleGrabberCB&) = delete;
    CAudioSampleGrabberCB& operator=(const CAudioSampleGrabberCB&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT SampleCB(double sampleTime, IMediaSample* sample) override;
    HRESULT BufferCB(double sampleTime, BYTE* buffer, long length) override;

    void setTestMode(bool on) { testMode_ = on; }
    bool testMode() const { return testMode_; }
    void setMeterEnabled(bool on) { meterEnabled_ = on; }
    void setGain(float gain) { gain_ = gain; }
    float gain() const { return gain_; }
    std::int16_t peak() const { return peak_; }
    void setDataCallback(const boost::weak_ptr<SourceDataCallBack>& callback) { callback_ = callback; }
    void setFormat(const WAVEFORMATEX& format) { format_ = format; }
    void setSourceType(std::int32_t type) { sourceType_ = type; }
    void setTimeCarrier(bool on) { timeCarrier_ = on; }
    // Several captures handing over to one another (another microphone
    // chosen while one records): each has its generation, and `handover`
    // decides which one's blocks go on. The block at which a newer one
    // took over calls `tookOver` (on a capture's streaming thread). Set
    // before the capture runs.
    void setHandover(std::shared_ptr<CaptureHandover> handover, int generation, std::function<void()> tookOver)
    {
        handover_ = std::move(handover);
        generation_ = generation;
        tookOver_ = std::move(tookOver);
    }
    int generation() const { return generation_; }
    // Told of each buffer's sound (in milliseconds) as it comes, before it
    // is handed on; true marks the block as the first after a stall. Set
    // before the capture runs.
    void setDeliveryWatch(std::function<bool(double soundMs)> watch) { deliveryWatch_ = std::move(watch); }
    // A capture opens (a graph built again, for a test or after one): the
    // next block is marked as the first of its sound.
    void captureOpens() { opens_ = true; }

private:
    std::atomic<bool> opens_ {true};
    std::atomic<bool> testMode_ {false};
    std::atomic<std::int16_t> peak_ {0};
    std::atomic<bool> meterEnabled_ {false};
    std::atomic<float> gain_ {1.0f};
    boost::weak_ptr<SourceDataCallBack> callback_;
    WAVEFORMATEX format_ {};
    std::int32_t sourceType_ = 0;
    bool timeCarrier_ = false;
    std::shared_ptr<CaptureHandover> handover_;
    int generation_ = 0;
    std::function<void()> tookOver_;
    std::function<bool(double)> deliveryWatch_;
    std::uint8_t* scratch_ = nullptr;
    long scratchCapacity_ = 0;
};
