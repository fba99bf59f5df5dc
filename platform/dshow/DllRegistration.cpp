/*
 * Writes or removes the registry entries of the classes in a module's template table.
 * AMovieDllRegisterServer2 walks the table; for each entry registerClass writes the class keys,
 * then registerFilter adds the filter to the mapper if the entry has filter setup data. Removal
 * takes the mapper entry first and the class key second.
 */
#include "platform/dshow/DllRegistration.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComRuntime.h"
#include "platform/win32/ModulePath.h"
#include "platform/basekit/TextCodec.h"

namespace {

HRESULT registerClass(const CFactoryTemplate& entry, const std::string& modulePath)
{
    const std::string classKey = ClassRegistry::keyPath({"CLSID", guidToString(*entry.m_ClsID)});
    // A null name is stored as an empty string.
    const std::string name = ov::common::tools::utf16_to_utf8(entry.m_Name ? entry.m_Name : u"");
    HRESULT hr = ClassRegistry::writeKey(classKey, {{ClassRegistry::kDefaultValue, name}}, true);
    if (FAILED(hr))
        return hr;
    return ClassRegistry::writeKey(ClassRegistry::keyPath({"CLSID", guidToString(*entry.m_ClsID), "InprocServer32"}),
        {{ClassRegistry::kDefaultValue, modulePath}, {"ThreadingModel", "Both"}}, true);
}

HRESULT registerFilter(IFilterMapper2* mapper, const CFactoryTemplate& entry)
{
    const AMOVIESETUP_FILTER* setup = entry.m_pAMovieSetup_Filter;
    // Clears an earlier registration; the result is ignored, so a filter not yet registered is no
    // obstacle.
    mapper->UnregisterFilter(&CLSID_LegacyAmFilterCategory, nullptr, *entry.m_ClsID);
    const REGFILTER2 data {1, setup->dwMerit, setup->nPins, setup->lpPin};
    return mapper->RegisterFilter(*entry.m_ClsID, entry.m_Name, nullptr, &CLSID_LegacyAmFilterCategory, nullptr, &data);
}

} // namespace

HRESULT AMovieDllRegisterServer2(
    BOOL doRegister, const CFactoryTemplate* templates, int count, const void* moduleAddress)
{
    const std::string modulePath = ModulePath::of(moduleAddress);
    // Only registration stores the path, so removal goes on without one.
    if (doRegister && modulePath.empty())
        return E_FAIL;
    IFilterMapper2* mapper = nullptr;
    HRESULT hr = CoCreateInstance(
        CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2, reinterpret_cast<void**>(&mapper));
    if (FAILED(hr))
        return hr;
    HRESULT result = S_OK;
    // Stops at the first failure without undoing earlier entries: with three entries, if entry 1
    // fails, entry 0 stays done and entry 2 is untouched.
    for (int i = 0; i < count && SUCCEEDED(result); ++i) {
        const CFactoryTemplate& entry = templates[i];
        if (doRegister) {
            result = registerClass(entry, modulePath);
            if (SUCCEEDED(result) && entry.m_pAMovieSetup_Filter)
                result = registerFilter(mapper, entry);
        } else {
            if (entry.m_pAMovieSetup_Filter)
                result = mapper->UnregisterFilter(&CLSID_LegacyAmFilterCategory, nullptr, *entry.m_ClsID);
            // Runs even if the mapper call failed; that first error is kept, and a missing key
            // counts as removed.
            const HRESULT removed
                = ClassRegistry::deleteTree(ClassRegistry::keyPath({"CLSID", guidToString(*entry.m_ClsID)}));
            if (SUCCEEDED(result) && FAILED(removed) && removed != HRESULT_FILE_NOT_FOUND)
                result = removed;
        }
    }
    mapper->Release();
    return result;
}
