/*
 * Presents a V4l2Camera as a DirectShow source filter with one output pin, plus picture and lens
 * controls. The pin keeps a list of usable device formats, and current_ selects the one to stream;
 * negotiation and SetFormat only move that index, and the device is programmed in OnThreadCreate.
 * Frames then cross two threads: the camera's thread copies each into the single pending_ slot
 * under frameMutex_, and the pin's worker takes it out, converts or copies it into a sample and
 * delivers it downstream. If the camera stops streaming by itself, the worker ends the stream and
 * signals an abort to the graph.
 */
#include "platform/v4l2/V4l2CaptureFilter.h"

#include <linux/videodev2.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace ov::v4l2 {

namespace {

constexpr long kSampleBuffers = 3;
// Upper limit for one wait on a frame, so the worker looks for commands about every 50 ms while
// the camera is silent.
constexpr auto kFrameWaitSlice = std::chrono::milliseconds(50);

// Whatever is not YUYV comes out as MJPG. A caller with an unchecked fourcc must convert the
// result back with fourccOf and compare, as the pin's constructor does.
GUID subtypeOf(std::uint32_t fourcc)
{
    return fourcc == V4L2_PIX_FMT_YUYV ? MEDIASUBTYPE_YUY2 : MEDIASUBTYPE_MJPG;
}

std::uint32_t fourccOf(const GUID& subtype)
{
    if (subtype == MEDIASUBTYPE_YUY2)
        return V4L2_PIX_FMT_YUYV;
    if (subtype == MEDIASUBTYPE_MJPG)
        return V4L2_PIX_FMT_MJPEG;
    return 0;
}

// Accepts null and gives null for it, as for a type that is not video or whose format block is too
// short. The result points into the type's own block.
const VIDEOINFOHEADER* videoInfo(const AM_MEDIA_TYPE* type)
{
    if (!type || type->majortype != MEDIATYPE_Video || type->formattype != FORMAT_VideoInfo || !type->pbFormat
        || type->cbFormat < sizeof(VIDEOINFOHEADER))
        return nullptr;
    return reinterpret_cast<const VIDEOINFOHEADER*>(type->pbFormat);
}

REFERENCE_TIME frameDuration(const V4l2Capability& c)
{
    // In 100-ns units, rounded down: 25 frames per second gives 400000 and 30 gives 333333. An
    // unknown rate of 0 is treated as 30.
    return c.fps > 0 ? 10000000 / c.fps : 333333;
}

} // namespace

// Expects a positive errno value, not -1. Named cases get their own codes, and the rest keep their
// low 16 bits under 0x8007: EINVAL, 22 on Linux, becomes 0x80070016.
HRESULT hresultFromErrno(int error)
{
    if (error == 0)
        return S_OK;
    if (error == ENOENT || error == ENODEV || error == ENXIO)
        return VFW_E_NOT_FOUND;
    if (error == EBUSY)
        return HR_CODE(0x800700AA); // the resource is in use
    if (error == EACCES || error == EPERM)
        return E_ACCESSDENIED;
    return HR_CODE(0x80070000u | (static_cast<std::uint32_t>(error) & 0xFFFF));
}

// ---- pin

V4l2CapturePin::V4l2CapturePin(HRESULT* phr, V4l2CaptureFilter* filter)
    : CSourceStream("V4L2 capture pin", phr, filter, u"Capture")
    , filter_(filter)
{
    // Keeps only what the converter can read. Odd widths are left out because YUYV stores pixels
    // in pairs.
    for (const auto& c : filter->camera().capabilities())
        if (FrameConverter::canConvert(c.fourcc) && c.width > 0 && c.height > 0 && c.width % 2 == 0)
            capabilities_.push_back(c);
    const V4l2Capability now = filter->camera().format();
    const int found = findCapability(subtypeOf(now.fourcc), now.width, now.height);
    // Starts from the format the device already holds, if it is listed. The way back through
    // fourccOf rejects other formats that subtypeOf would have turned into MJPG. With an empty
    // list the index 0 is not valid, so users of current_ depend on a check for that or on an
    // agreed type.
    current_ = found >= 0 && fourccOf(subtypeOf(now.fourcc)) == now.fourcc ? found : 0;
}

V4l2CapturePin::~V4l2CapturePin() = default;

