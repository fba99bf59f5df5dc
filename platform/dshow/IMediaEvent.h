#pragma once

#include "platform/dshow/MediaTypes.h"

#include <cstdint>

inline constexpr IID IID_IMediaEventSink {0x56A868A2, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IMediaEvent {0x56A868B6, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};

using LONG_PTR = std::intptr_t;

// Where filters report events (EC_COMPLETE, EC_ERRORABORT…) to their graph.
class IMediaEventSink : public IUnknown {
public:
    virtual HRESULT Notify(long code, LONG_PTR param1, LONG_PTR param2) = 0;

protected:
    ~IMediaEventSink() = default;
};

// The graph's queue of those events, read by the application.
class IMediaEvent : public IUnknown {
public:
    // E_ABORT when no event arrives within the time (negative: wait forever).
    virtual HRESULT GetEvent(long* code, LONG_PTR* param1, LONG_PTR* param2, long timeoutMs) = 0;
    // Waits for EC_COMPLETE, EC_ERRORABORT or EC_USERABORT; E_ABORT on timeout.
    virtual HRESULT WaitForCompletion(long timeoutMs, long* code) = 0;
    virtual HRESULT FreeEventParams(long code, LONG_PTR param1, LONG_PTR param2) = 0;

protected:
    ~IMediaEvent() = default;
};
