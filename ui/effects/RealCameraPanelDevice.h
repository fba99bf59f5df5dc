#pragma once

#include "ui/effects/store/CameraPanelDevice.h"

#include <boost/shared_ptr.hpp>

#include <functional>

class RealCamera;
class QWidget;

// The camera panel on the engine's webcam object and the system's device
// list. Moving the capture to another device is the main camera screen's
// business (its source switch); without one the webcam itself is pointed at
// the device and started.
class RealCameraPanelDevice : public CameraPanelDevice {
public:
    using CameraHolder = std::function<boost::shared_ptr<RealCamera>()>;
    using SwitchSource = std::function<void(const QString& displayName)>;
    using OwnerWindow = std::function<QWidget*()>;

    RealCameraPanelDevice(CameraHolder camera, SwitchSource switchSource = {}, OwnerWindow owner = {});
    ~RealCameraPanelDevice() override;

    std::vector<Device> devices() override;
    bool isCapturing() override;
    std::vector<CameraFormatList::Format> allFormats() override;
    std::vector<CameraFormatList::Format> probe(const QString& displayName) override;
    void setFormat(const QString& formatName, int sizeIndex) override;
    void stopCamera() override;
    void switchToCamera(const QString& displayName) override;
    void showPropertyWindow() override;

private:
    CameraHolder m_camera;
    SwitchSource m_switch;
    OwnerWindow m_owner;
};
