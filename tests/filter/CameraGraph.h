/*
 * Builds and wires a DirectShow graph for tests and collects the pictures that come through it.
 * Constructing CameraGraph creates the filters and adds them; a test then checks ok(), calls
 * connect() and runs the graph through control. Samples reach SampleCatcher on the streaming
 * thread, while the test thread blocks in wait() and copies them out under the same mutex.
 */
#pragma once

// The virtual camera in a capture graph, as a client program builds it:
// camera → sample grabber → null renderer, the camera made by class id.

#include "platform/dshow/ComInit.h"
#include "platform/com/ComRuntime.h"
#include "platform/dshow/IAMStreamConfig.h"
#include "platform/dshow/IFilterGraph.h"
#include "platform/dshow/IMediaControl.h"
#include "platform/dshow/ISampleGrabber.h"
#include "filter/TrsData_buf.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

inline std::uint64_t fnv1a(const std::uint8_t* data, std::size_t n)
{
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < n; ++i)
        h = (h ^ data[i]) * 1099511628211ull;
    return h;
}

// The result code is dropped: a failure shows as a null pointer, so callers must test for it. The
// caller owns the reference returned.
template <typename T> T* createObject(REFCLSID clsid, REFIID iid)
{
    CoInitialize(nullptr);
    T* object = nullptr;
    CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, reinterpret_cast<void**>(&object));
    return object;
}

// Lives as a plain member of CameraGraph, so the reference counts are fixed numbers and Release
// never deletes it.
class SampleCatcher final : public ISampleGrabberCB {
public:
    // Sees every sample as it arrives, on the streaming thread (set before
    // the graph runs).
    std::function<void(const BYTE*, long)> inspect;

    HRESULT QueryInterface(REFIID, void**) override { return E_NOTIMPL; }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT SampleCB(double, IMediaSample*) override { return S_OK; }
    // Copies the bytes, because the buffer belongs to the graph once the call returns. The inspect
    // hook runs with the mutex held, so it must not call wait, sample or time, which would lock it
    // again.
    HRESULT BufferCB(double time, BYTE* buffer, long length) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (inspect)
            inspect(buffer, length);
        // Later samples are seen by inspect but not stored, which bounds memory; waiting for more
        // than four can therefore only time out.
        if (samples_.size() < 4) {
            samples_.emplace_back(buffer, buffer + length);
            times_.push_back(time);
        }
        changed_.notify_all();
        return S_OK;
    }
    // The first `n` samples, waiting up to five seconds.
    bool wait(std::size_t n)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return samples_.size() >= n; });
    }
    // Throws std::out_of_range if the sample has not arrived, so call wait(i + 1) first. The copy
    // stays valid while streaming goes on.
    std::vector<std::uint8_t> sample(std::size_t i)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return samples_.at(i);
    }
    double time(std::size_t i)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return times_.at(i);
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::vector<std::uint8_t>> samples_;
    std::vector<double> times_;
};

struct CameraGraph {
    IGraphBuilder* graph = createObject<IGraphBuilder>(CLSID_FilterGraph, IID_IGraphBuilder);
    IBaseFilter* camera = createObject<IBaseFilter>(CLSID_OvFilter, IID_IBaseFilter);
    IBaseFilter* grabberFilter = createObject<IBaseFilter>(CLSID_SampleGrabber, IID_IBaseFilter);
    IBaseFilter* renderer = createObject<IBaseFilter>(CLSID_NullRenderer, IID_IBaseFilter);
    ISampleGrabber* grabber = nullptr;
    IMediaControl* control = nullptr;
    IAMStreamConfig* config = nullptr;
    SampleCatcher catcher;

    CameraGraph()
    {
        // After a failed creation the three interfaces below stay null, which the destructor
        // allows for; connect() must not be called then.
        if (!ok())
            return;
        grabberFilter->QueryInterface(IID_ISampleGrabber, reinterpret_cast<void**>(&grabber));
        graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
        camera->QueryInterface(IID_IAMStreamConfig, reinterpret_cast<void**>(&config));
        graph->AddFilter(camera, u"Camera");
        graph->AddFilter(grabberFilter, u"Grabber");
        graph->AddFilter(renderer, u"Null");
        // The 1 selects BufferCB; 0 would select SampleCB, which ignores its sample here.
        grabber->SetCallback(&catcher, 1);
    }
    ~CameraGraph()
    {
        // Stopping comes before the releases and before the catcher is destroyed, so that no
        // callback reaches a dead object.
        if (control)
            control->Stop();
        for (IUnknown* u :
            std::initializer_list<IUnknown*> {config, control, grabber, renderer, grabberFilter, camera, graph})
            if (u)
                u->Release();
    }
    bool ok() const { return graph && camera && grabberFilter && renderer; }

    // FindPin adds a reference, so the caller has to release the pin; an unknown name gives null.
    IPin* pin(IBaseFilter* filter, const char16_t* name)
    {
        IPin* p = nullptr;
        filter->FindPin(name, &p);
        return p;
    }
    // Camera to grabber with exactly `type` (null: what the pins agree on), then on to the renderer.
    HRESULT connect(const AM_MEDIA_TYPE* type = nullptr)
    {
        IPin* out = pin(camera, u"Out");
        IPin* in = pin(grabberFilter, u"Input");
        // ConnectDirect uses the given type with nothing in between, whereas Connect may try other
        // types and insert filters.
        HRESULT hr = type ? graph->ConnectDirect(out, in, type) : graph->Connect(out, in);
        out->Release();
        in->Release();
        if (FAILED(hr))
            return hr;
        out = pin(grabberFilter, u"Output");
        in = pin(renderer, u"In");
        IPin* already = nullptr;
        // After disconnect() the grabber is still joined to the renderer, so a second connect()
        // finds this link in place and leaves it alone. ConnectedTo adds a reference that must be
        // given back.
        if (out->ConnectedTo(&already) == S_OK)
            already->Release();
        else
            hr = graph->Connect(out, in);
        out->Release();
        in->Release();
        return hr;
    }
    // Both ends need their own Disconnect call, as one does not undo the other. The result is that
    // of the grabber's pin.
    HRESULT disconnect()
    {
        IPin* out = pin(camera, u"Out");
        IPin* in = pin(grabberFilter, u"Input");
        graph->Disconnect(out);
        HRESULT hr = graph->Disconnect(in);
        out->Release();
        in->Release();
        return hr;
    }
};
