/*
 * Keeps a set of named filters, each held by one reference, and drives their pins and states as
 * one unit. State changes walk the filters in an order computed afresh from the current
 * connections: pausing and running go from sinks to sources, stopping goes the other way, and a
 * failed start stops the whole graph. Connections are made only while the graph is stopped. Events
 * go into a queue with its own mutex, from which GetEvent and WaitForCompletion take them,
 * blocking until one fits or the timeout ends.
 */
#include "platform/dshow/CFilterGraph.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>

namespace {

// Every pin of a filter, each with a reference the caller releases.
std::vector<IPin*> pinsOf(IBaseFilter* filter)
{
    std::vector<IPin*> pins;
    IEnumPins* list = nullptr;
    if (FAILED(filter->EnumPins(&list)) || !list)
        return pins;
    IPin* pin = nullptr;
    while (list->Next(1, &pin, nullptr) == S_OK)
        pins.push_back(pin);
    list->Release();
    return pins;
}

PIN_DIRECTION directionOf(IPin* pin)
{
    // Preset, so a pin that writes no direction counts as an input.
    PIN_DIRECTION direction = PINDIR_INPUT;
    pin->QueryDirection(&direction);
    return direction;
}

void releaseAll(std::vector<IPin*>& pins)
{
    for (IPin* pin : pins)
        pin->Release();
    pins.clear();
}

// The events that WaitForCompletion accepts as an end, be it normal, by error or by the user.
bool isCompletion(long code)
{
    return code == EC_COMPLETE || code == EC_ERRORABORT || code == EC_USERABORT;
}

} // namespace

HRESULT CFilterGraph::create(IUnknown* outer, REFIID iid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    auto* graph = new CFilterGraph();
    graph->NonDelegatingAddRef();
    const HRESULT hr = graph->NonDelegatingQueryInterface(iid, ppv);
    graph->NonDelegatingRelease();
    return hr;
}

CFilterGraph::CFilterGraph()
    : CUnknown("filter graph", nullptr)
{
}

CFilterGraph::~CFilterGraph()
{
    std::lock_guard lock(mutex_);
    // Connections are broken in a pass of their own, while the graph still holds every filter.
    // Releasing filters in that same pass could destroy one whose pins a later filter is still
    // connected to.
    stopLocked();
    for (Entry& entry : filters_)
        disconnectAll(entry.filter);
    for (Entry& entry : filters_) {
        entry.filter->JoinFilterGraph(nullptr, nullptr);
        entry.filter->Release();
    }
    filters_.clear();
}

HRESULT CFilterGraph::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IGraphBuilder || riid == IID_IFilterGraph)
        return GetInterface(static_cast<IGraphBuilder*>(this), ppv);
    if (riid == IID_IMediaControl)
        return GetInterface(static_cast<IMediaControl*>(this), ppv);
    if (riid == IID_IMediaEventSink)
        return GetInterface(static_cast<IMediaEventSink*>(this), ppv);
    if (riid == IID_IMediaEvent)
        return GetInterface(static_cast<IMediaEvent*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CFilterGraph::AddFilter(IBaseFilter* filter, const char16_t* name)
{
    if (!filter)
        return E_POINTER;
    std::lock_guard lock(mutex_);
    for (const Entry& entry : filters_)
        if (entry.filter == filter)
            return E_INVALIDARG;
    // A null or empty name becomes "Filter". A name already in use is not refused but made unique
    // below.
    std::u16string unique = name && *name ? name : u"Filter";
    auto taken = [this](const std::u16string& candidate) {
        return std::any_of(filters_.begin(), filters_.end(), [&](const Entry& e) { return e.name == candidate; });
    };
    // The number is added to the requested name, not to the previous attempt: with "Video" and
    // "Video 0001" taken, n = 1 gives a taken name and n = 2 gives "Video 0002".
    for (int n = 1; taken(unique); ++n) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, " %04d", n);
        unique
            = (name && *name ? std::u16string(name) : u"Filter") + std::u16string(suffix, suffix + std::strlen(suffix));
    }
    filter->AddRef();
    const HRESULT hr = filter->JoinFilterGraph(this, unique.c_str());
    // A filter that refuses to join is never listed, so the reference just taken is given back
    // here.
    if (FAILED(hr)) {
        filter->Release();
        return hr;
    }
    filters_.push_back({filter, unique});
    return S_OK;
}

