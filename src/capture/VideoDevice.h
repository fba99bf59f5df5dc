#pragma once

#include "src/base/HalvaneExport.h"

#include <string>
#include <vector>

class IBaseFilter;

// The device functions over the system device enumerator: the cameras the
// user may choose (our own virtual camera and software devices whose server
// file is gone left out), the sound devices, and binding a device's filter
// by its display name. Stateless; every member but the trivial ones is static.
class HALVANE_API VideoDevice {
public:
    struct DeviceMsg {
        std::wstring friendlyName;
        std::wstring displayName;
    };

    VideoDevice();
    ~VideoDevice();
    VideoDevice& operator=(const VideoDevice& other);

    static void EnumVideoDevice(std::vector<DeviceMsg>& devices);
    // 1 once the devices were walked (the filter, with one reference, or
    // null when none matched); 0 for a null out pointer or no enumerator.
    static int GetSelectCapDevice(IBaseFilter** filter, std::wstring& displayName);
    static int GetOvCapDevice(IBaseFilter** filter);
    static long EnumAudioCaptureDevice(std::vector<DeviceMsg>& devices);
    static int GetSelectAudioInputDevice(IBaseFilter** filter, std::wstring displayName);
    static int GetSelectAudioRenderDevice(IBaseFilter** filter, std::wstring displayName);
};
