/*
 * Adapts the engine's camera to the interface used by the effect page's camera panel, converting
 * strings and format lists between Qt and standard types. The camera is asked from its holder at
 * each call and not stored, so a camera replaced or gone in between is noticed. Without one,
 * queries come back empty or false and commands do nothing. Listing the devices doesn't need a
 * camera.
 */
#include "ui/effects/RealCameraPanelDevice.h"

#include "src/capture/RealCamera.h"
#include "src/capture/VideoDevice.h"

#include <QWidget>

namespace {

std::vector<CameraFormatList::Format> toPanel(const std::vector<RealCamera::DeviceFormat>& formats)
{
    std::vector<CameraFormatList::Format> out;
    out.reserve(formats.size());
    for (const RealCamera::DeviceFormat& f : formats)
        out.push_back({QString::fromStdString(f.name), f.sizes});
    return out;
}

} // namespace

// The camera holder must be callable, since it is called unchecked. The other two functions may be
// empty.
RealCameraPanelDevice::RealCameraPanelDevice(CameraHolder camera, SwitchSource switchSource, OwnerWindow owner)
    : m_camera(std::move(camera)), m_switch(std::move(switchSource)), m_owner(std::move(owner))
{
}

RealCameraPanelDevice::~RealCameraPanelDevice() = default;

std::vector<CameraPanelDevice::Device> RealCameraPanelDevice::devices()
{
    std::vector<VideoDevice::DeviceMsg> found;
    VideoDevice::EnumVideoDevice(found);
    std::vector<Device> out;
    // The friendly name is the one to show; the display name identifies the device and is what
    // probe() and switchToCamera() expect back.
    for (const VideoDevice::DeviceMsg& d : found)
        out.push_back({QString::fromStdWString(d.friendlyName), QString::fromStdWString(d.displayName)});
    return out;
}

bool RealCameraPanelDevice::isCapturing()
{
    const auto camera = m_camera();
    return camera && camera->isCaptureing();
}

std::vector<CameraFormatList::Format> RealCameraPanelDevice::allFormats()
{
    const auto camera = m_camera();
    return camera ? toPanel(camera->getAllFormat()) : std::vector<CameraFormatList::Format>();
}

std::vector<CameraFormatList::Format> RealCameraPanelDevice::probe(const QString& displayName)
{
    const auto camera = m_camera();
    if (!camera)
        return {};
    // Asks about the named device, which needn't be the current one, whereas allFormats() takes no
    // device name.
    std::vector<RealCamera::DeviceFormat> formats;
    camera->getCameraSupportFormat(displayName.toStdWString(), formats);
    return toPanel(formats);
}

void RealCameraPanelDevice::setFormat(const QString& formatName, int sizeIndex)
{
    const auto camera = m_camera();
    if (!camera)
        return;
    // Stays all zero when the name is empty or matches no format, and is still passed on with the
    // size index. Of several formats with the same name the first one counts.
    GUID subtype {};
    const std::string name = formatName.toStdString();
    for (const RealCamera::DeviceFormat& f : camera->getAllFormat())
        if (!name.empty() && f.name == name) {
            subtype = f.subtype;
            break;
        }
    camera->setFormat(subtype, sizeIndex);
}

void RealCameraPanelDevice::stopCamera()
{
    if (const auto camera = m_camera())
        camera->stopCamera();
}

void RealCameraPanelDevice::switchToCamera(const QString& displayName)
{
    // A given switch function takes over completely, even for an empty name; the camera is handled
    // directly below just when there is none.
    if (m_switch) {
        m_switch(displayName);
        return;
    }
    const auto camera = m_camera();
    if (!camera || displayName.isEmpty())
        return;
    std::wstring device = displayName.toStdWString();
    // A running camera is moved to the new device, while an idle one is started on it.
    if (camera->isCaptureing())
        camera->setCurrentDevice(device);
    else
        camera->startCapture(device);
}

void RealCameraPanelDevice::showPropertyWindow()
{
    const auto camera = m_camera();
    if (!camera)
        return;
    // The engine's window handle is the widget itself (see WinWindow.h).
    QWidget* owner = m_owner ? m_owner() : nullptr;
    // With no owner function, or no window from it, the property window is opened with a null
    // owner.
    camera->showCamaraPropertyWindow(static_cast<HWND>(owner));
}
