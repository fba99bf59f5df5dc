/*
 * Answers queries for a single GUID-valued property. The set is checked before the id, so a caller
 * can tell an unknown property set from an unknown property.
 */
#include "platform/dshow/CCapturePinPropertySet.h"

#include <cstring>

HRESULT CCapturePinPropertySet::Set(REFGUID, DWORD, void*, DWORD, void*, DWORD)
{
    return E_NOTIMPL;
}

HRESULT CCapturePinPropertySet::Get(
    REFGUID propSet, DWORD id, void*, DWORD, void* data, DWORD dataLength, DWORD* returned)
{
    if (propSet != AMPROPSETID_Pin)
        return E_PROP_SET_UNSUPPORTED;
    if (id != AMPROPERTY_PIN_CATEGORY)
        return E_PROP_ID_UNSUPPORTED;
    if (!data && !returned)
        return E_POINTER;
    // The size goes out before the buffer is checked, so a caller whose buffer is too small still
    // learns how many bytes it needs.
    if (returned)
        *returned = sizeof(GUID);
    if (!data)
        return S_OK;
    if (dataLength < sizeof(GUID))
        return E_UNEXPECTED;
    std::memcpy(data, &PIN_CATEGORY_CAPTURE, sizeof(GUID));
    return S_OK;
}

HRESULT CCapturePinPropertySet::QuerySupported(REFGUID propSet, DWORD id, DWORD* support)
{
    if (propSet != AMPROPSETID_Pin)
        return E_PROP_SET_UNSUPPORTED;
    if (id != AMPROPERTY_PIN_CATEGORY)
        return E_PROP_ID_UNSUPPORTED;
    if (support)
        *support = KSPROPERTY_SUPPORT_GET;
    return S_OK;
}
