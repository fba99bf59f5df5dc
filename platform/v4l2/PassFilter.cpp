/*
 * Passes samples from one input pin to one or two output pins, either copied unchanged or
 * converted to RGB32. The input type is settled first: until the input is connected, the outputs
 * have no type to offer and refuse every proposal. While streaming, the input pin's Receive calls
 * process, which fills a fresh buffer for each connected output and delivers it on the same
 * thread. The pins hold a plain pointer to the filter, which owns them.
 */
#include "platform/v4l2/PassFilter.h"

#include "platform/dshow/ICaptureGraphBuilder2.h"

#include <linux/videodev2.h>

#include <cstring>

namespace ov::v4l2 {

namespace {

// Gives null unless the type is video with a format block large enough to hold a VIDEOINFOHEADER.
// The result points into the type's own block, so it must not outlive the type.
const VIDEOINFOHEADER* videoInfo(const AM_MEDIA_TYPE& type)
{
    if (type.majortype != MEDIATYPE_Video || type.formattype != FORMAT_VideoInfo || !type.pbFormat
        || type.cbFormat < sizeof(VIDEOINFOHEADER))
        return nullptr;
    return reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat);
}

// 0 stands for a subtype the converter cannot read; checkInput relies on that to refuse it.
std::uint32_t fourccOf(const GUID& subtype)
{
    if (subtype == MEDIASUBTYPE_YUY2)
        return V4L2_PIX_FMT_YUYV;
    if (subtype == MEDIASUBTYPE_MJPG)
        return V4L2_PIX_FMT_MJPEG;
    return 0;
}

} // namespace

PassInputPin::PassInputPin(PassFilter* filter, CCritSec* lock, HRESULT* phr)
    : CBaseInputPin("pass input", filter, lock, phr, u"Input")
    , owner_(filter)
{
}

HRESULT PassInputPin::CheckMediaType(const CMediaType* type)
{
    return owner_->checkInput(type);
}

HRESULT PassInputPin::Receive(IMediaSample* sample)
{
    const HRESULT hr = CBaseInputPin::Receive(sample);
    // Compared with S_OK rather than tested with FAILED, because S_FALSE is a success code that
    // also means the sample must not be processed.
    if (hr != S_OK)
        return hr;
    return owner_->process(sample);
}

PassOutputPin::PassOutputPin(PassFilter* filter, CCritSec* lock, HRESULT* phr, const char16_t* name)
    : CBaseOutputPin("pass output", filter, lock, phr, name)
    , owner_(filter)
{
}

// Offers a single type at position 0, derived from the input's current type, and none while the
// input is unconnected.
HRESULT PassOutputPin::GetMediaType(int position, CMediaType* type)
{
    if (position < 0)
        return E_INVALIDARG;
    if (position > 0)
        return VFW_S_NO_MORE_ITEMS;
    return owner_->outputType(type) ? S_OK : VFW_S_NO_MORE_ITEMS;
}

HRESULT PassOutputPin::CheckMediaType(const CMediaType* type)
{
    // The type is derived afresh from the input on each call, so a peer can only agree to what
    // process will actually write.
    CMediaType mine;
    if (!owner_->outputType(&mine))
        return VFW_E_NOT_CONNECTED;
    return mine == *type ? S_OK : E_INVALIDARG;
}

HRESULT PassOutputPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request)
{
    // Takes the larger of the type's sample size and the size computed from the bitmap header:
    // 640x480 RGB32 needs 640 * 480 * 4 = 1228800 bytes. If neither gives a size, 8294400 bytes
    // (1920 * 1080 * 4) are asked for.
    long size = static_cast<long>(m_mt.GetSampleSize());
    if (const VIDEOINFOHEADER* vih = videoInfo(m_mt))
        size = std::max<long>(size, static_cast<long>(GetBitmapSize(&vih->bmiHeader)));
    if (size <= 0)
        size = 1920 * 1080 * 4;
    request->cBuffers = std::max<long>(request->cBuffers, 2);
    request->cbBuffer = std::max(request->cbBuffer, size);
    ALLOCATOR_PROPERTIES actual {};
    const HRESULT hr = allocator->SetProperties(request, &actual);
    // An allocator may succeed and still grant less than requested, so the granted size is checked
    // as well.
    return FAILED(hr) ? hr : (actual.cbBuffer < size ? E_FAIL : S_OK);
}

