/*
 * Turns the server's sources into device entries and builds capture filters from them on demand.
 * The provider registered at startup asks the server afresh at each enumeration of audio inputs,
 * and an entry creates its filter only when bound. A separate path builds a filter directly while
 * no server answers.
 */
#include "platform/pulse/PulseDeviceProvider.h"

#include "platform/dshow/MediaTypes.h"
#include "platform/com/ComRuntime.h"
#include "platform/pulse/PulseAudioRenderer.h"
#include "platform/pulse/PulseCaptureFilter.h"
#include "platform/basekit/TextCodec.h"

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
        // The source is captured by copy, because the list it comes from may be gone when the
        // entry is bound.
        entry.bind = bindNewFilter([source](HRESULT* hr) -> IBaseFilter* {
            return new PulseCaptureFilter(source.name, source.channels, source.rate, hr);
        });
        entries.push_back(std::move(entry));
    }
    return entries;
}

IBaseFilter* awaitedCaptureFilter(const std::u16string& displayName)
{
    const std::u16string prefix(kPulseDisplayPrefix);
    // The name is checked first, so a foreign name costs no connection to the server, which can
    // block for a while.
    if (!(displayName.empty() || displayName.rfind(prefix, 0) == 0) || serverAnswers())
        return nullptr;
    const std::string source
        = displayName.empty() ? std::string() : ov::common::tools::utf16_to_utf8(displayName.substr(prefix.size()));
    HRESULT hr = S_OK;
    // Stereo at 48 kHz: the server converts whatever the source turns out to
    // take. No server is started for it: one that is away is waited for.
    auto* filter = new PulseCaptureFilter(source, 2, 48000, &hr, PulseCaptureFilter::Start::WaitForServer);
    // This reference passes to the caller; on failure the Release below gives it back and nothing
    // is returned.
    filter->AddRef();
    if (FAILED(hr)) {
        filter->Release();
        return nullptr;
    }
    return filter;
}

void providePulseDevices()
{
    static std::once_flag once;
    std::call_once(once, [] {
        CoRegisterBuiltinClass(CLSID_PulseAudioRenderer, &PulseAudioRenderer::create);
        registerDeviceProvider([](REFGUID category) {
            // Other categories return before the server is contacted.
            if (category != CLSID_AudioInputDeviceCategory)
                return std::vector<DeviceEntry> {};
            return pulseAudioInputDevices(listSources());
        });
    });
}

} // namespace ov::pulse