HRESULT V4l2CapturePin::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IAMStreamConfig)
        return GetInterface(static_cast<IAMStreamConfig*>(this), ppv);
    if (riid == IID_IKsPropertySet)
        return GetInterface(static_cast<IKsPropertySet*>(this), ppv);
    return CSourceStream::NonDelegatingQueryInterface(riid, ppv);
}

// The first entry with this subtype and size wins. The rate takes no part, and -1 means there is
// none; RGB32 never matches, as subtypeOf does not produce it.
int V4l2CapturePin::findCapability(const GUID& subtype, int width, int height) const
{
    for (int i = 0; i < static_cast<int>(capabilities_.size()); ++i) {
        const auto& c = capabilities_[i];
        if (subtypeOf(c.fourcc) == subtype && c.width == width && c.height == height)
            return i;
    }
    return -1;
}

void V4l2CapturePin::nativeType(const V4l2Capability& c, CMediaType* type) const
{
    type->InitMediaType();
    type->SetType(&MEDIATYPE_Video);
    const GUID subtype = subtypeOf(c.fourcc);
    type->SetSubtype(&subtype);
    type->SetFormatType(&FORMAT_VideoInfo);
    auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(type->AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
    std::memset(vih, 0, sizeof(*vih));
    vih->AvgTimePerFrame = frameDuration(c);
    vih->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    vih->bmiHeader.biWidth = c.width;
    vih->bmiHeader.biHeight = c.height;
    vih->bmiHeader.biPlanes = 1;
    const bool yuyv = c.fourcc == V4L2_PIX_FMT_YUYV;
    vih->bmiHeader.biBitCount = yuyv ? 16 : 24;
    vih->bmiHeader.biCompression = yuyv ? MAKEFOURCC('Y', 'U', 'Y', '2') : MAKEFOURCC('M', 'J', 'P', 'G');
    // For 640x480, YUY2 gives 614400 bytes, which is exact. MJPG gives 921600, a nominal value, so
    // its samples are declared as variable in size below.
    vih->bmiHeader.biSizeImage = static_cast<DWORD>(c.width) * c.height * (yuyv ? 2 : 3);
    type->SetTemporalCompression(FALSE);
    if (yuyv)
        type->SetSampleSize(vih->bmiHeader.biSizeImage);
    else
        type->SetVariableSize();
}

// The converted form of the same capability: same size and rate, 4 bytes per pixel, and a positive
// height for bottom-up rows. 640x480 gives 1228800 bytes.
void V4l2CapturePin::rgbType(const V4l2Capability& c, CMediaType* type) const
{
    type->InitMediaType();
    type->SetType(&MEDIATYPE_Video);
    type->SetSubtype(&MEDIASUBTYPE_RGB32);
    type->SetFormatType(&FORMAT_VideoInfo);
    auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(type->AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
    std::memset(vih, 0, sizeof(*vih));
    vih->AvgTimePerFrame = frameDuration(c);
    vih->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    vih->bmiHeader.biWidth = c.width;
    vih->bmiHeader.biHeight = c.height;
    vih->bmiHeader.biPlanes = 1;
    vih->bmiHeader.biBitCount = 32;
    vih->bmiHeader.biCompression = BI_RGB;
    vih->bmiHeader.biSizeImage = static_cast<DWORD>(c.width) * c.height * 4;
    type->SetTemporalCompression(FALSE);
    type->SetSampleSize(vih->bmiHeader.biSizeImage);
}

// Offers just two types, both for the selected capability: the device's own format first, then
// RGB32. Other sizes are still accepted by CheckMediaType if a peer proposes them.
HRESULT V4l2CapturePin::GetMediaType(int position, CMediaType* type)
{
    CAutoLock lock(m_pFilter->pStateLock());
    if (position < 0)
        return E_INVALIDARG;
    if (capabilities_.empty() || position > 1)
        return VFW_S_NO_MORE_ITEMS;
    if (position == 0)
        nativeType(capabilities_[current_], type);
    else
        rgbType(capabilities_[current_], type);
    return S_OK;
}

HRESULT V4l2CapturePin::CheckMediaType(const CMediaType* type)
{
    CAutoLock lock(m_pFilter->pStateLock());
    const VIDEOINFOHEADER* vih = videoInfo(type);
    if (!vih)
        return E_INVALIDARG;
    const int width = vih->bmiHeader.biWidth;
    // A negative height only states the row order, so sizes are compared by absolute value.
    const int height = vih->bmiHeader.biHeight < 0 ? -vih->bmiHeader.biHeight : vih->bmiHeader.biHeight;
    if (type->subtype == MEDIASUBTYPE_RGB32) {
        // Only bottom-up rows: our decoder writes the DirectShow RGB order.
        if (vih->bmiHeader.biBitCount != 32 || vih->bmiHeader.biHeight < 0)
            return E_INVALIDARG;
        // RGB32 is made from whichever device format has this size, so the size alone decides.
        for (const auto& c : capabilities_)
            if (c.width == width && c.height == height)
                return S_OK;
        return E_INVALIDARG;
    }
    return findCapability(type->subtype, width, height) >= 0 ? S_OK : E_INVALIDARG;
}

// Moves current_ to a capability that can supply the agreed type, because OnThreadCreate programs
// the device from it and fill reads its size.
HRESULT V4l2CapturePin::SetMediaType(const CMediaType* type)
{
    const HRESULT hr = CSourceStream::SetMediaType(type);
    if (FAILED(hr))
        return hr;
    CAutoLock lock(m_pFilter->pStateLock());
    const VIDEOINFOHEADER* vih = videoInfo(type);
    if (!vih)
        return E_INVALIDARG;
    const int width = vih->bmiHeader.biWidth;
    const int height = vih->bmiHeader.biHeight < 0 ? -vih->bmiHeader.biHeight : vih->bmiHeader.biHeight;
    deliverRgb_ = type->subtype == MEDIASUBTYPE_RGB32;
    if (deliverRgb_) {
        // Keep the chosen subtype when it has this size.
        if (capabilities_[current_].width != width || capabilities_[current_].height != height) {
            // With MJPG 1280x720 selected and RGB32 640x480 agreed, MJPG 640x480 is tried first,
            // then the first entry of that size in another format.
            int found = findCapability(subtypeOf(capabilities_[current_].fourcc), width, height);
            for (int i = 0; found < 0 && i < static_cast<int>(capabilities_.size()); ++i)
                if (capabilities_[i].width == width && capabilities_[i].height == height)
                    found = i;
            if (found >= 0)
                current_ = found;
        }
    } else {
        const int found = findCapability(type->subtype, width, height);
        if (found >= 0)
            current_ = found;
    }
    return S_OK;
}

HRESULT V4l2CapturePin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request)
{
    const VIDEOINFOHEADER* vih = videoInfo(&m_mt);
    if (!vih)
        return E_UNEXPECTED;
    const auto& c = capabilities_[current_];
    // RGB32 takes 4 bytes per pixel and YUY2 the size from its header: for 640x480, 1228800 and
    // 614400 bytes.
    long size = deliverRgb_ ? c.width * c.height * 4 : static_cast<long>(vih->bmiHeader.biSizeImage);
    if (!deliverRgb_ && c.fourcc == V4L2_PIX_FMT_MJPEG)
        size = c.width * c.height * 4; // compressed frames stay well below this
    request->cBuffers = std::max(request->cBuffers, kSampleBuffers);
    request->cbBuffer = std::max(request->cbBuffer, size);
    ALLOCATOR_PROPERTIES actual {};
    const HRESULT hr = allocator->SetProperties(request, &actual);
    if (FAILED(hr))
        return hr;
    // Success from the allocator does not promise the requested size, so a smaller grant is turned
    // into a failure here.
    return actual.cbBuffer < size ? E_FAIL : S_OK;
}

// Programs the device and starts the camera; an error returned here means that no capture is
// running.
HRESULT V4l2CapturePin::OnThreadCreate()
{
    if (capabilities_.empty())
        return VFW_E_NO_ACCEPTABLE_TYPES;
    const V4l2Capability c = capabilities_[current_];
    V4l2Camera& camera = filter_->camera();
    int error = camera.setFormat(c.fourcc, c.width, c.height, c.fps);
    // The camera may accept a request and still settle on another size. The peer has already
    // agreed to this one, so a different size counts as an error.
    if (error == 0 && (camera.format().width != c.width || camera.format().height != c.height))
        error = EINVAL;
    if (error)
        return hresultFromErrno(error);
    {
        // Drops a frame left over from an earlier run. This has to happen before the camera
        // starts, since the handler may fill the slot at once.
        std::lock_guard<std::mutex> lock(frameMutex_);
        pending_.ready = false;
        deviceLost_ = false;
    }
    // Runs on the camera's thread. The bytes are copied because the mapped buffer goes back to the
    // driver when the handler returns.
    error = camera.start([this](const std::uint8_t* data, std::size_t length, std::int64_t time) {
        std::lock_guard<std::mutex> lock(frameMutex_);
        // Only the newest frame waits; a slow consumer skips the older ones.
        pending_.bytes.assign(data, data + length);
        pending_.time = time;
        pending_.ready = true;
        frameArrived_.notify_one();
    });
    return hresultFromErrno(error);
}

HRESULT V4l2CapturePin::OnThreadDestroy()
{
    // Joins the camera's thread, so the handler, which holds a pointer to this pin, cannot run
    // after this returns.
    filter_->camera().stop();
    return S_OK;
}

// Takes the pending frame, or returns false after one wait slice without one. False does not tell
// a slow camera from a lost one; callers ask isStreaming for that.
bool V4l2CapturePin::waitForFrame(Frame& out)
{
    std::unique_lock<std::mutex> lock(frameMutex_);
    // The condition covers a frame that arrived before the wait began as well as wake-ups without
    // a frame.
    if (!frameArrived_.wait_for(lock, kFrameWaitSlice, [this] { return pending_.ready; }))
        return false;
    // Swapping avoids copying a picture under the lock, and leaves the old storage in the slot for
    // the next frame to reuse.
    std::swap(out.bytes, pending_.bytes);
    out.time = pending_.time;
    pending_.ready = false;
    return true;
}

// Waits for device frames between commands, so that a stop never waits
// behind a sample that has no picture yet.
HRESULT V4l2CapturePin::DoBufferProcessingLoop()
{
    OnThreadStartPlay();
    Command command;
    Frame frame;
    do {
        while (!CheckRequest(&command)) {
            if (!waitForFrame(frame)) {
                // An empty slice is normal while the camera still streams, so the loop goes back
                // to look for commands. Otherwise the device is gone: downstream gets its end of
                // stream, then the graph is told to abort.
                if (!filter_->camera().isStreaming()) {
                    DeliverEndOfStream();
                    m_pFilter->NotifyEvent(EC_ERRORABORT, VFW_E_NOT_FOUND, 0);
                    return VFW_E_NOT_FOUND;
                }
                continue;
            }
            IMediaSample* sample = nullptr;
            // Without a buffer this frame is dropped and commands are looked at again, so a stop
            // that makes the request fail is noticed.
            if (FAILED(GetDeliveryBuffer(&sample, nullptr, nullptr, 0)))
                continue;
            const HRESULT filled = fill(sample, frame);
            HRESULT delivered = S_OK;
            // A frame skipped by fill leaves delivered at S_OK, so one bad picture does not end
            // the loop.
            if (filled == S_OK)
                delivered = Deliver(sample);
            sample->Release();
            // This includes S_FALSE, the success code with which downstream says it wants no more
            // samples.
            if (delivered != S_OK)
                return S_OK;
        }
        // Run and pause are acknowledged and streaming simply goes on. Stop gets no reply here; it
        // only ends the loop.
        if (command == CMD_RUN || command == CMD_PAUSE)
            Reply(S_OK);
        else if (command != CMD_STOP)
            Reply(E_UNEXPECTED);
    } while (command != CMD_STOP);
    return S_FALSE;
}

// Waits for as long as the camera streams, without looking at commands. DoBufferProcessingLoop
// does not use it, but calls waitForFrame and fill itself.
HRESULT V4l2CapturePin::FillBuffer(IMediaSample* sample)
{
    Frame frame;
    while (!waitForFrame(frame))
        if (!filter_->camera().isStreaming())
            return VFW_E_NOT_FOUND;
    return fill(sample, frame);
}

// A frame that does not decode is skipped (S_FALSE: nothing to deliver).
HRESULT V4l2CapturePin::fill(IMediaSample* sample, const Frame& frame)
{
    const std::vector<std::uint8_t>& bytes = frame.bytes;
    const std::int64_t time = frame.time;
    BYTE* out = nullptr;
    if (FAILED(sample->GetPointer(&out)) || !out)
        return E_POINTER;
    const auto& c = capabilities_[current_];
    long length = 0;
    if (deliverRgb_) {
        length = c.width * c.height * 4;
        // The size is tested before converting, because the converter writes the full picture into
        // the sample.
        if (sample->GetSize() < length
            || !converter_.toRgb32BottomUp(c.fourcc, bytes.data(), bytes.size(), c.width, c.height, out, c.width * 4))
            return S_FALSE;
    } else {
        // Device bytes go out as they are, cut to the sample's size if they are longer.
        length = static_cast<long>(std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(sample->GetSize())));
        std::memcpy(out, bytes.data(), static_cast<std::size_t>(length));
    }
    sample->SetActualDataLength(length);
    REFERENCE_TIME start = time;
    // Times count from the camera's first usable frame. A frame at 333330 with 30 frames per
    // second ends at 666663.
    REFERENCE_TIME end = time + frameDuration(c);
    sample->SetTime(&start, &end);
    // Neither YUY2 nor MJPG frames depend on earlier ones, so decoding can start at any of them.
    sample->SetSyncPoint(TRUE);
    return S_OK;
}

