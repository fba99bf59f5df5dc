// The filter module's entry points: class objects, registration under the
// camera's name, and the set-up and tear-down of the module's shared state.

#include "filter/COvFilter.h"
#include "filter/CameraName.h"
#include "filter/FilterModule.h"
#include "platform/basekit/TextCodec.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComRuntime.h"
#include "platform/dshow/DllRegistration.h"

#include <algorithm>

#define SORVEX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The camera name as the class and the filter are registered under.
char16_t cameraName[CameraName::kBufferUnits] = u"Vantiro";

void setCameraName(const std::u16string& name)
{
    const std::size_t n = std::min<std::size_t>(name.size(), CameraName::kBufferUnits - 1);
    std::copy_n(name.begin(), n, cameraName);
    cameraName[n] = u'\0';
}

const REGPINTYPES outputTypes {&MEDIATYPE_Video, &GUID_NULL};
const AMOVIESETUP_PIN outputPin {u"Output", FALSE, TRUE, FALSE, FALSE, &GUID_NULL, nullptr, 1, &outputTypes};
const AMOVIESETUP_FILTER filterSetup {&CLSID_OvFilter, cameraName, MERIT_DO_NOT_USE, 1, &outputPin};
const CFactoryTemplate templates[] = {
    {cameraName, &CLSID_OvFilter, &COvFilter::CreateInstance, nullptr, &filterSetup},
};
constexpr int kTemplateCount = 1;

const REGFILTER2 deviceRegistration {1, MERIT_NORMAL, 1, &outputPin};

// The device goes under the name it was registered with, which the name file
// may no longer hold (edited by hand, or a rename that failed half way): every
// entry of the category that names this class is removed.
HRESULT unregisterDevices(IFilterMapper2* mapper)
{
    HRESULT hr = mapper->UnregisterFilter(&CLSID_VideoInputDeviceCategory, cameraName, CLSID_OvFilter);
    for (const auto& entry : ClassRegistry::categoryEntries(CLSID_VideoInputDeviceCategory)) {
        if (entry.clsid != CLSID_OvFilter)
            continue;
        const std::u16string key = ov::common::tools::utf8_to_utf16(entry.instanceKey);
        const HRESULT removed = mapper->UnregisterFilter(&CLSID_VideoInputDeviceCategory, key.c_str(), CLSID_OvFilter);
        if (FAILED(hr))
            hr = removed;
    }
    return hr;
}

HRESULT registerDevice(bool doRegister)
{
    IFilterMapper2* mapper = nullptr;
    HRESULT hr = CoCreateInstance(
        CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2, reinterpret_cast<void**>(&mapper));
    if (FAILED(hr))
        return hr;
    if (doRegister)
        hr = mapper->RegisterFilter(
            CLSID_OvFilter, cameraName, nullptr, &CLSID_VideoInputDeviceCategory, cameraName, &deviceRegistration);
    else
        hr = unregisterDevices(mapper);
    mapper->Release();
    return hr;
}

__attribute__((constructor)) void moduleLoaded()
{
    FilterModule::load();
    setCameraName(FilterModule::cameraName());
}

__attribute__((destructor)) void moduleUnloaded()
{
    FilterModule::unload();
}

} // namespace

SORVEX_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    return DllGetClassObjectFromTemplates(templates, kTemplateCount, clsid, riid, ppv);
}

SORVEX_EXPORT HRESULT DllCanUnloadNow()
{
    return DllCanUnloadNowFromKit();
}

SORVEX_EXPORT HRESULT DllRegisterServer()
{
    setCameraName(CameraName::read(false));
    const HRESULT classResult = AMovieDllRegisterServer2(TRUE, templates, kTemplateCount, templates);
    const HRESULT deviceResult = registerDevice(true);
    return FAILED(classResult) ? classResult : deviceResult;
}

SORVEX_EXPORT HRESULT DllUnregisterServer()
{
    setCameraName(CameraName::read(false));
    const HRESULT classResult = AMovieDllRegisterServer2(FALSE, templates, kTemplateCount, templates);
    const HRESULT deviceResult = registerDevice(false);
    return FAILED(classResult) ? classResult : deviceResult;
}
