/*
 * Turns a class identifier into an object by two routes. CoCreateInstance first looks in a
 * mutex-guarded table of creation functions and calls a match directly; otherwise CoGetClassObject
 * finds the registered library, loads it and asks its entry point for a factory, which makes the
 * object and is then released. CoGetClassObject itself does not look in the table, so a class that
 * is only built in is not registered as far as it can tell.
 */
#include "platform/com/ComRuntime.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/FilterMapper.h"

#include <dlfcn.h>
#include <map>
#include <mutex>

namespace {

std::mutex& builtinMutex()
{
    static std::mutex m;
    return m;
}

std::map<GUID, BuiltinCreateFn>& builtins()
{
    static std::map<GUID, BuiltinCreateFn> table {{CLSID_FilterMapper2, &FilterMapper::create}};
    return table;
}

// Returns a copy of the function pointer, so the lock is released before the caller runs it and a
// creation function may itself use this table.
BuiltinCreateFn findBuiltin(REFCLSID clsid)
{
    std::lock_guard<std::mutex> lock(builtinMutex());
    auto it = builtins().find(clsid);
    return it == builtins().end() ? nullptr : it->second;
}

} // namespace

void CoRegisterBuiltinClass(REFCLSID clsid, BuiltinCreateFn create)
{
    std::lock_guard<std::mutex> lock(builtinMutex());
    builtins()[clsid] = create;
}

HRESULT CoGetClassObject(REFCLSID clsid, std::uint32_t context, void*, REFIID iid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // Tests a single bit: CLSCTX_ALL (0x17) passes, CLSCTX_INPROC_HANDLER (0x2) alone does not.
    if (!(context & CLSCTX_INPROC_SERVER))
        return REGDB_E_CLASSNOTREG;
    auto path = ClassRegistry::inprocServer(clsid);
    if (!path || path->empty())
        return REGDB_E_CLASSNOTREG;
    // A relative name would be searched for along the library path.
    if ((*path)[0] != '/')
        return CO_E_DLLNOTFOUND;
    void* module = dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return CO_E_DLLNOTFOUND;
    auto getClassObject = reinterpret_cast<DllGetClassObjectFn>(dlsym(module, "DllGetClassObject"));
    if (!getClassObject)
        return CO_E_ERRORINDLL;
    return getClassObject(clsid, iid, ppv);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, std::uint32_t context, REFIID iid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (BuiltinCreateFn create = findBuiltin(clsid))
        return create(outer, iid, ppv);
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr))
        return hr;
    // Guards against a server that reports success but hands back no factory.
    if (!factory)
        return E_UNEXPECTED;
    hr = factory->CreateInstance(outer, iid, ppv);
    factory->Release();
    return hr;
}