// Selects a device format while the filter is stopped. RGB32 is refused here, as it is only a
// converted form and not in the list.
HRESULT V4l2CapturePin::SetFormat(AM_MEDIA_TYPE* type)
{
    CAutoLock lock(m_pFilter->pStateLock());
    if (!type)
        return E_POINTER;
    if (!IsStopped())
        return VFW_E_NOT_STOPPED;
    const VIDEOINFOHEADER* vih = videoInfo(type);
    if (!vih)
        return VFW_E_INVALIDMEDIATYPE;
    const int height = vih->bmiHeader.biHeight < 0 ? -vih->bmiHeader.biHeight : vih->bmiHeader.biHeight;
    const int found = findCapability(type->subtype, vih->bmiHeader.biWidth, height);
    if (found < 0)
        return VFW_E_INVALIDMEDIATYPE;
    // Set before reconnecting, because the new negotiation asks GetMediaType, which offers the
    // capability at this index.
    current_ = found;
    if (IsConnected())
        return m_pFilter->ReconnectPin(this);
    return S_OK;
}

HRESULT V4l2CapturePin::GetFormat(AM_MEDIA_TYPE** type)
{
    CAutoLock lock(m_pFilter->pStateLock());
    if (!type)
        return E_POINTER;
    if (capabilities_.empty())
        return VFW_E_NO_ACCEPTABLE_TYPES;
    CMediaType mt;
    // While connected this is the agreed type, which may be RGB32; otherwise it is the selected
    // device format. The caller receives a newly allocated type and has to free it.
    if (IsConnected())
        mt = m_mt;
    else
        nativeType(capabilities_[current_], &mt);
    *type = CreateMediaType(&mt);
    return *type ? S_OK : E_OUTOFMEMORY;
}

