/*
 * Builds capture graphs by finding suitable pins on filters and having the filter graph connect
 * them. SetFiltergraph has to come first, because SetOutputFileName and RenderStream work on the
 * stored graph and fail without it. Pin searches go through filterPins, which hands out one
 * reference per pin; each search keeps the reference of the pin it returns and releases the
 * others. The builder counts its own references and holds one on the graph until it is destroyed.
 */
#include "platform/v4l2/CaptureGraphBuilder.h"

#include "platform/v4l2/AsfWriter.h"
#include "platform/dshow/CUnknown.h"
#include "platform/dshow/IKsPropertySet.h"

namespace ov::v4l2 {

namespace {

PIN_DIRECTION directionOf(IPin* pin)
{
    // The preset means a pin whose query fails without writing a direction is treated as an input.
    PIN_DIRECTION d = PINDIR_INPUT;
    pin->QueryDirection(&d);
    return d;
}

bool isConnected(IPin* pin)
{
    // ConnectedTo hands out a reference to the peer, which has to be given back even though only
    // its existence matters.
    IPin* peer = nullptr;
    if (SUCCEEDED(pin->ConnectedTo(&peer)) && peer) {
        peer->Release();
        return true;
    }
    return false;
}

// A pin without a property set, or one that does not report a category, matches no category.
bool hasCategory(IPin* pin, const GUID& category)
{
    void* p = nullptr;
    if (FAILED(pin->QueryInterface(IID_IKsPropertySet, &p)))
        return false;
    auto* props = static_cast<IKsPropertySet*>(p);
    GUID actual {};
    DWORD returned = 0;
    const HRESULT hr
        = props->Get(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, nullptr, 0, &actual, sizeof(actual), &returned);
    props->Release();
    return SUCCEEDED(hr) && actual == category;
}

// A connected pin is judged by the type it actually carries. Otherwise its offered types are
// walked until one matches, so a pin offering both video and audio passes for either.
bool carriesMajorType(IPin* pin, const GUID& major)
{
    AM_MEDIA_TYPE connected {};
    if (SUCCEEDED(pin->ConnectionMediaType(&connected))) {
        const bool match = connected.majortype == major;
        FreeMediaType(connected);
        return match;
    }
    IEnumMediaTypes* types = nullptr;
    if (FAILED(pin->EnumMediaTypes(&types)) || !types)
        return false;
    bool match = false;
    AM_MEDIA_TYPE* type = nullptr;
    while (!match && types->Next(1, &type, nullptr) == S_OK) {
        match = type->majortype == major;
        DeleteMediaType(type);
    }
    types->Release();
    return match;
}

// A null category or type matches anything. The caller must release the returned pin; null means
// that none fitted.
IPin* matchingOutput(IBaseFilter* filter, const GUID* category, const GUID* type, bool unconnectedOnly)
{
    IPin* found = nullptr;
    for (IPin* pin : filterPins(filter)) {
        if (!found && directionOf(pin) == PINDIR_OUTPUT && (!category || hasCategory(pin, *category))
            && (!type || carriesMajorType(pin, *type)) && (!unconnectedOnly || !isConnected(pin))) {
            found = pin;
            // Skips the release below, so the chosen pin keeps its reference. The loop runs on to
            // the end because the remaining pins still have to be released.
            continue;
        }
        pin->Release();
    }
    return found;
}

IPin* freeInput(IBaseFilter* filter)
{
    IPin* found = nullptr;
    for (IPin* pin : filterPins(filter)) {
        if (!found && directionOf(pin) == PINDIR_INPUT && !isConnected(pin)) {
            found = pin;
            continue;
        }
        pin->Release();
    }
    return found;
}

} // namespace

// The caller owns one reference to every pin in the list. A null filter or a failed enumeration
// gives an empty list.
std::vector<IPin*> filterPins(IBaseFilter* filter)
{
    std::vector<IPin*> pins;
    IEnumPins* e = nullptr;
    if (!filter || FAILED(filter->EnumPins(&e)) || !e)
        return pins;
    IPin* pin = nullptr;
    while (e->Next(1, &pin, nullptr) == S_OK)
        pins.push_back(pin);
    e->Release();
    return pins;
}

IPin* filterPin(IBaseFilter* filter, PIN_DIRECTION direction, int n)
{
    IPin* found = nullptr;
    for (IPin* pin : filterPins(filter)) {
        // The order of the tests matters: n drops only for pins of the wanted direction. With pins
        // in, out, out and n = 1 for outputs, the input is passed over, the first output lowers n
        // to 0 and the second is taken.
        if (!found && directionOf(pin) == direction && n-- == 0) {
            found = pin;
            continue;
        }
        pin->Release();
    }
    return found;
}

HRESULT CaptureGraphBuilder::create(IUnknown* outer, REFIID iid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    auto* builder = new CaptureGraphBuilder();
    // Holds the object during the query. If the interface is refused, the Release below brings the
    // count to 0 and deletes the builder; if granted, the caller's reference remains.
    builder->AddRef();
    const HRESULT hr = builder->QueryInterface(iid, ppv);
    builder->Release();
    return hr;
}

CaptureGraphBuilder::~CaptureGraphBuilder()
{
    if (graph_)
        graph_->Release();
}

HRESULT CaptureGraphBuilder::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_ICaptureGraphBuilder2)
        return GetInterface(this, ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG CaptureGraphBuilder::AddRef()
{
    return ++refs_;
}

ULONG CaptureGraphBuilder::Release()
{
    const ULONG left = --refs_;
    if (left == 0)
        delete this;
    return left;
}

HRESULT CaptureGraphBuilder::SetFiltergraph(IGraphBuilder* graph)
{
    if (!graph)
        return E_POINTER;
    // The graph can be set only once in a builder's life; a second call fails, even with the same
    // graph.
    if (graph_)
        return E_UNEXPECTED;
    graph->AddRef();
    graph_ = graph;
    return S_OK;
}

HRESULT CaptureGraphBuilder::GetFiltergraph(IGraphBuilder** graph)
{
    if (!graph)
        return E_POINTER;
    *graph = graph_;
    if (!graph_)
        return E_UNEXPECTED;
    graph_->AddRef();
    return S_OK;
}

HRESULT CaptureGraphBuilder::SetOutputFileName(
    const GUID* type, const char16_t* file, IBaseFilter** writer, IUnknown** sink)
{
    if (!type || !file || !writer)
        return E_POINTER;
    *writer = nullptr;
    if (sink)
        *sink = nullptr;
    if (!graph_)
        return E_UNEXPECTED;
    if (*type != MEDIASUBTYPE_Asf)
        return E_INVALIDARG;
    IBaseFilter* made = AsfWriter::make(file);
    if (!made)
        return E_OUTOFMEMORY;
    const HRESULT hr = graph_->AddFilter(made, u"File Writer");
    if (FAILED(hr)) {
        // Gives up the reference from make, since no caller will receive the filter.
        made->Release();
        return hr;
    }
    *writer = made;
    if (sink) {
        // Writer and sink are the same object, and the caller releases each of them separately.
        made->AddRef();
        *sink = made;
    }
    return S_OK;
}

HRESULT CaptureGraphBuilder::FindInterface(
    const GUID* category, const GUID* type, IBaseFilter* filter, REFIID iid, void** object)
{
    if (!filter || !object)
        return E_POINTER;
    *object = nullptr;
    for (IPin* pin : filterPins(filter)) {
        HRESULT hr = E_NOINTERFACE;
        // The first output pin that fits and also supports the interface wins. A fitting pin that
        // lacks it does not end the search.
        if (!*object && directionOf(pin) == PINDIR_OUTPUT && (!category || hasCategory(pin, *category))
            && (!type || carriesMajorType(pin, *type)))
            hr = pin->QueryInterface(iid, object);
        pin->Release();
        (void)hr;
    }
    if (*object)
        return S_OK;
    if (category)
        return E_NOINTERFACE; // a pin was asked for and none matched
    // Reached only without a category: the filter itself is asked when no pin supplied the
    // interface, even if a type was given.
    return filter->QueryInterface(iid, object);
}

HRESULT CaptureGraphBuilder::RenderStream(
    const GUID* category, const GUID* type, IUnknown* source, IBaseFilter* intermediate, IBaseFilter* sink)
{
    if (!graph_)
        return E_UNEXPECTED;
    if (!source || !sink)
        return E_POINTER;
    IPin* out = nullptr;
    void* p = nullptr;
    // A source that is itself a pin is used as it stands, without checking category or type; those
    // only guide the choice among a filter's unconnected outputs.
    if (SUCCEEDED(source->QueryInterface(IID_IPin, &p))) {
        out = static_cast<IPin*>(p);
    } else if (SUCCEEDED(source->QueryInterface(IID_IBaseFilter, &p))) {
        auto* filter = static_cast<IBaseFilter*>(p);
        out = matchingOutput(filter, category, type, true);
        filter->Release();
    }
    if (!out)
        return E_FAIL;
    HRESULT hr = E_FAIL;
    if (intermediate) {
        IPin* midIn = freeInput(intermediate);
        IPin* midOut = matchingOutput(intermediate, nullptr, nullptr, true);
        IPin* in = freeInput(sink);
        // All three pins must exist before the first connection is tried, so a missing one leaves
        // the graph untouched and the result E_FAIL.
        if (midIn && midOut && in) {
            hr = graph_->Connect(out, midIn);
            if (SUCCEEDED(hr))
                hr = graph_->Connect(midOut, in);
        }
        // Any of the searches may have come back empty, so each pin is tested before its reference
        // is released.
        for (IPin* pin : {midIn, midOut, in})
            if (pin)
                pin->Release();
    } else if (IPin* in = freeInput(sink)) {
        hr = graph_->Connect(out, in);
        in->Release();
    }
    out->Release();
    return hr;
}

} // namespace ov::v4l2
