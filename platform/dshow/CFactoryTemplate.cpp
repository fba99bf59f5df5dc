/*
 * Turns a table of class templates into COM class factories: a lookup by class identifier yields a
 * factory bound to one table row, and that factory calls the row's creation function. A factory
 * keeps only a pointer to its row, so the table must outlive it.
 */
#include "platform/dshow/CFactoryTemplate.h"

#include "platform/com/ComModule.h"

namespace {
std::atomic<long> serverLocks {0};
}

CClassFactory::CClassFactory(const CFactoryTemplate* factoryTemplate)
    : template_(factoryTemplate)
{
}

HRESULT CClassFactory::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory)
        return GetInterface(this, ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG CClassFactory::AddRef()
{
    return ++refs_;
}

ULONG CClassFactory::Release()
{
    const ULONG left = --refs_;
    if (left == 0)
        delete this;
    return left;
}

HRESULT CClassFactory::CreateInstance(IUnknown* outer, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // An aggregating outer object may only ask for the inner IUnknown.
    if (outer && riid != IID_IUnknown)
        return E_NOINTERFACE;
    HRESULT hr = S_OK;
    CUnknown* object = template_->CreateInstance(outer, &hr);
    if (!object)
        return FAILED(hr) ? hr : E_OUTOFMEMORY;
    // A creation function can return an object and still report failure through hr; such an object
    // has no owner yet and is deleted directly.
    if (FAILED(hr)) {
        delete object;
        return hr;
    }
    // This temporary reference holds the object during the query. If the query fails and takes no
    // reference, the release below destroys the object.
    object->NonDelegatingAddRef();
    hr = object->NonDelegatingQueryInterface(riid, ppv);
    object->NonDelegatingRelease();
    return hr;
}

HRESULT CClassFactory::LockServer(int lock)
{
    if (lock)
        ++serverLocks;
    else
        --serverLocks;
    ComModule::lockServer(lock != 0);
    return S_OK;
}

bool CClassFactory::IsLocked()
{
    return serverLocks > 0;
}

HRESULT DllGetClassObjectFromTemplates(
    const CFactoryTemplate* templates, int count, REFCLSID clsid, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (riid != IID_IUnknown && riid != IID_IClassFactory)
        return E_NOINTERFACE;
    for (int i = 0; i < count; ++i) {
        // A matching row without a creation function is passed over and the search goes on.
        if (!templates[i].IsClassID(clsid) || !templates[i].m_lpfnNew)
            continue;
        auto* factory = new CClassFactory(&templates[i]);
        return factory->QueryInterface(riid, ppv);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT DllCanUnloadNowFromKit()
{
    return ComModule::canUnloadNow();
}
