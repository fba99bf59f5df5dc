#pragma once

#include "platform/dshow/MediaTypes.h"

inline constexpr IID IID_IAMStreamConfig {0xC6E13340, 0x30AC, 0x11D0, {0xA1, 0x8C, 0x00, 0xA0, 0xC9, 0x11, 0x89, 0x56}};

// A capture pin's formats: its capabilities by index and the format it
// will connect with. Types returned are the caller's (DeleteMediaType).
class IAMStreamConfig : public IUnknown {
public:
    virtual HRESULT SetFormat(AM_MEDIA_TYPE* type) = 0;
    virtual HRESULT GetFormat(AM_MEDIA_TYPE** type) = 0;
    virtual HRESULT GetNumberOfCapabilities(int* count, int* size) = 0;
    virtual HRESULT GetStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE* caps) = 0;

protected:
    ~IAMStreamConfig() = default;
};
