/*
 * Lists cameras for the device enumerator. Each node is opened to read its names, and the
 * resulting entry carries a bind function that builds the capture filter on demand.
 */
#include "platform/v4l2/V4l2DeviceProvider.h"

#include "platform/dshow/MediaTypes.h"
#include "platform/basekit/TextCodec.h"
#include "platform/v4l2/V4l2CaptureFilter.h"

#include <mutex>

namespace ov::v4l2 {

std::vector<DeviceEntry> v4l2VideoInputDevices(const std::shared_ptr<V4l2Io>& io)
{
    std::vector<DeviceEntry> entries;
    for (const std::string& path : io->deviceNodes()) {
        V4l2Camera camera(io);
        if (camera.open(path) != 0)
            continue;
        DeviceEntry entry;
        entry.friendlyName = ov::common::tools::utf8_to_utf16(camera.card());
        entry.displayName = kV4l2DisplayPrefix + ov::common::tools::utf8_to_utf16(camera.busInfo() + "#" + path);
        entry.properties = {{u"DevicePath", ov::common::tools::utf8_to_utf16(path)}};
        // Holds its own copies of `io` and `path`, so an entry can still be bound after this call
        // has returned.
        entry.bind = bindNewFilter([io, path](HRESULT* hr) -> IBaseFilter* {
            return new V4l2CaptureFilter(io, path, hr);
        });
        entries.push_back(std::move(entry));
    }
    return entries;
}

void provideV4l2Devices()
{
    static std::once_flag once;
    std::call_once(once, [] {
        registerDeviceProvider([](REFGUID category) {
            if (category != CLSID_VideoInputDeviceCategory)
                return std::vector<DeviceEntry> {};
            // Asked afresh at each enumeration, so a changed fake-camera setting or replaced
            // device access takes effect.
            return v4l2VideoInputDevices(systemV4l2Io());
        });
    });
}

} // namespace ov::v4l2
