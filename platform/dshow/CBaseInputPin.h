#pragma once

#include "platform/dshow/CBasePin.h"
#include "platform/dshow/IMemInputPin.h"

// An input pin that takes samples in Receive on the upstream streaming
// thread; it uses whatever allocator the output pin brings.
class CBaseInputPin : public CBasePin, public IMemInputPin {
public:
    CBaseInputPin(const char* objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* phr, const char16_t* pinName);
    ~CBaseInputPin() override;

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    HRESULT GetAllocator(IMemAllocator** allocator) override;
    HRESULT NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override;
    HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES* props) override;
    // VFW_E_WRONG_STATE while the filter is stopped; derived pins process the sample.
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT ReceiveCanBlock() override;
    HRESULT BreakConnect() override;

protected:
    IMemAllocator* m_pAllocator = nullptr;
};
