#include "src/media/PulseRendererDevices.h"

#include "platform/dshow/MediaTypes.h"
#include "platform/basekit/TextCodec.h"

#include "platform/pulse/PulseServer.h"

#include <mutex>

namespace {

constexpr char16_t kCategoryPrefix[] = u"@device:cm:{E0F158E1-CB04-11D0-BD4E-00A0C911CE86}\\";

DeviceEntry entryFor(const std::u16string& friendly, const std::u16string& tail)
{
    DeviceEntry entry;
    entry.friendlyName = friendly;
    entry.displayName = std::u16string(kCategoryPrefix) + tail;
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
    entries.push_back(entryFor(u"Default DirectSound Device", u"Default DirectSound Device"));
    for (const auto& sink : *sinks) {
        if (sink.description.empty())
            continue;
        const auto name = ov::common::tools::utf8_to_utf16(sink.description);
        entries.push_back(entryFor(name, u"DirectSound: " + name));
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
