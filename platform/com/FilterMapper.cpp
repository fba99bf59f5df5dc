/*
 * Stores filter categories and filter registrations as keys in the class registry. A mapper object
 * holds no state but its reference count, so separate mappers work on the same registrations.
 * RegisterFilter and UnregisterFilter build the key path in the same way, so a caller must pass
 * the same category, instance and filter to both to remove what it registered.
 */
#include "platform/com/FilterMapper.h"

#include "platform/com/ClassRegistry.h"
#include "platform/basekit/TextCodec.h"

#include <new>

namespace {

std::string text(const char16_t* s)
{
    return s ? ov::common::tools::utf16_to_utf8(std::u16string(s)) : std::string();
}

std::string instanceName(const char16_t* instance, REFCLSID filter)
{
    return instance ? text(instance) : guidToString(filter);
}

// "name,out|in,rendered,zero,many,major/minor;major/minor" per pin, pins
// joined by " | "; read by nothing but people looking at the file.
std::string describePins(const REGFILTER2& data)
{
    std::string out;
    // A null rgPins gives an empty string whatever cPins says, and a null lpMediaType lists no
    // types. An output pin "Out" with bMany set and no types gives "Out,out,many".
    for (ULONG i = 0; data.rgPins && i < data.cPins; ++i) {
        const REGFILTERPINS& pin = data.rgPins[i];
        if (i > 0)
            out += " | ";
        out += text(pin.strName) + (pin.bOutput ? ",out" : ",in") + (pin.bRendered ? ",rendered" : "")
            + (pin.bZero ? ",zero" : "") + (pin.bMany ? ",many" : "");
        for (UINT t = 0; pin.lpMediaType && t < pin.nMediaTypes; ++t) {
            const REGPINTYPES& type = pin.lpMediaType[t];
            out += "," + guidToString(type.clsMajorType ? *type.clsMajorType : GUID_NULL) + "/"
                + guidToString(type.clsMinorType ? *type.clsMinorType : GUID_NULL);
        }
    }
    return out;
}

} // namespace

HRESULT FilterMapper::create(IUnknown* outer, REFIID iid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    auto* mapper = new (std::nothrow) FilterMapper;
    if (!mapper)
        return E_OUTOFMEMORY;
    // The count starts at 1: QueryInterface raises it to 2 and Release leaves 1 for the caller.
    // For an unsupported iid it stays at 1, so Release deletes the mapper.
    HRESULT hr = mapper->QueryInterface(iid, ppv);
    mapper->Release();
    return hr;
}

HRESULT FilterMapper::QueryInterface(REFIID iid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IFilterMapper2) {
        *ppv = static_cast<IFilterMapper2*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG FilterMapper::AddRef()
{
    return ++refs_;
}

ULONG FilterMapper::Release()
{
    // The result is kept in a local because refs_ is gone after the delete, and reading refs_
    // again could see another thread's change.
    ULONG n = --refs_;
    if (n == 0)
        delete this;
    return n;
}

HRESULT FilterMapper::CreateCategory(REFCLSID category, DWORD merit, const char16_t* description)
{
    // Not replacing the key keeps the Instance keys below it, so creating a category again does
    // not drop the filters registered in it.
    return ClassRegistry::writeKey(ClassRegistry::keyPath({"CLSID", guidToString(category)}),
        {{"FriendlyName", text(description)}, {"Merit", std::to_string(merit)}}, false);
}

HRESULT FilterMapper::UnregisterFilter(const CLSID* category, const char16_t* instance, REFCLSID filter)
{
    const GUID& cat = category ? *category : CLSID_LegacyAmFilterCategory;
    return ClassRegistry::deleteTree(ClassRegistry::instanceKeyPath(cat, instanceName(instance, filter)));
}

HRESULT FilterMapper::RegisterFilter(REFCLSID filter, const char16_t* name, void** moniker, const CLSID* category,
    const char16_t* instance, const REGFILTER2* data)
{
    // No moniker is made; the output is cleared before the checks, so it is null on failure too.
    if (moniker)
        *moniker = nullptr;
    if (!name || !data)
        return E_POINTER;
    if (data->dwVersion != 1)
        return E_INVALIDARG;
    const GUID& cat = category ? *category : CLSID_LegacyAmFilterCategory;
    const std::string key = ClassRegistry::instanceKeyPath(cat, instanceName(instance, filter));
    // A stale registration under the same key goes with the write, so no
    // value of it survives the new one.
    return ClassRegistry::writeKey(key,
        {{"FriendlyName", text(name)}, {"CLSID", guidToString(filter)}, {"Merit", std::to_string(data->dwMerit)},
            {"FilterData", describePins(*data)}},
        true);
}
