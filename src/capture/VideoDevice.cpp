/*
 * Lists capture and audio devices by category and binds a chosen one to a filter. walkCategory
 * does the enumeration and lends each device to a visitor, which collects it, skips it or ends the
 * walk. Display names identify devices: the lists hand them out and the select methods compare
 * against them exactly. No state is kept between calls, so each call reads the devices anew.
 */
#include "src/capture/VideoDevice.h"

#include "platform/v4l2/CaptureClasses.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComRuntime.h"
#include "platform/dshow/ICreateDevEnum.h"
#include "platform/dshow/IBaseFilter.h"
#include "platform/basekit/TextCodec.h"
#include "src/base/WideText.h"

#include <filesystem>
#include <functional>

namespace {

constexpr char16_t kVirtualCameraClsid[] = u"{FD501041-8EBE-11CE-8183-00AA00577DA1}";
constexpr char16_t kSoftwarePrefix[] = u"@device:sw";

// Valid only during a visit: walkCategory releases both pointers afterwards, so a visitor must
// copy or bind what it wants to keep.
struct Device {
    IMoniker* moniker;
    IPropertyBag* bag;
    std::u16string friendlyName;
};

// Walks a category; `visit` returns false to stop. S_OK after a full walk or
// a stop, else the failing step's code (S_FALSE: empty category).
HRESULT walkCategory(REFCLSID category, const std::function<bool(Device&)>& visit)
{
    // Done on each walk, because a caller may list devices before any camera object has registered
    // the classes.
    ov::v4l2::registerCaptureClasses();
    ICreateDevEnum* devEnum = nullptr;
    HRESULT hr = CoCreateInstance(
        CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum, reinterpret_cast<void**>(&devEnum));
    if (FAILED(hr) || !devEnum)
        return FAILED(hr) ? hr : E_FAIL;
    IEnumMoniker* monikers = nullptr;
    hr = devEnum->CreateClassEnumerator(category, &monikers, 0);
    devEnum->Release();
    // An empty category gives S_FALSE and no enumerator, which is passed on; S_OK with a null
    // enumerator becomes E_FAIL.
    if (hr != S_OK || !monikers)
        return hr == S_OK ? E_FAIL : hr;
    monikers->Reset();
    IMoniker* moniker = nullptr;
    bool going = true;
    while (going && monikers->Next(1, &moniker, nullptr) == S_OK) {
        IPropertyBag* bag = nullptr;
        std::u16string name;
        if (SUCCEEDED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag)))
            && bag) {
            // A device without a readable friendly name is passed over and the walk continues.
            if (SUCCEEDED(bag->Read(u"FriendlyName", &name))) {
                Device device {moniker, bag, name};
                // A stop request takes effect at the loop condition, after the bag and moniker
                // have been released.
                going = visit(device);
            }
            bag->Release();
        }
        moniker->Release();
    }
    monikers->Release();
    return S_OK;
}

// An empty result stands for failure, and callers skip such a device since it could not be
// selected by name later.
std::u16string displayNameOf(IMoniker* moniker)
{
    std::u16string name;
    if (FAILED(moniker->GetDisplayName(nullptr, nullptr, &name)))
        name.clear();
    return name;
}

// Hardware devices always; software filters of the category only when they
// are not our own camera and their server file still exists (the path is
// tested as stored, variables unexpanded).
bool usableVideoDevice(Device& device, const std::u16string& displayName)
{
    if (displayName.empty())
        return false;
    // The prefix is 10 characters long. A name starting with "@device:pnp" differs from it and is
    // accepted as hardware without a registry check.
    if (displayName.compare(0, 10, kSoftwarePrefix) != 0)
        return true;
    std::u16string clsid;
    // A software entry without a readable CLSID is rejected too, as its server could not be looked
    // up.
    if (FAILED(device.bag->Read(u"CLSID", &clsid)) || clsid == kVirtualCameraClsid)
        return false;
    const auto server = ClassRegistry::value(
        ClassRegistry::keyPath({"CLSID", ov::common::tools::utf16_to_utf8(clsid), "InprocServer32"}),
        ClassRegistry::kDefaultValue);
    if (!server || server->empty() || server->size() > 4096)
        return false;
    std::error_code ec;
    // The error_code overload reports an unreadable path as false instead of throwing through the
    // walk.
    return std::filesystem::exists(*server, ec);
}