HRESULT CFilterGraph::RemoveFilter(IBaseFilter* filter)
{
    std::lock_guard lock(mutex_);
    const auto it = std::find_if(filters_.begin(), filters_.end(), [&](const Entry& e) { return e.filter == filter; });
    if (it == filters_.end())
        return VFW_E_NOT_FOUND;
    // The filter is stopped before its pins are disconnected, and the graph's reference goes last
    // because it may be the one keeping the filter alive through these calls.
    filter->Stop();
    disconnectAll(filter);
    filter->JoinFilterGraph(nullptr, nullptr);
    filters_.erase(it);
    filter->Release();
    return S_OK;
}

HRESULT CFilterGraph::FindFilterByName(const char16_t* name, IBaseFilter** filter)
{
    if (!name || !filter)
        return E_POINTER;
    std::lock_guard lock(mutex_);
    for (const Entry& entry : filters_) {
        if (entry.name == name) {
            *filter = entry.filter;
            entry.filter->AddRef();
            return S_OK;
        }
    }
    *filter = nullptr;
    return VFW_E_NOT_FOUND;
}

void CFilterGraph::disconnectAll(IBaseFilter* filter)
{
    std::vector<IPin*> pins = pinsOf(filter);
    for (IPin* pin : pins) {
        IPin* peer = nullptr;
        if (SUCCEEDED(pin->ConnectedTo(&peer)) && peer) {
            // Each end keeps its own record of the connection, so the peer must be told as well as
            // the pin.
            peer->Disconnect();
            peer->Release();
        }
        pin->Disconnect();
    }
    releaseAll(pins);
}

HRESULT CFilterGraph::ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* type)
{
    if (!output || !input)
        return E_POINTER;
    if (directionOf(output) != PINDIR_OUTPUT || directionOf(input) != PINDIR_INPUT)
        return VFW_E_INVALID_DIRECTION;
    // Held through Connect, so the graph cannot change state while the pins negotiate.
    std::lock_guard lock(mutex_);
    if (state_ != State_Stopped)
        return VFW_E_NOT_STOPPED;
    return output->Connect(input, type);
}

HRESULT CFilterGraph::Connect(IPin* output, IPin* input)
{
    // A null type leaves the media type open for the pins to agree on.
    return ConnectDirect(output, input, nullptr);
}

HRESULT CFilterGraph::Disconnect(IPin* pin)
{
    if (!pin)
        return E_POINTER;
    // Breaks this end only; the peer needs a call of its own.
    return pin->Disconnect();
}

HRESULT CFilterGraph::Reconnect(IPin* pin)
{
    if (!pin)
        return E_POINTER;
    std::lock_guard lock(mutex_);
    if (state_ != State_Stopped)
        return VFW_E_NOT_STOPPED;
    IPin* peer = nullptr;
    if (FAILED(pin->ConnectedTo(&peer)) || !peer)
        return VFW_E_NOT_CONNECTED;
    // Either end may be passed in, but Connect has to be called on the output, so the pair is
    // sorted by direction first.
    IPin* output = directionOf(pin) == PINDIR_OUTPUT ? pin : peer;
    IPin* input = output == pin ? peer : pin;
    output->Disconnect();
    input->Disconnect();
    // The type is negotiated anew instead of reusing the earlier one. On failure the old
    // connection is not restored.
    const HRESULT hr = output->Connect(input, nullptr);
    peer->Release();
    return hr;
}

std::vector<IBaseFilter*> CFilterGraph::downstreamFirst()
{
    // Depth of a filter: 0 for a sink, else one more than its deepest
    // downstream neighbour. Sinks start first and sources stop first.
    std::map<IBaseFilter*, int> depth;
    // Results are kept in depth, so a filter reached by several paths is measured once. In a chain
    // of source, transform and renderer, the renderer gets 0, the transform 1 and the source 2.
    std::function<int(IBaseFilter*, int)> measure = [&](IBaseFilter* filter, int guard) -> int {
        if (const auto known = depth.find(filter); known != depth.end())
            return known->second;
        // With no connected output this stays -1, and the + 1 below makes the filter a sink of
        // depth 0.
        int deepest = -1;
        std::vector<IPin*> pins = pinsOf(filter);
        for (IPin* pin : pins) {
            IPin* peer = nullptr;
            if (directionOf(pin) != PINDIR_OUTPUT || FAILED(pin->ConnectedTo(&peer)) || !peer)
                continue;
            PIN_INFO info {};
            if (SUCCEEDED(peer->QueryPinInfo(&info)) && info.pFilter) {
                // Ends the descent if the connections form a loop: a depth is stored only after
                // all the filter's pins are visited, so the lookup above cannot catch a filter
                // still being measured.
                if (guard < 64)
                    deepest = std::max(deepest, measure(info.pFilter, guard + 1));
                info.pFilter->Release();
            }
            peer->Release();
        }
        releaseAll(pins);
        depth[filter] = deepest + 1;
        return deepest + 1;
    };
    std::vector<IBaseFilter*> order;
    for (const Entry& entry : filters_) {
        measure(entry.filter, 0);
        order.push_back(entry.filter);
    }
    // Stable, so filters of equal depth keep the order in which they were added.
    std::stable_sort(order.begin(), order.end(), [&](IBaseFilter* a, IBaseFilter* b) { return depth[a] < depth[b]; });
    return order;
}

