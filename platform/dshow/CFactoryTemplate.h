#pragma once

#include "platform/dshow/CUnknown.h"
#include "platform/dshow/MediaTypes.h"

// Setup data a filter module describes itself with for registration (the
// pin and type records are the filter mapper's).
using AMOVIESETUP_MEDIATYPE = REGPINTYPES;
using AMOVIESETUP_PIN = REGFILTERPINS;

struct AMOVIESETUP_FILTER {
    const CLSID* clsID;
    const char16_t* strName;
    DWORD dwMerit;
    UINT nPins;
    const AMOVIESETUP_PIN* lpPin;
};

using LPFNNewCOMObject = CUnknown* (*)(IUnknown* outer, HRESULT* phr);
using LPFNInitRoutine = void (*)(BOOL loading, const CLSID* clsid);

// One class a filter module serves: its name, identifier, creation function
// and setup data. A module keeps a table of these.
struct CFactoryTemplate {
    const char16_t* m_Name;
    const CLSID* m_ClsID;
    LPFNNewCOMObject m_lpfnNew;
    LPFNInitRoutine m_lpfnInit;
    const AMOVIESETUP_FILTER* m_pAMovieSetup_Filter;

    bool IsClassID(REFCLSID clsid) const { return *m_ClsID == clsid; }
    CUnknown* CreateInstance(IUnknown* outer, HRESULT* phr) const { return m_lpfnNew(outer, phr); }
};

// The class factory handed out by DllGetClassObject for one template.
class CClassFactory final : public IClassFactory {
public:
    explicit CClassFactory(const CFactoryTemplate* factoryTemplate);

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override;
    HRESULT LockServer(int lock) override;

    static bool IsLocked();

private:
    ~CClassFactory() = default;
    const CFactoryTemplate* template_;
    std::atomic<ULONG> refs_ {0};
};

// The module entry points over a template table.
HRESULT DllGetClassObjectFromTemplates(
    const CFactoryTemplate* templates, int count, REFCLSID clsid, REFIID riid, void** ppv);
// S_OK when no kit object and no factory lock remain.
HRESULT DllCanUnloadNowFromKit();
