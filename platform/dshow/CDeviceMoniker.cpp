/*
 * Serves one device entry through two interfaces that share one reference count. The moniker side
 * creates the device object through the entry's bind callback, and the property bag side looks up
 * text by name in the entry's data. BindToStorage leads from the first to the second by handing
 * out this same object.
 */
#include "platform/dshow/CDeviceMoniker.h"

#include "platform/dshow/CUnknown.h"

CDeviceMoniker::CDeviceMoniker(DeviceEntry entry)
    : entry_(std::move(entry))
{
}

HRESULT CDeviceMoniker::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IMoniker)
        return GetInterface(static_cast<IMoniker*>(this), ppv);
    if (riid == IID_IPropertyBag)
        return GetInterface(static_cast<IPropertyBag*>(this), ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG CDeviceMoniker::AddRef()
{
    return ++refs_;
}

ULONG CDeviceMoniker::Release()
{
    const ULONG left = --refs_;
    if (left == 0)
        delete this;
    return left;
}

HRESULT CDeviceMoniker::BindToObject(void*, IMoniker*, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // An entry without a bind callback can still be listed and read, but not instantiated.
    if (!entry_.bind)
        return E_FAIL;
    return entry_.bind(iid, object);
}

HRESULT CDeviceMoniker::BindToStorage(void*, IMoniker*, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid != IID_IPropertyBag) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    return GetInterface(static_cast<IPropertyBag*>(this), object);
}

HRESULT CDeviceMoniker::GetDisplayName(void*, IMoniker*, std::u16string* name)
{
    if (!name)
        return E_POINTER;
    if (entry_.displayName.empty())
        return E_FAIL;
    *name = entry_.displayName;
    return S_OK;
}

HRESULT CDeviceMoniker::Read(const char16_t* name, std::u16string* value)
{
    if (!name || !value)
        return E_POINTER;
    const std::u16string key(name);
    // The friendly name has its own field and is matched before the list, so a "FriendlyName" pair
    // in the properties is never reached, even when the field is empty.
    if (key == u"FriendlyName") {
        if (entry_.friendlyName.empty())
            return E_FAIL;
        *value = entry_.friendlyName;
        return S_OK;
    }
    for (const auto& [property, text] : entry_.properties) {
        if (property == key) {
            *value = text;
            return S_OK;
        }
    }
    return E_FAIL;
}