// The second value tells the caller how many bytes GetStreamCaps will write into its caps buffer.
HRESULT V4l2CapturePin::GetNumberOfCapabilities(int* count, int* size)
{
    if (!count || !size)
        return E_POINTER;
    *count = static_cast<int>(capabilities_.size());
    *size = sizeof(VIDEO_STREAM_CONFIG_CAPS);
    return S_OK;
}

HRESULT V4l2CapturePin::GetStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE* caps)
{
    if (!type || !caps)
        return E_POINTER;
    // An index past the end gives S_FALSE rather than an error, so callers can count up until they
    // see it.
    if (index < 0 || index >= static_cast<int>(capabilities_.size()))
        return index < 0 ? E_INVALIDARG : S_FALSE;
    const auto& c = capabilities_[index];
    CMediaType mt;
    nativeType(c, &mt);
    *type = CreateMediaType(&mt);
    if (!*type)
        return E_OUTOFMEMORY;
    auto* cfg = reinterpret_cast<VIDEO_STREAM_CONFIG_CAPS*>(caps);
    std::memset(cfg, 0, sizeof(*cfg));
    cfg->guid = FORMAT_VideoInfo;
    cfg->InputSize = {c.width, c.height};
    // Smallest and largest are equal because each capability is one fixed size and rate; there is
    // no scaling or cropping.
    cfg->MinCroppingSize = cfg->MaxCroppingSize = cfg->MinOutputSize = cfg->MaxOutputSize = {c.width, c.height};
    cfg->MinFrameInterval = cfg->MaxFrameInterval = frameDuration(c);
    return S_OK;
}

