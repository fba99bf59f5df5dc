#pragma once

#include "platform/dshow/MediaTypes.h"

inline constexpr IID IID_IEnumMediaTypes {0x89C31040, 0x846B, 0x11CE, {0x97, 0xD3, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};

// Walks the media types a pin proposes; each type returned is the caller's
// to free with DeleteMediaType.
class IEnumMediaTypes : public IUnknown {
public:
    virtual HRESULT Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumMediaTypes** copy) = 0;

protected:
    ~IEnumMediaTypes() = default;
};
