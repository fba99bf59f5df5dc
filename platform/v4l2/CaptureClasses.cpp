#include "CaptureClasses.h"

#include "CaptureGraphBuilder.h"
#include "ComInit.h"
#include "ComRuntime.h"
#include "PassFilter.h"
#include "V4l2DeviceProvider.h"
#include "VideoRenderer.h"

#include <mutex>

namespace ov::v4l2 {

void registerCaptureClasses()
{
    static std::once_flag once;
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