IBaseFilter* bindFilter(IMoniker* moniker)
{
    IBaseFilter* filter = nullptr;
    if (FAILED(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&filter))))
        return nullptr;
    return filter;
}

// Binds the first acceptable device, or the one whose display name equals `wanted`. Video devices
// must pass usableVideoDevice; audio ones just need a display name.
int selectDevice(REFCLSID category, IBaseFilter** filter, const std::wstring& wanted, bool videoRules)
{
    if (!filter)
        return 0;
    *filter = nullptr;
    const std::u16string target = utf16FromWide(wanted);
    const HRESULT hr = walkCategory(category, [&](Device& device) {
        const std::u16string displayName = displayNameOf(device.moniker);
        if (videoRules ? !usableVideoDevice(device, displayName) : displayName.empty())
            return true;
        if (!target.empty() && displayName != target)
            return true;
        *filter = bindFilter(device.moniker);
        // The walk ends even when binding failed, leaving *filter null.
        return false;
    });
    // 1 means the category could be walked, even if it was empty or nothing matched, so callers
    // must test *filter as well.
    return hr == S_OK || hr == S_FALSE ? 1 : 0;
}

} // namespace

VideoDevice::VideoDevice() = default;
VideoDevice::~VideoDevice() = default;

VideoDevice& VideoDevice::operator=(const VideoDevice&)
{
    // There are no members to copy, so assignment changes nothing.
    return *this;
}

void VideoDevice::EnumVideoDevice(std::vector<DeviceMsg>& devices)
{
    walkCategory(CLSID_VideoInputDeviceCategory, [&](Device& device) {
        const std::u16string displayName = displayNameOf(device.moniker);
        // Entries are appended; the caller's vector is not cleared first.
        if (usableVideoDevice(device, displayName))
            devices.push_back({wideFromUtf16(device.friendlyName), wideFromUtf16(displayName)});
        return true;
    });
}

int VideoDevice::GetSelectCapDevice(IBaseFilter** filter, std::wstring& displayName)
{
    return selectDevice(CLSID_VideoInputDeviceCategory, filter, displayName, true);
}

int VideoDevice::GetOvCapDevice(IBaseFilter** filter)
{
    if (!filter)
        return 0;
    *filter = nullptr;
    const HRESULT hr = walkCategory(CLSID_VideoInputDeviceCategory, [&](Device& device) {
        std::u16string clsid;
        if (FAILED(device.bag->Read(u"CLSID", &clsid)) || clsid != kVirtualCameraClsid)
            return true;
        // Several registrations of our camera: the first one is kept.
        *filter = bindFilter(device.moniker);
        // Continues to the next registration when binding fails, unlike selectDevice, which stops
        // at its first match.
        return *filter == nullptr;
    });
    return hr == S_OK || hr == S_FALSE ? 1 : 0;
}

long VideoDevice::EnumAudioCaptureDevice(std::vector<DeviceMsg>& devices)
{
    // Returns the walk's own code, so an empty category gives S_FALSE, which still passes
    // SUCCEEDED.
    return walkCategory(CLSID_AudioInputDeviceCategory, [&](Device& device) {
        const std::u16string displayName = displayNameOf(device.moniker);
        if (!displayName.empty())
            devices.push_back({wideFromUtf16(device.friendlyName), wideFromUtf16(displayName)});
        return true;
    });
}

int VideoDevice::GetSelectAudioInputDevice(IBaseFilter** filter, std::wstring displayName)
{
    return selectDevice(CLSID_AudioInputDeviceCategory, filter, displayName, false);
}

int VideoDevice::GetSelectAudioRenderDevice(IBaseFilter** filter, std::wstring displayName)
{
    // Searches output devices, so the bound filter plays sound instead of capturing it.
    return selectDevice(CLSID_AudioRendererCategory, filter, displayName, false);
}
