/*
 * Passes samples from an input pin to an output pin and lets the application look at them on the
 * way. The input pin forwards samples and end of stream to the filter, whose receive copies, calls
 * back and delivers, in that order. The output pin offers the input's current type and allocator,
 * so the input has to be connected first. m_lock guards the wanted type and the connection
 * queries, while receiveMutex_ guards the callback, the one-shot state and the buffered copy.
 */
#include "platform/dshow/CSampleGrabber.h"

#include <cstring>

class CSampleGrabber::InputPin final : public CBaseInputPin {
public:
    InputPin(CSampleGrabber* grabber, HRESULT* phr)
        : CBaseInputPin("sample grabber input", grabber, &grabber->m_lock, phr, u"Input")
        , grabber_(grabber)
    {
    }
    HRESULT CheckMediaType(const CMediaType* type) override { return grabber_->checkInputType(type); }
    HRESULT Receive(IMediaSample* sample) override
    {
        // The base class checks the sample first. Results other than S_OK, including the success
        // code S_FALSE, keep it from the grabber.
        const HRESULT hr = CBaseInputPin::Receive(sample);
        if (hr != S_OK)
            return hr;
        return grabber_->receive(sample);
    }
    HRESULT EndOfStream() override { return grabber_->endOfStream(); }
    // Gives the output pin the upstream allocator, which DecideAllocator passes on.
    IMemAllocator* allocator() const { return m_pAllocator; }

private:
    CSampleGrabber* grabber_;
};

// Hands the upstream samples on unchanged, so it brings no allocator.
class CSampleGrabber::OutputPin final : public CBaseOutputPin {
public:
    OutputPin(CSampleGrabber* grabber, HRESULT* phr)
        : CBaseOutputPin("sample grabber output", grabber, &grabber->m_lock, phr, u"Output")
        , grabber_(grabber)
    {
    }
    HRESULT CheckMediaType(const CMediaType* type) override
    {
        // Samples go through unconverted, so the output type has to equal the input's, format
        // bytes included.
        return grabber_->input_->IsConnected() && *type == grabber_->input_->CurrentMediaType() ? S_OK : S_FALSE;
    }
    HRESULT GetMediaType(int position, CMediaType* type) override
    {
        if (position < 0)
            return E_INVALIDARG;
        if (position > 0 || !grabber_->input_->IsConnected())
            return VFW_S_NO_MORE_ITEMS;
        *type = grabber_->input_->CurrentMediaType();
        return S_OK;
    }
    HRESULT DecideBufferSize(IMemAllocator*, ALLOCATOR_PROPERTIES*) override { return S_OK; }
    HRESULT DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator) override
    {
        *allocator = nullptr;
        // The downstream pin learns which allocator its samples come from, and TRUE marks them as
        // read-only. The output pin itself keeps none, which is why `*allocator` stays null.
        if (IMemAllocator* upstream = grabber_->input_->allocator())
            pin->NotifyAllocator(upstream, TRUE);
        return S_OK;
    }
    // With no allocator of its own, this pin has nothing to commit on start or decommit on stop.
    HRESULT Active() override { return S_OK; }
    HRESULT Inactive() override { return S_OK; }

private:
    CSampleGrabber* grabber_;
};

HRESULT CSampleGrabber::create(IUnknown* outer, REFIID iid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    HRESULT hr = S_OK;
    auto* grabber = new CSampleGrabber(nullptr, &hr);
    // Holds the object through the query; the release below destroys it if no interface was handed
    // out.
    grabber->NonDelegatingAddRef();
    if (SUCCEEDED(hr))
        hr = grabber->NonDelegatingQueryInterface(iid, ppv);
    grabber->NonDelegatingRelease();
    return hr;
}

CSampleGrabber::CSampleGrabber(IUnknown* outer, HRESULT* phr)
    : CBaseFilter("sample grabber", outer, &m_lock, CLSID_SampleGrabber)
    , input_(new InputPin(this, phr))
    , output_(new OutputPin(this, phr))
{
}

CSampleGrabber::~CSampleGrabber()
{
    delete output_;
    delete input_;
    if (callback_)
        callback_->Release();
}

