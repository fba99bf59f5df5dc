#include "src/media/PulseRendererDevices.h"

#include "platform/dshow/MediaTypes.h"
#include "platform/basekit/TextCodec.h"

#include "platform/pulse/PulseDeviceProvider.h"
#include "platform/pulse/PulseServer.h"
#include "src/media/PlayFileRules.h"

#include <mutex>

namespace {

DeviceEntry entryFor(const std::u16string& friendly, const std::string& sinkName)
{
    DeviceEntry entry;
    entry.friendlyName = friendly;
    // The sink's name as the sound server knows it: stays right when the
    // description changes with the language or another card of its kind.
    entry.displayName = std::u16string(ov::pulse::kPulseDisplayPrefix) + ov::common::tools::utf8_to_utf16(sinkName);
    // Sound goes to the sink through the player's own output; there is no
    // renderer filter to make.
    entry.bind = [](REFIID, void** object) {
        if (object)
            *object = nullptr;
        return E_NOTIMPL;
    };
    return entry;
}

} // namespace

std::vector<DeviceEntry> PulseRendererDevices::list()
{
    std::vector<DeviceEntry> entries;
    const auto sinks = ov::pulse::listSinks();
    if (!sinks)
        return entries;
    // First the server's default output, whichever sink that is at the time.
    entries.push_back(entryFor(u"Default DirectSound Device", PlayFileRules::kDefaultSink));
    for (const auto& sink : *sinks) {
        if (sink.description.empty() || sink.name.empty())
            continue;
        entries.push_back(entryFor(ov::common::tools::utf8_to_utf16(sink.description), sink.name));
    }
    return entries;
}

void PulseRendererDevices::provide()
{
    static std::once_flag once;
    std::call_once(once, [] {
        registerDeviceProvider([](REFGUID category) {
            if (category != CLSID_AudioRendererCategory)
                return std::vector<DeviceEntry> {};
            return list();
        });
    });
}
