#pragma once

#include "platform/dshow/ICreateDevEnum.h"

#include <atomic>

// The system device enumerator: a category lists the filters registered in
// it through the filter mapper (display name "@device:sw:{category}\<key>",
// properties "FriendlyName" and "CLSID", bound by CoCreateInstance), then
// the devices of every registered DeviceProvider.
class CSystemDeviceEnum final : public ICreateDevEnum {
public:
    static HRESULT create(IUnknown* outer, REFIID iid, void** ppv);

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT CreateClassEnumerator(REFCLSID category, IEnumMoniker** monikers, DWORD flags) override;

private:
    CSystemDeviceEnum() = default;
    ~CSystemDeviceEnum() = default;
    std::atomic<ULONG> refs_ {0};
};