// ---- filter

V4l2CaptureFilter::V4l2CaptureFilter(std::shared_ptr<V4l2Io> io, const std::string& path, HRESULT* phr)
    : CSource("V4L2 capture filter", nullptr, CLSID_V4l2CaptureFilter, phr)
    , camera_(std::move(io))
    , lens_(this)
{
    // Opened before the pin is created, because the pin's constructor reads the camera's formats.
    // If opening fails, phr carries the error and the pin ends up with an empty list.
    const int error = camera_.open(path);
    if (error && phr)
        *phr = hresultFromErrno(error);
    pin_ = new V4l2CapturePin(phr, this);
}

V4l2CaptureFilter::~V4l2CaptureFilter()
{
    // The camera's handler points into the pin, so capture must end before the rest of the filter
    // is torn down.
    camera_.stop();
}

HRESULT V4l2CaptureFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IAMVideoProcAmp)
        return GetInterface(static_cast<IAMVideoProcAmp*>(this), ppv);
    // The lens controls live in a separate object because both interfaces have GetRange, Set and
    // Get with the same parameters, and one class could not answer them differently.
    if (riid == IID_IAMCameraControl)
        return GetInterface(static_cast<IAMCameraControl*>(&lens_), ppv);
    return CSource::NonDelegatingQueryInterface(riid, ppv);
}

