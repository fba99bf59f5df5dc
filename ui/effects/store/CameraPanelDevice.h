#pragma once

#include "ui/effects/store/CameraFormatList.h"

#include <QString>

#include <vector>

// What the camera panel of the effect page uses of the webcam: the device
// list, the running camera's formats, probing another device's formats, the
// format to use, and restarting or moving the capture.
class CameraPanelDevice {
public:
    struct Device {
        QString friendlyName;
        QString displayName;
    };

    virtual ~CameraPanelDevice() = default;

    virtual std::vector<Device> devices() = 0;
    virtual bool isCapturing() = 0;
    // The current device's formats (filled while capturing or by probe()).
    virtual std::vector<CameraFormatList::Format> allFormats() = 0;
    // The formats of a device without starting it; they also become what
    // allFormats() gives.
    virtual std::vector<CameraFormatList::Format> probe(const QString& displayName) = 0;
    // The format to use from now on: the subtype of the first format of that
    // name (none for an empty name) and the size index in its list.
    virtual void setFormat(const QString& formatName, int sizeIndex) = 0;
    virtual void stopCamera() = 0;
    // The capture moves to (or starts on) that device.
    virtual void switchToCamera(const QString& displayName) = 0;
    virtual void showPropertyWindow() = 0;
};
