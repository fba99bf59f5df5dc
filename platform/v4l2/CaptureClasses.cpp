/*
 * Registers the factory functions of the capture graph's helper classes under their class ids and
 * then adds the V4L2 devices, all in one pass guarded by a once flag.
 */
#include "platform/v4l2/CaptureClasses.h"

#include "platform/v4l2/CaptureGraphBuilder.h"
#include "platform/dshow/ComInit.h"
#include "platform/com/ComRuntime.h"
#include "platform/v4l2/PassFilter.h"
#include "platform/v4l2/V4l2DeviceProvider.h"
#include "platform/v4l2/VideoRenderer.h"

#include <mutex>

namespace ov::v4l2 {

void registerCaptureClasses()
{
    static std::once_flag once;
    // Threads that arrive during the first call wait here until it finishes, so they too return
    // with the classes registered.
    std::call_once(once, [] {
        CoInitialize(nullptr);
        CoRegisterBuiltinClass(CLSID_CaptureGraphBuilder2, &CaptureGraphBuilder::create);
        CoRegisterBuiltinClass(CLSID_SmartTee, &PassFilter::createSmartTee);
        CoRegisterBuiltinClass(CLSID_Colour, &PassFilter::createColourConverter);
        CoRegisterBuiltinClass(CLSID_AVIDec, &PassFilter::createAviDecompressor);
        CoRegisterBuiltinClass(CLSID_VideoRenderer, &VideoRenderer::create);
        provideV4l2Devices();
    });
}

} // namespace ov::v4l2
