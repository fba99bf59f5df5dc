#include "PulseDeviceProvider.h"

#include "MediaTypes.h"
#include "ComRuntime.h"
#include "PulseAudioRenderer.h"
#include "PulseCaptureFilter.h"
#include "TextCodec.h"

#include <mutex>

namespace ov::pulse {

std::vector<DeviceEntry> pulseAudioInputDevices(const std::vector<SourceInfo>& sources)
{
    std::vector<DeviceEntry> entries;
    for (const SourceInfo& source : sources) {
        if (source.monitor)
            continue;
        DeviceEntry entry;
        entry.friendlyName = ov::common::tools::utf8_to_utf16(source.description);
        entry.displayName = kPulseDisplayPrefix + ov::common::tools::utf8_to_utf16(source.name);
        entry.bind = [source](REFIID iid, void** object) -> HRESULT {
            if (!object)
                return E_POINTER;
            *object = nullptr;
            HRESULT hr = S_OK;
            auto* filter = new PulseCaptureFilter(source.name, source.channels, source.rate, &hr);
            static_cast<IBaseFilter*>(filter)->AddRef();
            if (SUCCEEDED(hr))
                hr = static_cast<IBaseFilter*>(filter)->QueryInterface(iid, object);
            static_cast<IBaseFilter*>(filter)->Release();
            return hr;
        };
        entries.push_back(std::move(entry));
    }
    return entries;
}

void providePulseDevices()
{
    static std::once_flag once;
    std::call_once(once, [] {
        CoRegisterBuiltinClass(CLSID_PulseAudioRenderer, &PulseAudioRenderer::create);
        registerDeviceProvider([](REFGUID category) {
            if (category != CLSID_AudioInputDeviceCategory)
                return std::vector<DeviceEntry> {};
            return pulseAudioInputDevices(listSources());
        });
    });
}

} // namespace ov::pulse
