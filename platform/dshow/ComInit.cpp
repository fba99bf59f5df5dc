/*
 * Registers the built-in filter classes and the device enumerator once per process, whichever
 * thread initialises first.
 */
#include "platform/dshow/ComInit.h"

#include "platform/dshow/CFilterGraph.h"
#include "platform/dshow/CNullRenderer.h"
#include "platform/dshow/CSampleGrabber.h"
#include "platform/dshow/CSystemDeviceEnum.h"
#include "platform/com/ComRuntime.h"

#include <mutex>

HRESULT CoInitializeEx(void*, std::uint32_t)
{
    static std::once_flag registered;
    // Concurrent first callers wait here until registration is complete, so none returns before
    // the classes are available.
    std::call_once(registered, [] {
        CoRegisterBuiltinClass(CLSID_FilterGraph, &CFilterGraph::create);
        CoRegisterBuiltinClass(CLSID_SystemDeviceEnum, &CSystemDeviceEnum::create);
        CoRegisterBuiltinClass(CLSID_SampleGrabber, &CSampleGrabber::create);
        CoRegisterBuiltinClass(CLSID_NullRenderer, &CNullRenderer::create);
    });
    return S_OK;
}

HRESULT CoInitialize(void* reserved)
{
    return CoInitializeEx(reserved, 0);
}

// Leaves the classes registered.
void CoUninitialize()
{
}
