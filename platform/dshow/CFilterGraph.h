/*
 * Declares one object with separate locks for its two halves: one guards the filter list and the
 * run state, the other the event queue. A filter can therefore report an event from any thread
 * while a state change holds the first lock. Constructor and destructor are private, so objects
 * come from the static create function and end with their last reference.
 */
#pragma once

#include "platform/dshow/CUnknown.h"
#include "platform/dshow/IFilterGraph.h"
#include "platform/dshow/IMediaControl.h"
#include "platform/dshow/IMediaEvent.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

// The filter graph manager: holds filters under names, connects pins by
// trying their media types, runs, pauses and stops the filters together
// (downstream filters first, so a sink is ready before samples reach it) and
// queues the events filters report.
class CFilterGraph final : public CUnknown,
                           public IGraphBuilder,
                           public IMediaControl,
                           public IMediaEventSink,
                           public IMediaEvent {
public:
    static HRESULT create(IUnknown* outer, REFIID iid, void** ppv);

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    HRESULT AddFilter(IBaseFilter* filter, const char16_t* name) override;
    HRESULT RemoveFilter(IBaseFilter* filter) override;
    HRESULT FindFilterByName(const char16_t* name, IBaseFilter** filter) override;
    HRESULT ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* type) override;
    HRESULT Reconnect(IPin* pin) override;
    HRESULT Disconnect(IPin* pin) override;
    HRESULT Connect(IPin* output, IPin* input) override;

    HRESULT Run() override;
    HRESULT Pause() override;
    HRESULT Stop() override;
    HRESULT GetState(long timeoutMs, OAFilterState* state) override;

    HRESULT Notify(long code, LONG_PTR param1, LONG_PTR param2) override;

    HRESULT GetEvent(long* code, LONG_PTR* param1, LONG_PTR* param2, long timeoutMs) override;
    HRESULT WaitForCompletion(long timeoutMs, long* code) override;
    HRESULT FreeEventParams(long code, LONG_PTR param1, LONG_PTR param2) override;

private:
    CFilterGraph();
    ~CFilterGraph() override;

    // The pointer carries the graph's own reference from AddFilter until removal or destruction,
    // and the name is unique within the list.
    struct Entry {
        IBaseFilter* filter;
        std::u16string name;
    };
    struct Event {
        long code;
        LONG_PTR param1;
        LONG_PTR param2;
    };
    // The returned pointers carry no references, so they are good only while mutex_ is held.
    std::vector<IBaseFilter*> downstreamFirst();
    void disconnectAll(IBaseFilter* filter);
    // The caller of this and of stopLocked holds mutex_.
    HRESULT pauseLocked();
    HRESULT stopLocked();

    // Recursive, so a filter that calls back into the graph on the same thread during a state
    // change does not deadlock.
    std::recursive_mutex mutex_;
    std::vector<Entry> filters_;
    FILTER_STATE state_ = State_Stopped;

    std::mutex eventMutex_;
    std::condition_variable eventArrived_;
    std::deque<Event> events_;
};
