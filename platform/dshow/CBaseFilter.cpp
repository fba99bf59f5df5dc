/*
 * Keeps a filter's state and its place in a graph, and drives the pins a derived class supplies by
 * index. State changes run under the filter lock: leaving the stopped state activates the
 * connected pins, stopping deactivates them, and Run goes through Pause first when the filter is
 * stopped. JoinFilterGraph stores the graph and its event sink, on which NotifyEvent,
 * QueryFilterInfo and ReconnectPin depend.
 */
#include "platform/dshow/CBaseFilter.h"

#include "platform/dshow/CBasePin.h"
#include "platform/dshow/CInterfaceEnumerator.h"

#include <vector>

namespace {

using PinEnumerator = CInterfaceEnumerator<IEnumPins, IPin, IID_IEnumPins>;

// Cuts a longer name to leave room for the terminator; capacity must be at least 1, or the
// subtraction wraps around.
void copyName(char16_t* target, std::size_t capacity, const std::u16string& name)
{
    const std::size_t n = std::min(name.size(), capacity - 1);
    name.copy(target, n);
    target[n] = 0;
}

} // namespace

CBaseFilter::CBaseFilter(const char* objectName, IUnknown* outer, CCritSec* lock, REFCLSID clsid)
    : CUnknown(objectName, outer)
    , m_pLock(lock)
    , m_clsid(clsid)
{
}

CBaseFilter::~CBaseFilter() = default;

HRESULT CBaseFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IBaseFilter || riid == IID_IMediaFilter)
        return GetInterface(static_cast<IBaseFilter*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CBaseFilter::GetClassID(CLSID* clsid)
{
    if (!clsid)
        return E_POINTER;
    *clsid = m_clsid;
    return S_OK;
}

HRESULT CBaseFilter::Stop()
{
    CAutoLock lock(m_pLock);
    HRESULT result = S_OK;
    if (m_State != State_Stopped) {
        // Only connected pins were made active; an unconnected output pin has
        // no allocator to release.
        for (int i = 0; i < GetPinCount(); ++i) {
            if (!GetPin(i)->IsConnected())
                continue;
            const HRESULT hr = GetPin(i)->Inactive();
            // The loop goes on after a failure so that the remaining pins are deactivated too. The
            // first error is returned, but the filter counts as stopped either way.
            if (FAILED(hr) && SUCCEEDED(result))
                result = hr;
        }
    }
    m_State = State_Stopped;
    return result;
}

HRESULT CBaseFilter::Pause()
{
    CAutoLock lock(m_pLock);
    if (m_State == State_Stopped) {
        for (int i = 0; i < GetPinCount(); ++i) {
            // An unconnected output pin has no allocator, so its Active would fail and keep the
            // whole filter from pausing.
            if (!GetPin(i)->IsConnected())
                continue;
            const HRESULT hr = GetPin(i)->Active();
            if (FAILED(hr))
                return hr;
        }
    }
    // Coming from the running state no pin is called; only the state changes.
    m_State = State_Paused;
    return S_OK;
}

HRESULT CBaseFilter::Run(REFERENCE_TIME start)
{
    CAutoLock lock(m_pLock);
    if (m_State == State_Stopped) {
        // Pause takes the same lock again, so the lock must allow repeated entry by one thread.
        const HRESULT hr = Pause();
        if (FAILED(hr))
            return hr;
    }
    // A Run on a filter already running stores the new start time but does not pass it to the
    // pins.
    m_tStart = start;
    if (m_State != State_Running) {
        for (int i = 0; i < GetPinCount(); ++i) {
            // Unlike Active and Inactive, this reaches unconnected pins as well, so an override of
            // CBasePin::Run must cope with having no connection.
            const HRESULT hr = GetPin(i)->Run(start);
            if (FAILED(hr))
                return hr;
        }
    }
    m_State = State_Running;
    return S_OK;
}

// The timeout is ignored: state changes finish inside Stop, Pause and Run, so there is nothing to
// wait for.
HRESULT CBaseFilter::GetState(DWORD, FILTER_STATE* state)
{
    if (!state)
        return E_POINTER;
    *state = m_State;
    return S_OK;
}

bool CBaseFilter::IsActive()
{
    CAutoLock lock(m_pLock);
    return m_State != State_Stopped;
}

bool CBaseFilter::IsStopped()
{
    return m_State == State_Stopped;
}

HRESULT CBaseFilter::EnumPins(IEnumPins** pins)
{
    if (!pins)
        return E_POINTER;
    // A snapshot of the pins taken under the lock, with null entries left out.
    std::vector<IPin*> list;
    {
        CAutoLock lock(m_pLock);
        for (int i = 0; i < GetPinCount(); ++i)
            if (CBasePin* pin = GetPin(i))
                list.push_back(pin);
    }
    *pins = new PinEnumerator(std::move(list));
    (*pins)->AddRef();
    return S_OK;
}

HRESULT CBaseFilter::FindPin(const char16_t* id, IPin** pin)
{
    if (!id || !pin)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    for (int i = 0; i < GetPinCount(); ++i) {
        CBasePin* candidate = GetPin(i);
        // The id is compared with the pin's name; if two pins share a name, the one with the lower
        // index is found.
        if (candidate && candidate->Name() == id) {
            *pin = candidate;
            candidate->AddRef();
            return S_OK;
        }
    }
    *pin = nullptr;
    return VFW_E_NOT_FOUND;
}

HRESULT CBaseFilter::QueryFilterInfo(FILTER_INFO* info)
{
    if (!info)
        return E_POINTER;
    copyName(info->achName, std::size(info->achName), m_name);
    info->pGraph = m_pGraph;
    // The caller receives a counted reference and has to release it, although the filter itself
    // holds none.
    if (m_pGraph)
        m_pGraph->AddRef();
    return S_OK;
}

// A null graph takes the filter out of its graph: graph and sink are both cleared, and NotifyEvent
// then answers E_NOTIMPL.
HRESULT CBaseFilter::JoinFilterGraph(IFilterGraph* graph, const char16_t* name)
{
    CAutoLock lock(m_pLock);
    m_pGraph = graph;
    m_pSink = nullptr;
    if (graph) {
        // Held uncounted like the graph itself: the graph outlives its members.
        if (SUCCEEDED(graph->QueryInterface(IID_IMediaEventSink, reinterpret_cast<void**>(&m_pSink))))
            m_pSink->Release();
        else
            m_pSink = nullptr;
    }
    m_name = name ? std::u16string(name) : std::u16string();
    return S_OK;
}

HRESULT CBaseFilter::NotifyEvent(long code, LONG_PTR param1, LONG_PTR param2)
{
    IMediaEventSink* sink = m_pSink;
    if (!sink)
        return E_NOTIMPL;
    // A completion event without a sender gets this filter as its sender, so the sink can tell
    // which filter has finished.
    if (code == EC_COMPLETE && param2 == 0)
        param2 = reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(this));
    return sink->Notify(code, param1, param2);
}

HRESULT CBaseFilter::ReconnectPin(IPin* pin)
{
    if (!m_pGraph)
        return E_NOINTERFACE;
    return m_pGraph->Reconnect(pin);
}
