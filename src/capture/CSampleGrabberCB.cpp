/*
 * Takes frames from the graph in BufferCB and turns the admitted ones into VideoData for the
 * callback. The setters and BufferCB share the settings and the throttle under one mutex, which
 * BufferCB takes for three short spells: to fetch the receivers, to ask the throttle and read the
 * settings, and to record the delivery. The receivers run with the mutex free, so they can call
 * the setters without a deadlock.
 */
#include "src/capture/CSampleGrabberCB.h"

#include "src/capture/AvSyncPoint.h"
#include "platform/tracewell/Logger.h"
#include "src/base/VideoData.h"

#include <QImage>
#include <boost/make_shared.hpp>

#include <cstring>

namespace {
constexpr const char* kLogSource = "src\\SampleGrabberCB";
}

CSampleGrabberCB::CSampleGrabberCB()
    : copy_(new std::uint8_t[kInitialCopyBuffer])
{
}

CSampleGrabberCB::~CSampleGrabberCB() = default;

HRESULT CSampleGrabberCB::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_ISampleGrabberCB || riid == IID_IUnknown) {
        *ppv = static_cast<ISampleGrabberCB*>(this);
        return S_OK;
    }
    return E_NOINTERFACE;
}

// The object lives as long as its owner; COM counting does not apply.
ULONG CSampleGrabberCB::AddRef()
{
    return 2;
}

ULONG CSampleGrabberCB::Release()
{
    return 1;
}

HRESULT CSampleGrabberCB::SampleCB(double, IMediaSample*)
{
    return 0;
}

void CSampleGrabberCB::setSourceType(int type)
{
    std::lock_guard<std::mutex> lock(mutex_);
    sourceType_ = type;
    // The throttle reads the times of type 1 as 100-ns units and those of other types as seconds.
    throttle_.setTimesIn100ns(type == 1);
}

void CSampleGrabberCB::setFrameSize(int width, int height)
{
    std::lock_guard<std::mutex> lock(mutex_);
    width_ = width;
    height_ = height;
}

void CSampleGrabberCB::restart()
{
    std::lock_guard<std::mutex> lock(mutex_);
    throttle_.restart();
}

void CSampleGrabberCB::setFrameRate(int rate)
{
    std::lock_guard<std::mutex> lock(mutex_);
    throttle_.setFrameRate(rate);
}

void CSampleGrabberCB::setDataCallback(const boost::weak_ptr<SourceDataCallBack>& callback)
{
    std::lock_guard<std::mutex> lock(mutex_);
    callback_ = callback;
}

void CSampleGrabberCB::setSyncPoint(const boost::shared_ptr<AvSyncPoint>& sync)
{
    std::lock_guard<std::mutex> lock(mutex_);
    sync_ = sync;
}

void CSampleGrabberCB::setPreviousSampleTime(double x)
{
    std::lock_guard<std::mutex> lock(mutex_);
    throttle_.setPrevious(x);
}

HRESULT CSampleGrabberCB::BufferCB(double sampleTime, BYTE* buffer, long length)
{
    boost::shared_ptr<SourceDataCallBack> sink;
    boost::shared_ptr<AvSyncPoint> sync;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The shared pointer keeps the receiver alive until this call ends, even if its owner lets
        // go meanwhile. With no receiver the frame is ignored before it touches the throttle.
        sink = callback_.lock();
        sync = sync_;
    }
    if (!sink)
        return S_OK;
    // Reported ahead of the throttle, so a frame dropped for its rate can still release a waiting
    // audio path.
    if (sync)
        sync->videoReached(sampleTime);
    int width = 0;
    int height = 0;
    int sourceType = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!throttle_.admit(sampleTime))
            return S_OK;
        width = width_;
        height = height_;
        sourceType = sourceType_;
    }
    if (!buffer) {
        OV_LOG(ov::logger::kFailure, kLogSource, 226,
            "CSampleGrabberCB::BufferCB pBuffer is NULL; error:" << static_cast<std::int32_t>(E_POINTER));
        return E_POINTER;
    }
    // The buffer only grows. With the size check below, bytes <= length <= capacity_, which keeps
    // the copy loop inside both buffers.
    if (length > 0 && static_cast<std::size_t>(length) > capacity_) {
        copy_.reset(new std::uint8_t[length]);
        capacity_ = static_cast<std::size_t>(length);
    }
    const std::size_t bytes = static_cast<std::size_t>(width > 0 ? width : 0) * (height > 0 ? height : 0) * 4;
    // A buffer shorter than the stated size (a size set wrongly) is dropped
    // rather than read past its end.
    if (bytes == 0 || length < 0 || static_cast<std::size_t>(length) < bytes)
        return S_OK;
    std::uint8_t* out = copy_.get();
    for (std::size_t i = 0; i < bytes; i += 4) {
        out[i] = buffer[i];
        out[i + 1] = buffer[i + 1];
        out[i + 2] = buffer[i + 2];
        out[i + 3] = 255;
    }

    auto data = boost::make_shared<VideoData>();
    // The QImage built on out merely wraps that memory; copy() gives the image its own pixels, so
    // the next frame can overwrite the buffer.
    data->image = QImage(out, width, height, width * 4, QImage::Format_ARGB32).copy();
    // Seconds become 100-ns units, 0.5 giving 5000000; media-file times are taken over unscaled.
    data->sampleTime = sourceType == kSourceMediaFile ? static_cast<std::int64_t>(sampleTime)
                                                      : static_cast<std::int64_t>(sampleTime * 10000000.0);
    data->sourceType = sourceType;
    data->captureTime = clock_.now100ns();

    sink->onVideoSource(data);
    // Recorded only after delivery: a frame dropped for its buffer or size leaves the throttle's
    // previous time as it was.
    std::lock_guard<std::mutex> lock(mutex_);
    throttle_.handedOn(sampleTime);
    return S_OK;
}
