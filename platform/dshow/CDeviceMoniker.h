/*
 * Declares a reference-counted object that owns its device entry and shows it both as a moniker
 * and as a property bag.
 */
#pragma once

#include "platform/dshow/DeviceEntry.h"
#include "platform/dshow/ICreateDevEnum.h"

#include <atomic>

// Names one enumerated device: its property bag and its filter on request.
class CDeviceMoniker final : public IMoniker, public IPropertyBag {
public:
    explicit CDeviceMoniker(DeviceEntry entry);

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT BindToObject(void* bindContext, IMoniker* left, REFIID iid, void** object) override;
    HRESULT BindToStorage(void* bindContext, IMoniker* left, REFIID iid, void** object) override;
    HRESULT GetDisplayName(void* bindContext, IMoniker* left, std::u16string* name) override;
    HRESULT Read(const char16_t* name, std::u16string* value) override;

private:
    ~CDeviceMoniker() = default;
    DeviceEntry entry_;
    // Starts at zero, so the creator must take the first reference; the Release that brings the
    // count back to zero deletes the object.
    std::atomic<ULONG> refs_ {0};
};
