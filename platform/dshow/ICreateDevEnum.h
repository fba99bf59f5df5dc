#pragma once

#include "platform/dshow/MediaTypes.h"

#include <string>

inline constexpr IID IID_ICreateDevEnum {0x29840822, 0x5B84, 0x11D0, {0xBD, 0x3B, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};
inline constexpr IID IID_IPropertyBag {0x55272A00, 0x42CB, 0x11CE, {0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};
inline constexpr IID IID_IMoniker {0x0000000F, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IEnumMoniker {0x00000102, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// A device's named text properties ("FriendlyName", "CLSID", "DevicePath").
class IPropertyBag : public IUnknown {
public:
    // E_FAIL when the device has no such property.
    virtual HRESULT Read(const char16_t* name, std::u16string* value) = 0;

protected:
    ~IPropertyBag() = default;
};

// Names one device of a category and makes its filter on request.
class IMoniker : public IUnknown {
public:
    // Makes the device's filter (usually asked for IID_IBaseFilter).
    virtual HRESULT BindToObject(void* bindContext, IMoniker* left, REFIID iid, void** object) = 0;
    // Opens the device's property bag (IID_IPropertyBag).
    virtual HRESULT BindToStorage(void* bindContext, IMoniker* left, REFIID iid, void** object) = 0;
    // The text that identifies the device for binding it again later.
    virtual HRESULT GetDisplayName(void* bindContext, IMoniker* left, std::u16string* name) = 0;

protected:
    ~IMoniker() = default;
};

class IEnumMoniker : public IUnknown {
public:
    virtual HRESULT Next(ULONG count, IMoniker** monikers, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumMoniker** copy) = 0;

protected:
    ~IEnumMoniker() = default;
};

// The system device enumerator: the devices of one category.
class ICreateDevEnum : public IUnknown {
public:
    // S_FALSE and no enumerator when the category holds no device.
    virtual HRESULT CreateClassEnumerator(REFCLSID category, IEnumMoniker** monikers, DWORD flags) = 0;

protected:
    ~ICreateDevEnum() = default;
};
