#pragma once

#include "platform/dshow/IBaseFilter.h"
#include "platform/com/Unknown.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

// One device of a category as the system device enumerator lists it: its
// friendly name, the display name that identifies it, further properties
// ("CLSID", "DevicePath"...) and how to make its filter.
struct DeviceEntry {
    std::u16string friendlyName;
    std::u16string displayName;
    std::vector<std::pair<std::u16string, std::u16string>> properties;
    std::function<HRESULT(REFIID iid, void** object)> bind;
};

// A bind function that makes a new filter for each request: `make(&hr)`
// returns the filter (unreferenced, as the kit's constructors leave it) and
// its construction result; the caller gets the asked interface or the error.
template <typename Make>
std::function<HRESULT(REFIID, void**)> bindNewFilter(Make make)
{
    return [make](REFIID iid, void** object) -> HRESULT {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        HRESULT hr = S_OK;
        IBaseFilter* filter = make(&hr);
        filter->AddRef();
        if (SUCCEEDED(hr))
            hr = filter->QueryInterface(iid, object);
        filter->Release();
        return hr;
    };
}

// A source of devices beyond the registered filters (V4L2 cameras, sound
// devices), asked each time a category is enumerated.
using DeviceProvider = std::function<std::vector<DeviceEntry>(REFGUID category)>;

// Adds a provider for every later enumeration; returns its id.
int registerDeviceProvider(DeviceProvider provider);
void unregisterDeviceProvider(int id);
