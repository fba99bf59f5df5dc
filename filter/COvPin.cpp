/*
 * Negotiates a video format with a capture client and streams the shared area's pictures to it as
 * timed samples. The stored media type m_mt ties the two halves together: SetFormat replaces it
 * and passes the size and client name to the shared area, CheckMediaType compares against it,
 * DecideBufferSize sizes the buffer from it, and the streaming thread reads its frame time,
 * picture size and output format. That thread runs DoBufferProcessingLoop, which picks the moment,
 * has FillBuffer make the sample and hands it downstream. Without a shared area, samples still go
 * out on the schedule.
 */
#include "filter/COvPin.h"

#include "filter/COvFilter.h"
#include "filter/CaptureFormats.h"
#include "filter/FilterModule.h"
#include "filter/FramePace.h"
#include "filter/LauncherStart.h"
#include "platform/win32/ModulePath.h"
#include "platform/basekit/TextCodec.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

// The client's program file name, as the engine lists clients.
std::u16string clientName()
{
    // Keeps what follows the last slash: "/opt/app/viewer" gives "viewer". A path without a slash
    // gives an empty name.
    const std::string path = ModulePath::executable();
    const auto slash = path.rfind('/');
    if (path.empty() || slash == std::string::npos)
        return {};
    return ov::common::tools::utf8_to_utf16(path.substr(slash + 1));
}

} // namespace

COvPin::COvPin(HRESULT* phr, COvFilter* filter)
    : CSourceStream("COvPin", phr, filter, u"Out")
    , delivery_(FilterModule::area())
{
    m_mt = CaptureFormats::mediaType(CaptureFormats::kDefaultIndex);
}

COvPin::~COvPin() = default;

HRESULT COvPin::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    // Each interface is a separate base class, so the cast picks the pointer whose method table
    // the client expects.
    if (riid == IID_IAMStreamConfig)
        return GetInterface(static_cast<IAMStreamConfig*>(this), ppv);
    if (riid == IID_IKsPropertySet)
        return GetInterface(static_cast<IKsPropertySet*>(this), ppv);
    return CSourceStream::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT COvPin::Notify(IBaseFilter*, Quality)
{
    return S_OK;
}

// In units of 100 ns. It is 0 when the stored type has no video header; frameNs then falls back to
// 33 ms, and FillBuffer stamps samples of zero length.
REFERENCE_TIME COvPin::frameTime() const
{
    const VIDEOINFOHEADER* info = CaptureFormats::videoInfo(m_mt);
    return info ? info->AvgTimePerFrame : 0;
}

// ---- IAMStreamConfig ----

HRESULT COvPin::SetFormat(AM_MEDIA_TYPE* type)
{
    if (!type)
        return S_OK;
    // A type the pin cannot fill is refused and the current one kept.
    if (!CaptureFormats::servable(*type))
        return VFW_E_INVALIDMEDIATYPE;
    {
        // Stored before the reconnect, because CheckMediaType compares a proposed type with m_mt
        // and would refuse the new one otherwise.
        CAutoLock lock(m_pLock);
        m_mt = *type;
    }
    if (IsConnected())
        m_pFilter->ReconnectPin(this);

    auto* info = reinterpret_cast<VIDEOINFOHEADER*>(m_mt.Format());
    const int width = info->bmiHeader.biWidth;
    const int height = info->bmiHeader.biHeight;
    // Bits per pixel times pixels, divided by 8: 32 bits at 640 × 480 gives 1,228,800 bytes,
    // whatever size the client had filled in.
    const ULONG imageSize = ULONG(info->bmiHeader.biBitCount) * ULONG(height) * ULONG(width) / 8;
    m_mt.lSampleSize = imageSize;
    info->bmiHeader.biSizeImage = imageSize;
    if (SharedAreaAccess* area = FilterModule::area()) {
        const CaptureFormats::Size engine = CaptureFormats::engineSize(width, height);
        area->setClientFormat(engine.width, engine.height, clientName());
    }
    return S_OK;
}

HRESULT COvPin::GetFormat(AM_MEDIA_TYPE** type)
{
    if (!type)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    *type = CreateMediaType(&m_mt);
    return *type ? S_OK : E_OUTOFMEMORY;
}

