/*
 * Counts references for kit objects and tracks how many are alive. Without an outer object, owner_
 * points at inner_, so delegated calls come back to the non-delegating methods here.
 */
#include "platform/dshow/CUnknown.h"

#include "platform/com/ComModule.h"

namespace {
std::atomic<long> liveObjects {0};
}

CUnknown::CUnknown(const char*, IUnknown* outer)
    : inner_(this)
    , owner_(outer ? outer : &inner_)
{
    ++liveObjects;
    ComModule::objectCreated();
}

CUnknown::~CUnknown()
{
    --liveObjects;
    ComModule::objectDestroyed();
}

long CUnknown::ObjectCount()
{
    return liveObjects.load();
}

HRESULT CUnknown::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    // Returns inner_ rather than the owner, so an aggregating outer object gets a pointer whose
    // calls do not loop back to itself.
    if (riid == IID_IUnknown)
        return GetInterface(&inner_, ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG CUnknown::NonDelegatingAddRef()
{
    return ULONG(++m_cRef);
}

ULONG CUnknown::NonDelegatingRelease()
{
    const long left = --m_cRef;
    if (left == 0) {
        // Guard against the destructor's own AddRef/Release pairs.
        m_cRef = 1;
        delete this;
        return 0;
    }
    return ULONG(left);
}

HRESULT GetInterface(IUnknown* unknown, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = unknown;
    unknown->AddRef();
    return S_OK;
}
