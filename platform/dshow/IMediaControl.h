#pragma once

#include "platform/dshow/MediaTypes.h"

inline constexpr IID IID_IMediaControl {0x56A868B1, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};

using OAFilterState = long;

// Runs, pauses and stops every filter of a graph together.
class IMediaControl : public IUnknown {
public:
    virtual HRESULT Run() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT GetState(long timeoutMs, OAFilterState* state) = 0;

protected:
    ~IMediaControl() = default;
};