HRESULT CFilterGraph::pauseLocked()
{
    for (IBaseFilter* filter : downstreamFirst()) {
        const HRESULT hr = filter->Pause();
        if (FAILED(hr)) {
            // Filters already paused must not be left so when a later one fails; the stop covers
            // the whole graph, including filters not yet reached.
            stopLocked();
            return hr;
        }
    }
    state_ = State_Paused;
    return S_OK;
}

// Goes on after a failure so that every filter gets its Stop, and returns the first error. The
// state becomes stopped either way.
HRESULT CFilterGraph::stopLocked()
{
    HRESULT result = S_OK;
    std::vector<IBaseFilter*> order = downstreamFirst();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const HRESULT hr = (*it)->Stop();
        if (FAILED(hr) && SUCCEEDED(result))
            result = hr;
    }
    state_ = State_Stopped;
    return result;
}

HRESULT CFilterGraph::Run()
{
    std::lock_guard lock(mutex_);
    if (state_ == State_Running)
        return S_OK;
    // Filters pass through the paused state before they run, so a start from stopped has two
    // passes over the graph.
    if (state_ == State_Stopped) {
        const HRESULT hr = pauseLocked();
        if (FAILED(hr))
            return hr;
    }
    for (IBaseFilter* filter : downstreamFirst()) {
        const HRESULT hr = filter->Run(0);
        if (FAILED(hr)) {
            stopLocked();
            return hr;
        }
    }
    state_ = State_Running;
    return S_OK;
}

HRESULT CFilterGraph::Pause()
{
    std::lock_guard lock(mutex_);
    if (state_ == State_Paused)
        return S_OK;
    return pauseLocked();
}

HRESULT CFilterGraph::Stop()
{
    std::lock_guard lock(mutex_);
    return stopLocked();
}

HRESULT CFilterGraph::GetState(long, OAFilterState* state)
{
    if (!state)
        return E_POINTER;
    // The timeout is not used; the lock makes this call wait for a state change in progress on
    // another thread.
    std::lock_guard lock(mutex_);
    *state = state_;
    return S_OK;
}

HRESULT CFilterGraph::Notify(long code, LONG_PTR param1, LONG_PTR param2)
{
    {
        std::lock_guard lock(eventMutex_);
        events_.push_back({code, param1, param2});
    }
    // All waiters are woken because they wait for different things: GetEvent takes any event,
    // WaitForCompletion only a completion, and a single wake-up could go to one that cannot use
    // it.
    eventArrived_.notify_all();
    return S_OK;
}

HRESULT CFilterGraph::GetEvent(long* code, LONG_PTR* param1, LONG_PTR* param2, long timeoutMs)
{
    if (!code || !param1 || !param2)
        return E_POINTER;
    std::unique_lock lock(eventMutex_);
    const auto ready = [this] { return !events_.empty(); };
    // A negative timeout waits without limit, while 0 only looks at what is already queued.
    if (timeoutMs < 0)
        eventArrived_.wait(lock, ready);
    else if (!eventArrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready))
        return E_ABORT;
    const Event event = events_.front();
    events_.pop_front();
    *code = event.code;
    *param1 = event.param1;
    *param2 = event.param2;
    return S_OK;
}

HRESULT CFilterGraph::WaitForCompletion(long timeoutMs, long* code)
{
    if (!code)
        return E_POINTER;
    std::unique_lock lock(eventMutex_);
    // The predicate leaves its match here. The iterator stays valid until the erase because the
    // mutex is held from the predicate's last call onwards.
    auto completion = events_.end();
    const auto ready = [&] {
        completion = std::find_if(events_.begin(), events_.end(), [](const Event& e) { return isCompletion(e.code); });
        return completion != events_.end();
    };
    if (timeoutMs < 0)
        eventArrived_.wait(lock, ready);
    else if (!eventArrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
        *code = 0;
        return E_ABORT;
    }
    *code = completion->code;
    // Only the completion event is taken out; events queued before it stay for GetEvent.
    events_.erase(completion);
    return S_OK;
}

HRESULT CFilterGraph::FreeEventParams(long, LONG_PTR, LONG_PTR)
{
    // Notify stores the parameters as plain values and allocates nothing for them.
    return S_OK;
}