PassFilter::PassFilter(Kind kind, REFCLSID clsid)
    : CBaseFilter(kind == Kind::SmartTee ? "Smart Tee" : "Colour converter", nullptr, &lock_, clsid)
    , kind_(kind)
{
    HRESULT hr = S_OK;
    input_ = std::make_unique<PassInputPin>(this, &lock_, &hr);
    // The order of creation fixes the pin numbers seen through GetPin: for the tee, Capture is 1
    // and Preview is 2.
    if (kind == Kind::SmartTee) {
        outputs_.push_back(std::make_unique<PassOutputPin>(this, &lock_, &hr, u"Capture"));
        outputs_.push_back(std::make_unique<PassOutputPin>(this, &lock_, &hr, u"Preview"));
    } else {
        outputs_.push_back(std::make_unique<PassOutputPin>(this, &lock_, &hr, u"XForm Out"));
    }
}

PassFilter::~PassFilter() = default;

HRESULT PassFilter::create(Kind kind, REFCLSID clsid, IUnknown* outer, REFIID iid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // The filter cannot be part of an aggregate, so an outer object is refused before anything is
    // created.
    if (outer)
        return CLASS_E_NOAGGREGATION;
    auto* filter = new PassFilter(kind, clsid);
    // Holds a reference across the query. If the interface is refused, the release below drops the
    // last reference and the filter goes away; if it is granted, the caller's reference keeps it
    // alive.
    filter->NonDelegatingAddRef();
    const HRESULT hr = filter->NonDelegatingQueryInterface(iid, ppv);
    filter->NonDelegatingRelease();
    return hr;
}

HRESULT PassFilter::createSmartTee(IUnknown* outer, REFIID iid, void** ppv)
{
    return create(Kind::SmartTee, CLSID_SmartTee, outer, iid, ppv);
}

HRESULT PassFilter::createColourConverter(IUnknown* outer, REFIID iid, void** ppv)
{
    return create(Kind::ColourConverter, CLSID_Colour, outer, iid, ppv);
}

HRESULT PassFilter::createAviDecompressor(IUnknown* outer, REFIID iid, void** ppv)
{
    // Same behaviour as the colour converter; only the class id differs.
    return create(Kind::ColourConverter, CLSID_AVIDec, outer, iid, ppv);
}

int PassFilter::GetPinCount()
{
    return 1 + static_cast<int>(outputs_.size());
}

CBasePin* PassFilter::GetPin(int n)
{
    // Pin 0 is the input and outputs follow from 1, hence the n - 1 below. Numbers outside the
    // range give null.
    if (n == 0)
        return input_.get();
    if (n > 0 && n <= static_cast<int>(outputs_.size()))
        return outputs_[n - 1].get();
    return nullptr;
}

HRESULT PassFilter::checkInput(const CMediaType* type) const
{
    // The tee copies bytes without looking at them, so it takes whatever names a major type.
    if (kind_ == Kind::SmartTee)
        return type->majortype != GUID_NULL ? S_OK : E_INVALIDARG;
    // The width must be even because YUY2 stores pixels in pairs that share their colour values.
    // The height may have either sign, since later code uses its absolute value.
    const VIDEOINFOHEADER* vih = videoInfo(*type);
    if (!vih || vih->bmiHeader.biWidth <= 0 || vih->bmiHeader.biWidth % 2)
        return E_INVALIDARG;
    return fourccOf(type->subtype) ? S_OK : E_INVALIDARG;
}