HRESULT COvPin::GetNumberOfCapabilities(int* count, int* size)
{
    if (!count || !size)
        return E_POINTER;
    *count = CaptureFormats::kCount;
    *size = sizeof(VIDEO_STREAM_CONFIG_CAPS);
    return S_OK;
}

HRESULT COvPin::GetStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE* caps)
{
    if (!type || !caps)
        return E_POINTER;
    CMediaType capability;
    {
        CAutoLock lock(m_pLock);
        capability = m_mt;
    }
    // A width of 0 means the index has no listed size. The current format's size then stands in,
    // or the default one, so this call does not report an end of the list.
    CaptureFormats::Size size = CaptureFormats::size(index);
    if (size.width == 0) {
        const VIDEOINFOHEADER* current = CaptureFormats::videoInfo(capability);
        size = current ? CaptureFormats::Size {current->bmiHeader.biWidth, current->bmiHeader.biHeight}
                       : CaptureFormats::size(CaptureFormats::kDefaultIndex);
    }
    CaptureFormats::rewriteAsCapability(capability, size.width, size.height);
    *type = CreateMediaType(&capability);
    if (!*type)
        return E_OUTOFMEMORY;
    auto* c = reinterpret_cast<VIDEO_STREAM_CONFIG_CAPS*>(caps);
    CaptureFormats::fillCaps(*c, size.width, size.height);
    return S_OK;
}

// ---- Negotiation ----

HRESULT COvPin::GetMediaType(int position, CMediaType* type)
{
    if (!type)
        return E_POINTER;
    if (position < 0)
        return E_INVALIDARG;
    // Position 0 is the current type and position n the fixed size n - 1, so kCount itself is
    // still valid: with 15 sizes, 0 to 15 answer and 16 ends the list.
    if (position > CaptureFormats::kCount)
        return VFW_S_NO_MORE_ITEMS;
    if (position == 0) {
        CAutoLock lock(m_pLock);
        *type = m_mt;
    } else {
        *type = CaptureFormats::mediaType(position - 1);
    }
    return S_OK;
}

HRESULT COvPin::CheckMediaType(const CMediaType* type)
{
    if (!type)
        return E_POINTER;
    // A different type from GetMediaType's list is refused here until SetFormat makes it the
    // current one.
    CAutoLock lock(m_pLock);
    return *type == m_mt ? S_OK : E_INVALIDARG;
}

HRESULT COvPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request)
{
    if (!allocator || !request)
        return E_POINTER;
    CAutoLock lock(m_pFilter->pStateLock());
    const VIDEOINFOHEADER* info = CaptureFormats::videoInfo(m_mt);
    // With a single buffer, GetDeliveryBuffer waits for as long as downstream holds on to the
    // previous sample.
    request->cBuffers = 1;
    request->cbBuffer = info ? long(info->bmiHeader.biSizeImage) : long(m_mt.lSampleSize);
    ALLOCATOR_PROPERTIES actual {};
    const HRESULT hr = allocator->SetProperties(request, &actual);
    // Every connection wakes the product, whatever the allocator said.
    LauncherStart::run(FilterModule::path());
    if (FAILED(hr))
        return hr;
    // The allocator may settle on other values than those requested; a buffer too small for the
    // picture fails the connection.
    return actual.cbBuffer < request->cbBuffer ? E_FAIL : S_OK;
}

// ---- Delivery ----

HRESULT COvPin::OnThreadCreate()
{
    // Time stamps start from zero with each new streaming thread, not with each run or pause
    // command.
    streamTime_ = 0;
    return S_OK;
}

namespace {

std::int64_t monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The longest the loop sleeps before it looks for commands again.
constexpr std::int64_t kCommandCheckNs = 20'000'000;
// No sample delivered yet: any picture is new.
constexpr std::uint64_t kNothingDelivered = ~std::uint64_t(0);

// A type without a frame time gets a sample every 33 ms.
std::int64_t frameNs(REFERENCE_TIME frameTime)
{
    return frameTime > 0 ? std::int64_t(frameTime) * 100 : 33'000'000;
}

} // namespace

