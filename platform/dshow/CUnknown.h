#pragma once

#include "platform/com/Unknown.h"

#include <atomic>

// The reference-counted half of every kit object. An object can live inside
// an outer object (aggregation): then its IUnknown calls go to the outer one,
// while the non-delegating calls below manage the inner object itself.
class CUnknown {
public:
    CUnknown(const char* objectName, IUnknown* outer);
    virtual ~CUnknown();
    CUnknown(const CUnknown&) = delete;
    CUnknown& operator=(const CUnknown&) = delete;

    virtual HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv);
    virtual ULONG NonDelegatingAddRef();
    virtual ULONG NonDelegatingRelease();

    // The outer object, or this object's own non-delegating IUnknown.
    IUnknown* GetOwner() const { return owner_; }
    IUnknown* NonDelegatingUnknown() { return &inner_; }

    // Kit objects alive in this module, for DllCanUnloadNow.
    static long ObjectCount();

protected:
    std::atomic<long> m_cRef {0};

private:
    class Inner : public IUnknown {
    public:
        explicit Inner(CUnknown* self)
            : self_(self)
        {
        }
        HRESULT QueryInterface(REFIID riid, void** ppv) override
        {
            return self_->NonDelegatingQueryInterface(riid, ppv);
        }
        ULONG AddRef() override { return self_->NonDelegatingAddRef(); }
        ULONG Release() override { return self_->NonDelegatingRelease(); }

    private:
        CUnknown* self_;
    };
    Inner inner_;
    IUnknown* owner_;
};

// Hands out an interface pointer with a reference added.
HRESULT GetInterface(IUnknown* unknown, void** ppv);

// IUnknown of a kit class: every call goes to the owner.
#define DECLARE_IUNKNOWN                                                                                               \
    HRESULT QueryInterface(REFIID riid, void** ppv) override                                                           \
    {                                                                                                                  \
        return GetOwner()->QueryInterface(riid, ppv);                                                                  \
    }                                                                                                                  \
    ULONG AddRef() override                                                                                            \
    {                                                                                                                  \
        return GetOwner()->AddRef();                                                                                   \
    }                                                                                                                  \
    ULONG Release() override                                                                                           \
    {                                                                                                                  \
        return GetOwner()->Release();                                                                                  \
    }