// Common path for both control interfaces; set says which one asked. The mutex keeps control calls
// from different threads from mixing, and a failed lookup is reported as an unsupported property.
HRESULT V4l2CaptureFilter::range(
    ControlSet set, long property, long* minimum, long* maximum, long* step, long* defaultValue, long* capsFlags)
{
    if (!minimum || !maximum || !step || !defaultValue || !capsFlags)
        return E_POINTER;
    std::lock_guard<std::mutex> lock(controlMutex_);
    CameraControls controls(camera_);
    return controls.getRange(set, property, *minimum, *maximum, *step, *defaultValue, *capsFlags) == 0
        ? S_OK
        : E_PROP_ID_UNSUPPORTED;
}

HRESULT V4l2CaptureFilter::setControl(ControlSet set, long property, long value, long flags)
{
    std::lock_guard<std::mutex> lock(controlMutex_);
    CameraControls controls(camera_);
    // Any failure becomes E_INVALIDARG, so the caller cannot tell an unknown property from a
    // refused value.
    return controls.set(set, property, value, flags) == 0 ? S_OK : E_INVALIDARG;
}

HRESULT V4l2CaptureFilter::getControl(ControlSet set, long property, long* value, long* flags)
{
    if (!value || !flags)
        return E_POINTER;
    std::lock_guard<std::mutex> lock(controlMutex_);
    CameraControls controls(camera_);
    return controls.get(set, property, *value, *flags) == 0 ? S_OK : E_PROP_ID_UNSUPPORTED;
}

HRESULT V4l2CaptureFilter::GetRange(
    long property, long* minimum, long* maximum, long* step, long* defaultValue, long* capsFlags)
{
    return range(ControlSet::VideoProcAmp, property, minimum, maximum, step, defaultValue, capsFlags);
}

HRESULT V4l2CaptureFilter::Set(long property, long value, long flags)
{
    return setControl(ControlSet::VideoProcAmp, property, value, flags);
}

HRESULT V4l2CaptureFilter::Get(long property, long* value, long* flags)
{
    return getControl(ControlSet::VideoProcAmp, property, value, flags);
}

HRESULT V4l2CaptureFilter::LensControls::GetRange(
    long property, long* minimum, long* maximum, long* step, long* defaultValue, long* capsFlags)
{
    // Reaches the same camera and mutex through the owning filter; only the control set differs
    // from the filter's own methods.
    return owner_->range(ControlSet::CameraControl, property, minimum, maximum, step, defaultValue, capsFlags);
}

HRESULT V4l2CaptureFilter::LensControls::Set(long property, long value, long flags)
{
    return owner_->setControl(ControlSet::CameraControl, property, value, flags);
}

HRESULT V4l2CaptureFilter::LensControls::Get(long property, long* value, long* flags)
{
    return owner_->getControl(ControlSet::CameraControl, property, value, flags);
}

} // namespace ov::v4l2