HRESULT COvPin::DoBufferProcessingLoop()
{
    OnThreadStartPlay();
    SharedAreaAccess* area = FilterModule::area();
    REFERENCE_TIME frame = frameTime();
    FramePace pace(frameNs(frame), monotonicNs());
    // The area's write count before the last fill: a count past it is a new
    // picture (a write under way is waited for by the fill).
    std::uint64_t delivered = kNothingDelivered;
    Command command;
    for (;;) {
        if (CheckRequest(&command)) {
            // Stop gets no Reply here: as in the DirectShow base classes, the request stays
            // pending for the thread procedure that called this loop.
            if (command == CMD_STOP)
                return S_FALSE;
            Reply(command == CMD_RUN || command == CMD_PAUSE ? S_OK : E_UNEXPECTED);
            continue;
        }
        // Paced on the engine's pictures: a new one goes out as soon as it is
        // written, at the client's rate; without one, each sample when due.
        const std::int64_t now = monotonicNs();
        // SetFormat can change the rate while the loop runs, so the schedule is rebuilt from the
        // present moment.
        if (frameTime() != frame) {
            frame = frameTime();
            pace = FramePace(frameNs(frame), now);
        }
        const std::uint64_t count = area ? area->writeCount() : 0;
        const bool fresh = area && count != delivered;
        if (now < pace.closes() && !(fresh && now >= pace.opens())) {
            // A new picture waits for opens(), anything else for closes(), in slices of 20 ms at
            // most. With closes() 50 ms away and nothing new, the wait lasts 20 ms or until a
            // write, and commands are checked again.
            const std::int64_t until = std::min(fresh ? pace.opens() : pace.closes(), now + kCommandCheckNs);
            if (area && !fresh)
                area->waitForWrite(count, until - now);
            else
                std::this_thread::sleep_for(std::chrono::nanoseconds(until - now));
            continue;
        }
        IMediaSample* sample = nullptr;
        if (FAILED(GetDeliveryBuffer(&sample, nullptr, nullptr, 0))) {
            // Without this pause, a failing allocator would make the loop spin; going back to the
            // top lets it notice a stop.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        if (area) {
            // A write under way ends at the next count; the fill waits for it.
            const std::uint64_t before = area->writeCount();
            // An odd count is a write under way: 7 is noted as 8, and 8 stays 8. Noted before the
            // fill, so a picture written during it still counts as new on the next pass.
            delivered = before + (before & 1u);
        }
        HRESULT hr = FillBuffer(sample);
        if (hr == S_OK) {
            hr = Deliver(sample);
            sample->Release();
            // Downstream wants no more samples, so the loop ends without announcing an end of
            // stream.
            if (hr != S_OK)
                return S_OK;
        } else {
            sample->Release();
            DeliverEndOfStream();
            if (hr == S_FALSE)
                return S_OK;
            m_pFilter->NotifyEvent(EC_ERRORABORT, hr, 0);
            return hr;
        }
        pace.delivered(monotonicNs(), fresh);
    }
}

HRESULT COvPin::FillBuffer(IMediaSample* sample)
{
    if (!sample)
        return E_POINTER;
    SharedAreaAccess* area = FilterModule::area();
    // Declared outside the condition so that the lock lasts until the method returns, covering the
    // whole fill.
    std::unique_lock<std::mutex> frameLock;
    if (area)
        frameLock = std::unique_lock<std::mutex>(area->frameLock());
    BYTE* data = nullptr;
    const HRESULT hr = sample->GetPointer(&data);
    if (FAILED(hr))
        return hr;
    const long size = sample->GetSize();
    const VIDEOINFOHEADER* info = CaptureFormats::videoInfo(m_mt);
    if (data && size > 0 && info)
        delivery_.fill(data, std::size_t(size), info->bmiHeader.biWidth, info->bmiHeader.biHeight,
            CaptureFormats::outputFormat(m_mt));
    // Stamps follow from the number of samples, not from a clock: at a frame time of 333,333 the
    // first runs from 0 to 333,333 and the second from there to 666,666. They advance even when
    // nothing was filled in.
    REFERENCE_TIME start = streamTime_;
    REFERENCE_TIME end = streamTime_ + frameTime();
    streamTime_ = end;
    sample->SetTime(&start, &end);
    sample->SetSyncPoint(TRUE);
    return S_OK;
}
