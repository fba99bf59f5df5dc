/*
 * Declares an interface for reading and writing driver or filter properties, each named by a
 * property set GUID and an id within it.
 */
#pragma once

#include "platform/dshow/MediaTypes.h"

inline constexpr IID IID_IKsPropertySet {0x31EFAC30, 0x515C, 0x11D0, {0xA9, 0xAA, 0x00, 0xAA, 0x00, 0x61, 0xBE, 0x93}};

class IKsPropertySet : public IUnknown {
public:
    virtual HRESULT Set(
        REFGUID propSet, DWORD id, void* instanceData, DWORD instanceLength, void* data, DWORD dataLength)
        = 0;
    /* `returned` receives the number of bytes written to `data`. */
    virtual HRESULT Get(REFGUID propSet, DWORD id, void* instanceData, DWORD instanceLength, void* data,
        DWORD dataLength, DWORD* returned)
        = 0;
    virtual HRESULT QuerySupported(REFGUID propSet, DWORD id, DWORD* support) = 0;

protected:
    ~IKsPropertySet() = default;
};
