#pragma once

#include "platform/dshow/IKsPropertySet.h"

// The property set of a capture pin: one read-only property, the pin's
// category (AMPROPSETID_Pin / AMPROPERTY_PIN_CATEGORY), which is always
// PIN_CATEGORY_CAPTURE. A pin derives from this instead of IKsPropertySet and
// answers QueryInterface for it as before.
class CCapturePinPropertySet : public IKsPropertySet {
public:
    HRESULT Set(
        REFGUID propSet, DWORD id, void* instanceData, DWORD instanceLength, void* data, DWORD dataLength) final;
    // With no buffer, only the size is returned (a caller's size query).
    HRESULT Get(REFGUID propSet, DWORD id, void* instanceData, DWORD instanceLength, void* data, DWORD dataLength,
        DWORD* returned) final;
    HRESULT QuerySupported(REFGUID propSet, DWORD id, DWORD* support) final;

protected:
    ~CCapturePinPropertySet() = default;
};