HRESULT CSampleGrabber::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_ISampleGrabber)
        return GetInterface(static_cast<ISampleGrabber*>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

CBasePin* CSampleGrabber::GetPin(int n)
{
    return n == 0 ? static_cast<CBasePin*>(input_) : n == 1 ? static_cast<CBasePin*>(output_) : nullptr;
}

// GUID_NULL in the wanted type works as a wildcard. Just the three GUIDs are compared; the format
// bytes play no part.
HRESULT CSampleGrabber::checkInputType(const CMediaType* type)
{
    CAutoLock lock(&m_lock);
    if (wanted_.majortype != GUID_NULL && wanted_.majortype != type->majortype)
        return VFW_E_TYPE_NOT_ACCEPTED;
    if (wanted_.subtype != GUID_NULL && wanted_.subtype != type->subtype)
        return VFW_E_TYPE_NOT_ACCEPTED;
    if (wanted_.formattype != GUID_NULL && wanted_.formattype != type->formattype)
        return VFW_E_TYPE_NOT_ACCEPTED;
    return S_OK;
}

HRESULT CSampleGrabber::receive(IMediaSample* sample)
{
    // The lock is held through the callback and the delivery, and std::mutex is not recursive. A
    // callback must therefore not call SetOneShot, SetBufferSamples, GetCurrentBuffer or
    // SetCallback on this thread.
    std::lock_guard lock(receiveMutex_);
    // After the one shot, S_FALSE tells upstream to stop sending, until SetOneShot arms it again.
    if (oneShot_ && oneShotDone_)
        return S_FALSE;
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    const long length = sample->GetActualDataLength();
    // The copy is taken before the callback runs, so it lacks changes that SampleCB makes to the
    // data, while the output receives them.
    if (bufferSamples_ && data && length >= 0) {
        buffered_.assign(data, data + length);
        hasBuffered_ = true;
    }
    if (callback_) {
        REFERENCE_TIME start = 0, end = 0;
        // Times count units of 100 ns: 5000000 becomes 0.5 seconds. A sample without a time is
        // reported as 0.0.
        const double seconds = SUCCEEDED(sample->GetTime(&start, &end)) ? double(start) / 10000000.0 : 0.0;
        if (callbackKind_ == 0)
            callback_->SampleCB(seconds, sample);
        else
            callback_->BufferCB(seconds, data, length);
    }
    HRESULT hr = S_OK;
    if (output_->IsConnected())
        hr = output_->Deliver(sample);
    if (oneShot_) {
        oneShotDone_ = true;
        NotifyEvent(EC_COMPLETE, S_OK, 0);
    }
    return hr;
}

HRESULT CSampleGrabber::endOfStream()
{
    // A connected output passes the end on, leaving completion to the filters downstream;
    // otherwise this filter is the last one and reports it.
    if (output_->IsConnected())
        return output_->DeliverEndOfStream();
    NotifyEvent(EC_COMPLETE, S_OK, 0);
    return S_OK;
}

HRESULT CSampleGrabber::SetOneShot(BOOL oneShot)
{
    std::lock_guard lock(receiveMutex_);
    oneShot_ = oneShot != FALSE;
    oneShotDone_ = false;
    return S_OK;
}

HRESULT CSampleGrabber::SetMediaType(const AM_MEDIA_TYPE* type)
{
    CAutoLock lock(&m_lock);
    // Null lifts the restriction. The wanted type is consulted when a type is checked, so an
    // existing connection is unaffected.
    if (!type) {
        wanted_ = CMediaType();
        return S_OK;
    }
    return wanted_.Set(*type);
}

HRESULT CSampleGrabber::GetConnectedMediaType(AM_MEDIA_TYPE* type)
{
    if (!type)
        return E_POINTER;
    CAutoLock lock(&m_lock);
    if (!input_->IsConnected())
        return VFW_E_NOT_CONNECTED;
    // The copy has its own format block, which the caller must free.
    return CopyMediaType(type, &input_->CurrentMediaType());
}

HRESULT CSampleGrabber::SetBufferSamples(BOOL buffer)
{
    std::lock_guard lock(receiveMutex_);
    // Switching off keeps the last copy, but GetCurrentBuffer refuses it while the flag is off.
    bufferSamples_ = buffer != FALSE;
    return S_OK;
}

HRESULT CSampleGrabber::GetCurrentBuffer(long* size, long* buffer)
{
    if (!size)
        return E_POINTER;
    std::lock_guard lock(receiveMutex_);
    if (!bufferSamples_ || !hasBuffered_)
        return VFW_E_WRONG_STATE;
    const long needed = long(buffered_.size());
    // A null buffer asks for the size alone. Otherwise `*size` gives the capacity in bytes,
    // despite the long pointer: with 4096 bytes held, a capacity of 1024 fails and nothing is
    // written.
    if (!buffer) {
        *size = needed;
        return S_OK;
    }
    if (*size < needed)
        return E_OUTOFMEMORY;
    std::memcpy(buffer, buffered_.data(), buffered_.size());
    *size = needed;
    return S_OK;
}

HRESULT CSampleGrabber::GetCurrentSample(IMediaSample** sample)
{
    if (sample)
        *sample = nullptr;
    return E_NOTIMPL;
}

HRESULT CSampleGrabber::SetCallback(ISampleGrabberCB* callback, long which)
{
    if (which != 0 && which != 1)
        return E_INVALIDARG;
    std::lock_guard lock(receiveMutex_);
    // The new reference is taken before the old one is dropped, so setting the same callback again
    // cannot destroy it. Null removes the callback.
    if (callback)
        callback->AddRef();
    if (callback_)
        callback_->Release();
    callback_ = callback;
    callbackKind_ = which;
    return S_OK;
}
