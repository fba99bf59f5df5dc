#pragma once

#include "platform/dshow/IMediaSample.h"

inline constexpr IID IID_ISampleGrabberCB {
    0x0579154A, 0x2B53, 0x4994, {0xB0, 0xD0, 0xE7, 0x73, 0x14, 0x8E, 0xFF, 0x85}};
inline constexpr IID IID_ISampleGrabber {0x6B652FFF, 0x11FE, 0x4FCE, {0x92, 0xAD, 0x02, 0x66, 0xB5, 0xD7, 0xC7, 0x8F}};

// Called on the streaming thread for each sample the grabber passes.
class ISampleGrabberCB : public IUnknown {
public:
    virtual HRESULT SampleCB(double sampleTime, IMediaSample* sample) = 0;
    virtual HRESULT BufferCB(double sampleTime, BYTE* buffer, long length) = 0;

protected:
    ~ISampleGrabberCB() = default;
};

class ISampleGrabber : public IUnknown {
public:
    // After one sample the grabber stops passing samples and reports EC_COMPLETE.
    virtual HRESULT SetOneShot(BOOL oneShot) = 0;
    // The type its input accepts; null GUIDs accept anything in that field.
    virtual HRESULT SetMediaType(const AM_MEDIA_TYPE* type) = 0;
    virtual HRESULT GetConnectedMediaType(AM_MEDIA_TYPE* type) = 0;
    // Keep a copy of the last sample for GetCurrentBuffer.
    virtual HRESULT SetBufferSamples(BOOL buffer) = 0;
    virtual HRESULT GetCurrentBuffer(long* size, long* buffer) = 0;
    virtual HRESULT GetCurrentSample(IMediaSample** sample) = 0;
    // which: 0 SampleCB, 1 BufferCB.
    virtual HRESULT SetCallback(ISampleGrabberCB* callback, long which) = 0;

protected:
    ~ISampleGrabber() = default;
};
