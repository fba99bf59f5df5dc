#pragma once

#include "platform/dshow/CSourceStream.h"
#include "filter/FrameDelivery.h"
#include "platform/dshow/IAMStreamConfig.h"
#include "platform/dshow/CCapturePinPropertySet.h"

class COvFilter;

// The camera's output pin: offers the fixed frame sizes, takes the client's
// choice through IAMStreamConfig (telling the engine the size and the
// client's name), starts the launcher when connected, and delivers the
// engine's pictures from the streaming thread as they are written, at the
// client's frame rate (FramePace).
class COvPin final : public CSourceStream, public IAMStreamConfig, public CCapturePinPropertySet {
public:
    COvPin(HRESULT* phr, COvFilter* filter);
    ~COvPin() override;

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // IQualityControl
    HRESULT Notify(IBaseFilter* self, Quality q) override;

    // IAMStreamConfig
    HRESULT SetFormat(AM_MEDIA_TYPE* type) override;
    HRESULT GetFormat(AM_MEDIA_TYPE** type) override;
    HRESULT GetNumberOfCapabilities(int* count, int* size) override;
    HRESULT GetStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE* caps) override;

    // CSourceStream
    HRESULT GetMediaType(int position, CMediaType* type) override;
    HRESULT CheckMediaType(const CMediaType* type) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
    HRESULT OnThreadCreate() override;
    HRESULT DoBufferProcessingLoop() override;
    HRESULT FillBuffer(IMediaSample* sample) override;

private:
    REFERENCE_TIME frameTime() const;

    REFERENCE_TIME streamTime_ = 0;
    FrameDelivery delivery_;
};
