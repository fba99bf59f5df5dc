#pragma once

#include "src/base/HalvaneExport.h"

#include "platform/com/Guid.h"
#include "platform/win32/WinWindow.h"

#include <QSize>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <string>
#include <vector>

class SourceDataCallBack;

// The engine's webcam source: builds a capture graph from a video input
// device to a sample grabber whose frame sink hands throttled frames to the
// data callback. Copies share one camera.
class HALVANE_API RealCamera {
public:
    // One media subtype the camera delivers and its frame sizes, in the order
    // the device lists them (a size listed twice occurs twice).
    struct DeviceFormat {
        std::string name;
        GUID subtype;
        std::vector<QSize> sizes;
    };

    // A control's value and its flags (1 automatic, 2 manual).
    struct ControlValue {
        int value = 0;
        int flags = 0;
    };

    struct CameraSettingData {
        ControlValue brightness;
        ControlValue contrast;
        ControlValue hue;
        ControlValue saturation;
        ControlValue sharpness;
        ControlValue gamma;
        ControlValue whiteBalance;
        ControlValue backlightCompensation;
        ControlValue gain;
        ControlValue colorEnable;
        ControlValue pan;
        ControlValue tilt;
        ControlValue roll;
        ControlValue zoom;
        ControlValue exposure;
        ControlValue iris;
        ControlValue focus;

        static constexpr int kCount = 17;
        // The pairs in the order above, for walking all of them.
        ControlValue& at(int index)
        {
            static constexpr ControlValue CameraSettingData::*kMembers[kCount] = {&CameraSettingData::brightness,
                &CameraSettingData::contrast, &CameraSettingData::hue, &CameraSettingData::saturation,
                &CameraSettingData::sharpness, &CameraSettingData::gamma, &CameraSettingData::whiteBalance,
                &CameraSettingData::backlightCompensation, &CameraSettingData::gain, &CameraSettingData::colorEnable,
                &CameraSettingData::pan, &CameraSettingData::tilt, &CameraSettingData::roll, &CameraSettingData::zoom,
                &CameraSettingData::exposure, &CameraSettingData::iris, &CameraSettingData::focus};
            return this->*kMembers[index];
        }
    };

    RealCamera();
    RealCamera(const RealCamera& other);
    RealCamera& operator=(const RealCamera& other);
    ~RealCamera();

    void setDataCallback(boost::weak_ptr<SourceDataCallBack>& callback);
    void setFrameRate(int fps);
    void startCapture(HWND window, const RECT rect, std::wstring& deviceName);
    void startCapture(std::wstring& deviceName);
    void setCurrentDevice(const std::wstring deviceName);
    void stopCamera();
    bool isCaptureing();
    // True once the running graph ended its stream by itself: the camera
    // was unplugged or failed (its capture filter reported the end). Reads
    // the graph's events; stays true until the camera is stopped or started.
    bool captureEnded();
    // Whether the device of the last start (any usable camera when it named
    // none) is among the video devices now.
    bool deviceListed();
    void GetCamaraInfo(unsigned int& width, unsigned int& height, unsigned int& bytesPerPixel);

    const std::vector<DeviceFormat>& getAllFormat();
    void getCameraSupportFormat(std::wstring deviceName, std::vector<DeviceFormat>& formats);
    void setFormat(GUID subtype, int index);
    void getFormat(GUID& subtype, int& index);
    int getCurrentSolution();
    void setDefaultSize(QSize size);
    void getCameraSettingData(CameraSettingData& data);
    void setCameraSettingData(CameraSettingData& data);
    long showCamaraPropertyWindow(HWND owner);

    class Impl;

private:
    boost::shared_ptr<Impl> impl_;
};
