/*
 * Offers PulseAudio's sinks as audio renderer devices under DirectSound-style names. The provider
 * asks the server anew at each query for the renderer category, over a main loop that lives only
 * for that call. Connecting and listing are both driven by polling on the calling thread, so a
 * query can block it for about two seconds.
 */
#include "PulseRendererDevices.h"

#include "MediaTypes.h"
#include "TextCodec.h"

#include <pulse/pulseaudio.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

namespace {

constexpr char16_t kCategoryPrefix[] = u"@device:cm:{E0F158E1-CB04-11D0-BD4E-00A0C911CE86}\\";

struct Listing {
    std::vector<std::string> descriptions;
    bool done = false;
};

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
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop)
        return entries;
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "vantiro-devices");
    Listing listing;
    // One deadline covers both waits: if connecting takes 1.5 s, 0.5 s is left for the list.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    auto pump = [&](auto finished) {
        while (!finished() && std::chrono::steady_clock::now() < deadline) {
            // The iteration does not block, so the deadline is checked between passes; the short
            // sleep keeps the loop from spinning.
            if (pa_mainloop_iterate(loop, 0, nullptr) < 0)
                return false;
            if (!finished())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return finished();
    };
    bool ready = false;
    // With NOAUTOSPAWN, no sound server is started just to be asked for its devices.
    if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        pump([&] {
            const auto state = pa_context_get_state(context);
            // A failed or terminated context ends the wait too, so the state is read again
            // afterwards.
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        });
        ready = pa_context_get_state(context) == PA_CONTEXT_READY;
    }
    if (ready) {
        pa_operation* op = pa_context_get_sink_info_list(
            context,
            [](pa_context*, const pa_sink_info* info, int eol, void* user) {
                auto* out = static_cast<Listing*>(user);
                // `eol` is nonzero after the last sink and also on an error; either ends the wait,
                // and `info` is not read then.
                if (eol) {
                    out->done = true;
                    return;
                }
                if (info && info->description)
                    out->descriptions.emplace_back(info->description);
            },
            &listing);
        if (op) {
            pump([&] { return listing.done; });
            pa_operation_unref(op);
        }
    }
    if (context) {
        // The context uses the loop's API, so it goes before the loop is freed.
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    pa_mainloop_free(loop);
    // Without a finished answer not even the default entry is listed; a finished answer with no
    // sinks still gives the default.
    if (!ready || !listing.done)
        return entries;

    entries.push_back(entryFor(u"Default DirectSound Device", u"Default DirectSound Device"));
    for (const auto& description : listing.descriptions) {
        const auto name = ov::common::tools::utf8_to_utf16(description);
        entries.push_back(entryFor(name, u"DirectSound: " + name));
    }
    return entries;
}

void PulseRendererDevices::provide()
{
    static std::once_flag once;
    // Repeated calls register the provider only once.
    std::call_once(once, [] {
        registerDeviceProvider([](REFGUID category) {
            if (category != CLSID_AudioRendererCategory)
                return std::vector<DeviceEntry> {};
            return list();
        });
    });
}
