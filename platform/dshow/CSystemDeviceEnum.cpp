/*
 * Lists the devices of a category as monikers, drawn from two sources: filters recorded in the
 * class registry and provider callbacks added at run time. CreateClassEnumerator collects a
 * DeviceEntry for each device, wraps it in a CDeviceMoniker and passes the list to an enumerator.
 * The provider table is shared by the whole process, and one mutex guards it.
 */
#include "platform/dshow/CSystemDeviceEnum.h"

#include "platform/dshow/CDeviceMoniker.h"
#include "platform/dshow/CInterfaceEnumerator.h"
#include "platform/dshow/CUnknown.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComRuntime.h"
#include "platform/basekit/TextCodec.h"

#include <map>
#include <mutex>
#include <vector>

namespace {

std::mutex& providerMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Built on first use, so a provider can be registered from another file's static initialiser.
// Callers hold providerMutex().
std::map<int, DeviceProvider>& providers()
{
    static std::map<int, DeviceProvider> table;
    return table;
}

std::u16string utf16(const std::string& text)
{
    return ov::common::tools::utf8_to_utf16(text);
}

using MonikerEnumerator = CInterfaceEnumerator<IEnumMoniker, IMoniker, IID_IEnumMoniker>;

std::vector<DeviceEntry> registeredFilters(REFGUID category)
{
    std::vector<DeviceEntry> entries;
    for (const ClassRegistry::CategoryEntry& registered : ClassRegistry::categoryEntries(category)) {
        DeviceEntry entry;
        entry.friendlyName = utf16(registered.friendlyName);
        entry.displayName = utf16("@device:sw:" + guidToString(category) + "\\" + registered.instanceKey);
        entry.properties = {{u"CLSID", utf16(guidToString(registered.clsid))}};
        // Copied by value: the bind function outlives this loop's reference to the registry entry.
        const CLSID clsid = registered.clsid;
        entry.bind = [clsid](REFIID iid, void** object) {
            return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, object);
        };
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace

int registerDeviceProvider(DeviceProvider provider)
{
    std::lock_guard lock(providerMutex());
    // Ids count up from 1 and are not reused, so a stale id cannot remove a later provider.
    static int nextId = 1;
    const int id = nextId++;
    providers()[id] = std::move(provider);
    return id;
}

void unregisterDeviceProvider(int id)
{
    std::lock_guard lock(providerMutex());
    providers().erase(id);
}

HRESULT CSystemDeviceEnum::create(IUnknown* outer, REFIID iid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    auto* enumerator = new CSystemDeviceEnum();
    // The count starts at 0, so this reference keeps the object alive during the query. On success
    // the count goes 1, 2, 1 and the caller owns the last one; on failure Release brings it to 0
    // and deletes the object.
    enumerator->AddRef();
    const HRESULT hr = enumerator->QueryInterface(iid, ppv);
    enumerator->Release();
    return hr;
}

HRESULT CSystemDeviceEnum::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_ICreateDevEnum)
        return GetInterface(this, ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG CSystemDeviceEnum::AddRef()
{
    return ++refs_;
}

ULONG CSystemDeviceEnum::Release()
{
    const ULONG left = --refs_;
    if (left == 0)
        delete this;
    return left;
}

HRESULT CSystemDeviceEnum::CreateClassEnumerator(REFCLSID category, IEnumMoniker** monikers, DWORD)
{
    if (!monikers)
        return E_POINTER;
    *monikers = nullptr;
    std::vector<DeviceEntry> entries = registeredFilters(category);
    std::vector<DeviceProvider> extra;
    {
        // Copy the callbacks here and call them after unlocking: a provider that registers or
        // unregisters another one would deadlock on this mutex.
        std::lock_guard lock(providerMutex());
        for (const auto& [id, provider] : providers())
            extra.push_back(provider);
    }
    for (const DeviceProvider& provider : extra)
        for (DeviceEntry& entry : provider(category))
            entries.push_back(std::move(entry));
    if (entries.empty())
        return S_FALSE;
    std::vector<IMoniker*> list;
    for (DeviceEntry& entry : entries)
        list.push_back(new CDeviceMoniker(std::move(entry)));
    *monikers = new MonikerEnumerator(list);
    (*monikers)->AddRef();
    return S_OK;
}
