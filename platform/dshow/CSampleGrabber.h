#pragma once

#include "platform/dshow/CBaseInputPin.h"
#include "platform/dshow/CBaseOutputPin.h"
#include "platform/dshow/ISampleGrabber.h"

#include <mutex>
#include <vector>

// A pass-through filter that shows every sample to a callback on the
// streaming thread (SampleCB with the sample or BufferCB with its bytes),
// optionally keeps a copy, and hands the sample on to its output when that
// is connected. Its input accepts what SetMediaType allows.
class CSampleGrabber final : public CBaseFilter, public ISampleGrabber {
public:
    static HRESULT create(IUnknown* outer, REFIID iid, void** ppv);

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    int GetPinCount() override { return 2; }
    CBasePin* GetPin(int n) override;

    HRESULT SetOneShot(BOOL oneShot) override;
    HRESULT SetMediaType(const AM_MEDIA_TYPE* type) override;
    HRESULT GetConnectedMediaType(AM_MEDIA_TYPE* type) override;
    HRESULT SetBufferSamples(BOOL buffer) override;
    HRESULT GetCurrentBuffer(long* size, long* buffer) override;
    HRESULT GetCurrentSample(IMediaSample** sample) override;
    HRESULT SetCallback(ISampleGrabberCB* callback, long which) override;

private:
    class InputPin;
    class OutputPin;
    CSampleGrabber(IUnknown* outer, HRESULT* phr);
    ~CSampleGrabber() override;

    HRESULT checkInputType(const CMediaType* type);
    HRESULT receive(IMediaSample* sample);
    HRESULT endOfStream();

    CCritSec m_lock;
    InputPin* input_;
    OutputPin* output_;
    CMediaType wanted_;

    std::mutex receiveMutex_;
    ISampleGrabberCB* callback_ = nullptr;
    long callbackKind_ = 0;
    bool oneShot_ = false;
    bool oneShotDone_ = false;
    bool bufferSamples_ = false;
    std::vector<BYTE> buffered_;
    bool hasBuffered_ = false;
};
