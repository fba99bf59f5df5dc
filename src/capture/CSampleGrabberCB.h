#pragma once

#include "src/base/CaptureClock.h"
#include "src/capture/FrameThrottle.h"
#include "src/base/SourceDataCallBack.h"
#include "platform/dshow/ISampleGrabber.h"

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

class AvSyncPoint;

// The frame sink of the webcam and media-file sources: drops frames that come
// sooner than the wanted rate, copies the rest as 32-bit pixels with alpha
// 255 into a new VideoData (rows kept in their bottom-up order) and hands it
// to the data callback. Contained by value in its owner; the graph calls it
// through a plain pointer without counting references. The setters may be
// called while frames arrive on the graph's thread.
class CSampleGrabberCB : public ISampleGrabberCB {
public:
    CSampleGrabberCB();
    virtual ~CSampleGrabberCB();
    CSampleGrabberCB(const CSampleGrabberCB&) = delete;
    CSampleGrabberCB& operator=(const CSampleGrabberCB&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT SampleCB(double sampleTime, IMediaSample* sample) override;
    HRESULT BufferCB(double sampleTime, BYTE* buffer, long length) override;

    void setSourceType(int type);
    void setFrameSize(int width, int height);
    void restart();
    void setFrameRate(int rate);
    void setDataCallback(const boost::weak_ptr<SourceDataCallBack>& callback);
    void setSyncPoint(const boost::shared_ptr<AvSyncPoint>& sync);
    // The media owner starts each file from time 0.
    void setPreviousSampleTime(double x);

    std::size_t copyBufferCapacity() const { return capacity_; }

    static constexpr std::size_t kInitialCopyBuffer = 640 * 480 * 4;

private:
    // Guards the settings and the throttle; the copy buffer is the frame
    // thread's alone.
    mutable std::mutex mutex_;
    boost::weak_ptr<SourceDataCallBack> callback_;
    boost::shared_ptr<AvSyncPoint> sync_;
    FrameThrottle throttle_;
    int sourceType_ = -1;
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<std::uint8_t[]> copy_;
    std::size_t capacity_ = kInitialCopyBuffer;
    CaptureClock clock_;
};
