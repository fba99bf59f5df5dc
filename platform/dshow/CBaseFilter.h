#pragma once

#include "platform/dshow/CCritSec.h"
#include "platform/dshow/CUnknown.h"
#include "platform/dshow/IBaseFilter.h"
#include "platform/dshow/IFilterGraph.h"
#include "platform/dshow/IMediaEvent.h"

#include <atomic>
#include <string>

class CBasePin;

// A filter's common half: its state, its place in a graph and its pins
// (which derived classes supply by index).
class CBaseFilter : public CUnknown, public IBaseFilter {
public:
    CBaseFilter(const char* objectName, IUnknown* outer, CCritSec* lock, REFCLSID clsid);
    ~CBaseFilter() override;

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Run(REFERENCE_TIME start) override;
    HRESULT GetState(DWORD timeoutMs, FILTER_STATE* state) override;
    HRESULT EnumPins(IEnumPins** pins) override;
    HRESULT FindPin(const char16_t* id, IPin** pin) override;
    HRESULT QueryFilterInfo(FILTER_INFO* info) override;
    HRESULT JoinFilterGraph(IFilterGraph* graph, const char16_t* name) override;

    virtual int GetPinCount() = 0;
    virtual CBasePin* GetPin(int n) = 0;

    bool IsActive();
    bool IsStopped();
    // Passes an event to the graph's event sink; E_NOTIMPL outside a graph.
    HRESULT NotifyEvent(long code, LONG_PTR param1, LONG_PTR param2);
    // The graph this filter is in (no reference added), or null.
    IFilterGraph* GetFilterGraph() const { return m_pGraph; }
    // Asks the graph to connect the pin again with the current types.
    HRESULT ReconnectPin(IPin* pin);
    const std::u16string& Name() const { return m_name; }

protected:
    CCritSec* m_pLock;
    // Written under the filter lock; read without it on streaming threads
    // (IsStopped), which must not wait for a lock that Stop holds while it
    // waits for them.
    std::atomic<FILTER_STATE> m_State {State_Stopped};
    REFERENCE_TIME m_tStart = 0;
    CLSID m_clsid;
    // Not counted: the graph holds its filters, not the other way round.
    IFilterGraph* m_pGraph = nullptr;
    IMediaEventSink* m_pSink = nullptr;
    std::u16string m_name;
};
