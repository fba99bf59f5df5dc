#pragma once

#include "Unknown.h"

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

// A source of devices beyond the registered filters (V4L2 cameras, sound
// devices), asked each time a category is enumerated.
using DeviceProvider = std::function<std::vector<DeviceEntry>(REFGUID category)>;

// Adds a provider for every later enumeration; returns its id.
int registerDeviceProvider(DeviceProvider provider);
void unregisterDeviceProvider(int id);