// Derives what the outputs carry from the connected input. Returns false, leaving the type
// untouched, when there is no connection or no usable video header.
bool PassFilter::outputType(CMediaType* type) const
{
    if (!input_->IsConnected())
        return false;
    const CMediaType& in = input_->CurrentMediaType();
    if (kind_ == Kind::SmartTee) {
        *type = in;
        return true;
    }
    const VIDEOINFOHEADER* inInfo = videoInfo(in);
    if (!inInfo)
        return false;
    type->InitMediaType();
    type->SetType(&MEDIATYPE_Video);
    type->SetSubtype(&MEDIASUBTYPE_RGB32);
    type->SetFormatType(&FORMAT_VideoInfo);
    auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(type->AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
    std::memset(vih, 0, sizeof(*vih));
    vih->AvgTimePerFrame = inInfo->AvgTimePerFrame;
    vih->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    vih->bmiHeader.biWidth = inInfo->bmiHeader.biWidth;
    // A positive height means bottom-up rows, which is the order the converter writes. An input of
    // 640 by -480 becomes 640 by 480, with an image size of 1228800 bytes.
    vih->bmiHeader.biHeight = std::abs(inInfo->bmiHeader.biHeight);
    vih->bmiHeader.biPlanes = 1;
    vih->bmiHeader.biBitCount = 32;
    vih->bmiHeader.biCompression = BI_RGB;
    vih->bmiHeader.biSizeImage = GetBitmapSize(&vih->bmiHeader);
    type->SetSampleSize(vih->bmiHeader.biSizeImage);
    return true;
}

HRESULT PassFilter::process(IMediaSample* sample)
{
    // Lets one sample through at a time, which also protects the shared converter_. This is a
    // different lock from lock_, the one given to the pins and the base filter.
    CAutoLock lock(&receiveLock_);
    BYTE* in = nullptr;
    if (FAILED(sample->GetPointer(&in)) || !in)
        return E_POINTER;
    const long length = sample->GetActualDataLength();
    REFERENCE_TIME start = 0, end = 0;
    const bool timed = SUCCEEDED(sample->GetTime(&start, &end));
    for (auto& output : outputs_) {
        if (!output->IsConnected())
            continue;
        IMediaSample* out = nullptr;
        // An output that yields no buffer misses this sample, while the other output is still
        // served.
        if (FAILED(output->GetDeliveryBuffer(&out, nullptr, nullptr, 0)))
            continue;
        BYTE* p = nullptr;
        out->GetPointer(&p);
        bool ok = p != nullptr;
        if (ok && kind_ == Kind::SmartTee) {
            // Clipped to the output buffer, so a larger input sample is cut rather than written
            // past the end.
            const long n = std::min(length, out->GetSize());
            std::memcpy(p, in, static_cast<std::size_t>(n));
            out->SetActualDataLength(n);
        } else if (ok) {
            const CMediaType& inType = input_->CurrentMediaType();
            // Not checked for null: checkInput lets a converter connect only with a type for which
            // videoInfo succeeds.
            const VIDEOINFOHEADER* vih = videoInfo(inType);
            const int w = vih->bmiHeader.biWidth;
            const int h = std::abs(vih->bmiHeader.biHeight);
            // The size test stands first so that the converter never writes into a buffer too
            // small for the picture. A frame that fails to convert is not delivered.
            ok = out->GetSize() >= w * h * 4
                && converter_.toRgb32BottomUp(
                    fourccOf(inType.subtype), in, static_cast<std::size_t>(length), w, h, p, w * 4);
            out->SetActualDataLength(w * h * 4);
        }
        if (ok) {
            // A sample that came without times is passed on without them, as the zeros in start
            // and end would look like real times.
            if (timed)
                out->SetTime(&start, &end);
            out->SetSyncPoint(TRUE);
            output->Deliver(out);
        }
        // Gives back the buffer from GetDeliveryBuffer whether or not it was delivered; otherwise
        // the allocator would run out.
        out->Release();
    }
    return S_OK;
}

} // namespace ov::v4l2
