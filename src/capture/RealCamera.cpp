/*
 * Captures webcam video through a DirectShow graph, behind a thin facade over a shared Impl.
 * buildGraph does the central work: it tears down the previous graph, finds the device, requests a
 * frame size, connects the camera to an RGB32 sample grabber and runs the graph, after which
 * frames reach sink_ on the streaming thread. Changing device or format while running repeats that
 * build with the window and rectangle kept from the last start. Camera controls and the property
 * dialog look up the capture filter in the graph by its name, so they need a start first.
 */
#include "src/capture/RealCamera.h"

#include "src/base/VideoData.h"
#include "src/capture/CameraFormats.h"
#include "src/capture/CameraPropertyDialog.h"
#include "platform/v4l2/CaptureClasses.h"
#include "platform/com/ComRuntime.h"
#include "platform/dshow/IAMCameraInterfaces.h"
#include "platform/dshow/IAMStreamConfig.h"
#include "platform/dshow/ICaptureGraphBuilder2.h"
#include "platform/dshow/IMediaControl.h"
#include "platform/dshow/IMediaEvent.h"
#include "platform/dshow/ISampleGrabber.h"
#include "platform/dshow/IVideoWindow.h"
#include "platform/tracewell/Logger.h"
#include "src/capture/RealCameraImpl.h"
#include "src/capture/VideoDevice.h"

#include <QDebug>

#include <algorithm>

namespace {

constexpr const char* kLogSource = "src\\realcamera";

// Accepts null and clears the pointer, which lets stop() run repeatedly, or after a build that got
// only part of the way.
template <typename T> void releaseAndClear(T*& p)
{
    if (p) {
        p->Release();
        p = nullptr;
    }
}

// The caller owns the returned reference; null stands for a failed creation, whose HRESULT is
// dropped.
template <typename T> T* createInstance(REFCLSID clsid, REFIID iid)
{
    void* p = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, &p)))
        return nullptr;
    return static_cast<T*>(p);
}

// Returns the capture pin's configuration interface with a reference, or null. The lookup's result
// code is not needed because p stays null when nothing is found.
IAMStreamConfig* captureStreamConfig(IBaseFilter* device)
{
    auto* builder = createInstance<ICaptureGraphBuilder2>(CLSID_CaptureGraphBuilder2, IID_ICaptureGraphBuilder2);
    if (!builder)
        return nullptr;
    void* p = nullptr;
    builder->FindInterface(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, device, IID_IAMStreamConfig, &p);
    builder->Release();
    return static_cast<IAMStreamConfig*>(p);
}

// Checks the format type and block size before the cast, since pbFormat can hold other structures
// or be too short. The result points into mt, so it must not be used once mt is freed.
const VIDEOINFOHEADER* videoInfoOf(const AM_MEDIA_TYPE* mt)
{
    if (!mt || mt->majortype != MEDIATYPE_Video || mt->formattype != FORMAT_VideoInfo || !mt->pbFormat
        || mt->cbFormat < sizeof(VIDEOINFOHEADER))
        return nullptr;
    return reinterpret_cast<const VIDEOINFOHEADER*>(mt->pbFormat);
}

// Adds a filter made in-process under a name, logging either failure.
void addHelperFilter(IGraphBuilder* graph, REFCLSID clsid, const char16_t* name, const char* createText, int createLine,
    const char* addText, int addLine)
{
    auto* filter = createInstance<IBaseFilter>(clsid, IID_IBaseFilter);
    if (!filter) {
        OV_LOG(ov::logger::kFailure, kLogSource, createLine, createText);
        return;
    }
    if (FAILED(graph->AddFilter(filter, name)))
        OV_LOG(ov::logger::kFailure, kLogSource, addLine, addText);
    // The graph took its own reference in AddFilter; if adding failed, this release is the one
    // that drops the filter.
    filter->Release();
}

// Depends on buildGraph having added the renderer as "VideoRender"; under another name the lookup
// would fail and the window would be left as it is.
void hideVideoWindow(IGraphBuilder* graph)
{
    IBaseFilter* renderer = nullptr;
    if (FAILED(graph->FindFilterByName(u"VideoRender", &renderer)) || !renderer)
        return;
    void* p = nullptr;
    if (SUCCEEDED(renderer->QueryInterface(IID_IVideoWindow, &p))) {
        auto* window = static_cast<IVideoWindow*>(p);
        // Hidden first, because a window that loses its owner while visible would remain on screen
        // as a separate top-level window.
        window->put_Visible(0);
        window->put_Owner(nullptr);
        window->Release();
    }
    renderer->Release();
}

} // namespace

// ---- implementation

RealCamera::Impl::Impl()
{
    // Registration comes before the first CoCreateInstance, which buildGraph issues.
    ov::v4l2::registerCaptureClasses();
    sink_.setSourceType(kSourceWebcam);
}

RealCamera::Impl::~Impl()
{
    // Members are destroyed after this body, so the graph is stopped while sink_, which the
    // grabber calls, still exists.
    stop();
}

// Safe to repeat: it handles a missing graph and clears what it releases. The device name, formats
// and last frame size are kept, so a later build can reuse them.
void RealCamera::Impl::stop()
{
    running_ = false;
    ended_ = false;
    if (graph_) {
        void* p = nullptr;
        if (SUCCEEDED(graph_->QueryInterface(IID_IMediaControl, &p))) {
            // Streaming has to end before the grabber and graph are released below, as the
            // streaming thread delivers frames through them.
            static_cast<IMediaControl*>(p)->Stop();
            static_cast<IMediaControl*>(p)->Release();
        }
        hideVideoWindow(graph_);
    }
    releaseAndClear(grabber_);
    releaseAndClear(graph_);
    releaseAndClear(cachedTee_);
}

// Without a running graph this returns ended_, which stop() has reset to false. Once an end was
// seen, the answer stays true without reading the event queue again.
bool RealCamera::Impl::streamEnded()
{
    if (!running() || ended_)
        return ended_;
    void* p = nullptr;
    if (FAILED(graph_->QueryInterface(IID_IMediaEvent, &p)) || !p)
        return false;
    auto* events = static_cast<IMediaEvent*>(p);
    long code = 0;
    LONG_PTR param1 = 0, param2 = 0;
    // The zero timeout makes GetEvent return at once when the queue is empty, so polling does not
    // block the calling thread. The loop goes on past an ending event so that the queue is
    // emptied.
    while (events->GetEvent(&code, &param1, &param2, 0) == S_OK) {
        // Each event fetched must have its parameters freed. The log below may still print param1,
        // because for these two codes it is a plain HRESULT and not an allocated object.
        events->FreeEventParams(code, param1, param2);
        // The capture pin ends its stream with EC_ERRORABORT when the device
        // goes away; a stream that completes delivers nothing more either.
        if (code == EC_ERRORABORT || code == EC_COMPLETE) {
            ended_ = true;
            OV_LOG(ov::logger::kWarning, kLogSource, __LINE__,
                "the camera's stream ended (event " << code << ", 0x" << std::hex << std::uint32_t(param1) << std::dec
                                                    << "): the camera was unplugged or failed");
        }
    }
    events->Release();
    return ended_;
}

// FindFilterByName adds a reference, so the caller must release the result. The graph only has to
// exist, not to be running.
IBaseFilter* RealCamera::Impl::findCap()
{
    IBaseFilter* cap = nullptr;
    if (!graph_ || FAILED(graph_->FindFilterByName(u"Cap", &cap)))
        return nullptr;
    return cap;
}

// Adds the device's video formats to target without clearing it first. Entries that fail to read
// or have no usable VIDEOINFOHEADER are skipped.
void RealCamera::Impl::readFormats(IBaseFilter* device, std::vector<DeviceFormat>& target)
{
    IAMStreamConfig* config = captureStreamConfig(device);
    if (!config) {
        OV_LOG(ov::logger::kFailure, kLogSource, 1516, "capture graph find interface IAMStreamConfig failed.");
        return;
    }
    int count = 0, size = 0;
    config->GetNumberOfCapabilities(&count, &size);
    // count starts at 0, so a failed query is handled like a device that lists nothing.
    if (count == 0) {
        OV_LOG(ov::logger::kNotice, kLogSource, 1525, "GetNumberOfCapabilities num is 0.");
        config->Release();
        return;
    }
    for (int i = 0; i < count; ++i) {
        AM_MEDIA_TYPE* mt = nullptr;
        VIDEO_STREAM_CONFIG_CAPS caps {};
        if (FAILED(config->GetStreamCaps(i, &mt, reinterpret_cast<BYTE*>(&caps))) || !mt)
            continue;
        if (const VIDEOINFOHEADER* vih = videoInfoOf(mt))
            CameraFormats::addCapability(target, mt->subtype, vih->bmiHeader.biWidth, vih->bmiHeader.biHeight);
        DeleteMediaType(mt);
    }
    config->Release();
    // A list read into a caller's vector is also copied to formats_, the list that getAllFormat
    // returns and that format indexes refer to.
    if (&target != &formats_)
        formats_ = target;
}

// Asks the capture pin for entry `index` in the size list of subtype_. Leaving early keeps
// whatever format the device already has.
void RealCamera::Impl::applyFormat(IBaseFilter* device, int index)
{
    // GUID_NULL means no subtype was chosen, so there is no size list to index.
    if (subtype_ == GUID_NULL)
        return;
    IAMStreamConfig* config = captureStreamConfig(device);
    if (!config)
        return;
    int count = 0, size = 0;
    config->GetNumberOfCapabilities(&count, &size);
    if (count == 0) {
        OV_LOG(ov::logger::kNotice, kLogSource, 326, "GetNumberOfCapabilities num is 0.");
        config->Release();
        return;
    }
    const DeviceFormat* format = CameraFormats::findFormat(formats_, subtype_);
    if (!format || index < 0 || index >= static_cast<int>(format->sizes.size())) {
        config->Release();
        return;
    }
    // The index counts sizes within one subtype, not device capabilities, so the loop below must
    // find the capability again by subtype and size. With 640x480 wanted, a capability with
    // biHeight -480 matches too.
    const QSize target = format->sizes[index];
    for (int i = 0; i < count; ++i) {
        AM_MEDIA_TYPE* mt = nullptr;
        VIDEO_STREAM_CONFIG_CAPS caps {};
        if (FAILED(config->GetStreamCaps(i, &mt, reinterpret_cast<BYTE*>(&caps))) || !mt)
            continue;
        const VIDEOINFOHEADER* vih = videoInfoOf(mt);
        // Heights compare by magnitude: the list keeps them positive.
        const bool match = vih && mt->subtype == subtype_ && vih->bmiHeader.biWidth == target.width()
            && std::abs(vih->bmiHeader.biHeight) == target.height();
        if (match)
            config->SetFormat(mt);
        // GetStreamCaps allocates mt for each entry, so it is freed whether or not it matched, and
        // only after SetFormat has read it.
        DeleteMediaType(mt);
        // The first match wins, so a size listed twice leads to the same capability from either
        // index.
        if (match)
            break;
    }
    config->Release();
}

// An early return leaves running_ false but keeps the graph and the parts made so far; the next
// stop or build releases them.
void RealCamera::Impl::buildGraph(HWND window, const RECT& rect, const std::wstring& deviceName)
{
    // Must come first, since the pointers assigned below would otherwise overwrite references
    // still held from the previous build.
    stop();
    window_ = window;
    rect_ = rect;

    graph_ = createInstance<IGraphBuilder>(CLSID_FilterGraph, IID_IGraphBuilder);
    if (!graph_) {
        OV_LOG(ov::logger::kFailure, kLogSource, 551, "无法创建过滤器.");
        return;
    }
    // Compared before device_ is overwritten: the cached list survives a rebuild for the same
    // camera but not a change of camera.
    if (deviceName != device_)
        formats_.clear();
    device_ = deviceName;

    IBaseFilter* cap = nullptr;
    // GetSelectCapDevice takes a non-const reference, hence the copy. An empty name selects the
    // first usable device.
    std::wstring name = deviceName;
    VideoDevice::GetSelectCapDevice(&cap, name);
    if (!cap) {
        OV_LOG(ov::logger::kFailure, kLogSource, 562, "在您的系统上没有发现视频设备.");
        return;
    }
    if (FAILED(graph_->AddFilter(cap, u"Cap"))) {
        OV_LOG(ov::logger::kFailure, kLogSource, 573, "无法添加捕获设备.");
        cap->Release();
        return;
    }

    cachedTee_ = createInstance<IBaseFilter>(CLSID_SmartTee, IID_IBaseFilter);
    if (!cachedTee_)
        OV_LOG(ov::logger::kFailure, kLogSource, 581, "create filter CLSID_SmartTee failed.");

    grabber_ = createInstance<ISampleGrabber>(CLSID_SampleGrabber, IID_ISampleGrabber);
    if (!grabber_) {
        OV_LOG(ov::logger::kFailure, kLogSource, 605, "无法创建SampleGrabber(qedit.dll是否注册？).");
        cap->Release();
        return;
    }

    // An empty cache means a first start, a changed device or an earlier read that found nothing.
    if (formats_.empty())
        readFormats(cap, formats_);
    const DeviceFormat* chosen = CameraFormats::findFormat(formats_, subtype_);
    int index = formatIndex_;
    // Falls back to the automatic choice when no index is set, the subtype is not in the list or
    // the index is past its end. With three sizes, index 2 is kept while 3 is replaced.
    if (index == -1 || !chosen || index >= static_cast<int>(chosen->sizes.size())) {
        autoIndex_ = CameraFormats::automaticIndex(formats_, subtype_, defaultWidth_, defaultHeight_);
        index = autoIndex_;
    }
    // Without an automatic match the first size is tried; applyFormat still rejects 0 if the
    // subtype has no sizes.
    if (index == -1)
        index = 0;
    // Has to precede RenderStream, because the pin's format is settled when it connects.
    applyFormat(cap, index);

    // These filters are in the graph before RenderStream so that it can use them for conversion on
    // the way to the grabber. A failure here is logged and the build continues, as the camera may
    // connect without them.
    addHelperFilter(graph_, CLSID_AVIDec, u"AVI Decompressor", "create filter CLSID_AVIDec failed.", 654,
        "add filter CLSID_AVIDec failed.", 660);
    addHelperFilter(graph_, CLSID_AVIDec, u"AVI Decompressor2", "create filter CLSID_AVIDec2 failed.", 667,
        "add filter CLSID_AVIDec2 failed.", 673);
    addHelperFilter(graph_, CLSID_Colour, u"Colour Convers", "create filter CLSID_Colour failed.", 680,
        "add filter CLSID_Colour failed.", 686);
    addHelperFilter(graph_, CLSID_VideoRenderer, u"VideoRender", "create filter CLSID_VideoRenderer failed.", 694,
        "add filter CLSID_VideoRenderer failed.", 700);

    // Limits what the grabber accepts to RGB32, so a camera delivering another format needs a
    // converter in between. It must be set before the pins connect.
    AM_MEDIA_TYPE wanted {};
    wanted.majortype = MEDIATYPE_Video;
    wanted.subtype = MEDIASUBTYPE_RGB32;
    if (FAILED(grabber_->SetMediaType(&wanted))) {
        OV_LOG(ov::logger::kFailure, kLogSource, 725, "无法设置媒体类型.");
        cap->Release();
        return;
    }
    void* p = nullptr;
    IBaseFilter* grabberFilter = nullptr;
    if (SUCCEEDED(grabber_->QueryInterface(IID_IBaseFilter, &p)))
        grabberFilter = static_cast<IBaseFilter*>(p);
    if (!grabberFilter || FAILED(graph_->AddFilter(grabberFilter, u"Grabber"))) {
        OV_LOG(ov::logger::kFailure, kLogSource, 732, "无法添加sample grabber.");
        if (grabberFilter)
            grabberFilter->Release();
        cap->Release();
        return;
    }

    auto* builder = createInstance<ICaptureGraphBuilder2>(CLSID_CaptureGraphBuilder2, IID_ICaptureGraphBuilder2);
    if (!builder) {
        grabberFilter->Release();
        cap->Release();
        return;
    }
    builder->SetFiltergraph(graph_);
    // The result is not tested here; a failed connection shows up below, where the grabber has no
    // connected media type to return.
    builder->RenderStream(nullptr, &MEDIATYPE_Video, static_cast<IUnknown*>(cap), nullptr, grabberFilter);
    builder->Release();
    grabberFilter->Release();

    AM_MEDIA_TYPE connected {};
    if (FAILED(grabber_->GetConnectedMediaType(&connected))) {
        OV_LOG(ov::logger::kFailure, kLogSource, 824, "无法读取连接的媒体类型. ");
        cap->Release();
        return;
    }
    const VIDEOINFOHEADER* vih = videoInfoOf(&connected);
    // The header lies inside connected, so the numbers are copied out before FreeMediaType.
    // Without a readable header they become 0. A top-down image with biHeight -480 yields height
    // 480.
    const int width = vih ? vih->bmiHeader.biWidth : 0;
    const int height = vih ? std::abs(vih->bmiHeader.biHeight) : 0;
    const int bits = vih ? vih->bmiHeader.biBitCount : 0;
    FreeMediaType(connected);
    // From here the index describes the size that was really connected, which may differ from the
    // one requested.
    formatIndex_ = CameraFormats::connectedIndex(formats_, subtype_, width, height);
    // The sink must know the size and be restarted before Run, since the streaming thread may
    // deliver a frame as soon as the graph starts.
    sink_.setFrameSize(width, height);
    sink_.restart();
    grabber_->SetBufferSamples(FALSE);
    grabber_->SetOneShot(FALSE);
    // Method 1 selects BufferCB, which receives each frame's buffer. With buffering and one-shot
    // mode off, the grabber keeps no copy and does not stop after one frame.
    grabber_->SetCallback(&sink_, 1);
    // The graph holds its own reference, and findCap gets the filter back by name when it is
    // needed.
    cap->Release();

    p = nullptr;
    HRESULT hr = graph_->QueryInterface(IID_IMediaControl, &p);
    if (SUCCEEDED(hr)) {
        auto* control = static_cast<IMediaControl*>(p);
        hr = control->Run();
        if (FAILED(hr))
            control->Stop(); // a half-started graph leaves no stream running
        control->Release();
    }
    // hr covers both a missing control interface and a failed Run, so either one ends here with
    // running_ still false.
    if (FAILED(hr)) {
        OV_LOG(ov::logger::kFailure, kLogSource, 876, "视频设备被其它程序占用.");
        return;
    }
    // Set only after Run succeeded, together with the frame figures. 32 bits per pixel gives 4
    // bytes.
    running_ = true;
    width_ = static_cast<unsigned int>(width);
    height_ = static_cast<unsigned int>(height);
    bytesPerPixel_ = static_cast<unsigned int>(bits / 8);
}

// ---- facade

RealCamera::RealCamera()
    : impl_(new Impl)
{
}

RealCamera::RealCamera(const RealCamera& other) = default;
RealCamera& RealCamera::operator=(const RealCamera& other) = default;
// The camera stops when the last copy sharing the Impl is destroyed.
RealCamera::~RealCamera() = default;

void RealCamera::setDataCallback(boost::weak_ptr<SourceDataCallBack>& callback)
{
    impl_->callback_ = callback;
    impl_->sink_.setDataCallback(callback);
}

void RealCamera::setFrameRate(int fps)
{
    impl_->sink_.setFrameRate(fps);
}

void RealCamera::startCapture(HWND window, const RECT rect, std::wstring& deviceName)
{
    // A repeated start for the running device keeps the current graph; its new window and
    // rectangle are ignored.
    if (impl_->running() && deviceName == impl_->device_)
        return;
    impl_->buildGraph(window, rect, deviceName);
}

void RealCamera::startCapture(std::wstring& deviceName)
{
    startCapture(nullptr, RECT {0, 0, 0, 0}, deviceName);
}

void RealCamera::setCurrentDevice(const std::wstring deviceName)
{
    if (deviceName == impl_->device_)
        return;
    // Needed because the name may only be stored below. The next start would then see equal names
    // in buildGraph and keep the old camera's formats.
    impl_->formats_.clear();
    if (impl_->running())
        impl_->buildGraph(impl_->window_, impl_->rect_, deviceName);
    else
        impl_->device_ = deviceName;
}

void RealCamera::stopCamera()
{
    impl_->stop();
}

bool RealCamera::isCaptureing()
{
    // Stays true after the stream ended by itself, until stop() runs; captureEnded tells the two
    // states apart.
    return impl_->running();
}

bool RealCamera::captureEnded()
{
    return impl_->streamEnded();
}

bool RealCamera::deviceListed()
{
    std::vector<VideoDevice::DeviceMsg> devices;
    VideoDevice::EnumVideoDevice(devices);
    const std::wstring& wanted = impl_->device_;
    // An empty name matches the first listed device, yet with no devices the result is still
    // false. Listing reads properties only and does not bind a capture filter.
    return std::any_of(devices.begin(), devices.end(),
        [&](const VideoDevice::DeviceMsg& d) { return wanted.empty() || d.displayName == wanted; });
}

void RealCamera::GetCamaraInfo(unsigned int& width, unsigned int& height, unsigned int& bytesPerPixel)
{
    // These are the figures of the last successful start; neither stopping nor a failed start
    // resets them.
    width = impl_->width_;
    height = impl_->height_;
    bytesPerPixel = impl_->bytesPerPixel_;
}

const std::vector<RealCamera::DeviceFormat>& RealCamera::getAllFormat()
{
    // Refers to the Impl's own list, which a device change clears, so callers that need it for
    // longer should copy it.
    return impl_->formats_;
}

void RealCamera::getCameraSupportFormat(std::wstring deviceName, std::vector<DeviceFormat>& formats)
{
    IBaseFilter* device = nullptr;
    // An empty name reads the first usable device. If none is found, formats is left untouched.
    VideoDevice::GetSelectCapDevice(&device, deviceName);
    if (!device)
        return;
    impl_->readFormats(device, formats);
    device->Release();
}

void RealCamera::setFormat(GUID subtype, int index)
{
    if (subtype == impl_->subtype_ && index == impl_->formatIndex_)
        return;
    impl_->subtype_ = subtype;
    impl_->formatIndex_ = index;
    // The name passed is device_ itself, so buildGraph sees no change of device and keeps the
    // cached formats. When stopped, the choice waits for the next start.
    if (impl_->running())
        impl_->buildGraph(impl_->window_, impl_->rect_, impl_->device_);
}

void RealCamera::getFormat(GUID& subtype, int& index)
{
    subtype = impl_->subtype_;
    index = impl_->formatIndex_;
}

int RealCamera::getCurrentSolution()
{
    // Before a build has settled either index, both are -1 and so is the result.
    return impl_->formatIndex_ != -1 ? impl_->formatIndex_ : impl_->autoIndex_;
}

void RealCamera::setDefaultSize(QSize size)
{
    // Takes effect at the next build that picks a size automatically; a running camera is not
    // rebuilt.
    impl_->defaultWidth_ = size.width();
    impl_->defaultHeight_ = size.height();
}

namespace {

// Indexed by slot minus 10, so the order must follow the lens controls in CameraSettingData.
const char* const kLensDebugNames[7] = {"Pan:", "Tilt:", "Roll:", "Zoom:", "Exposure:", "Iris:", "Focus:"};

// Runs `visit(set, property, pair)` for all 17 pairs in their order.
template <typename Visit> void forEachControl(IBaseFilter* cap, RealCamera::CameraSettingData& data, Visit visit)
{
    // The structure keeps colorEnable last of the ten picture controls, while its property number
    // is 6. So slot 6, whiteBalance, uses property 7 and slot 9 uses property 6.
    static constexpr long kPictureOrder[10] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 6};
    void* p = nullptr;
    // A camera may lack either interface; its pairs are then not visited and keep their values.
    if (SUCCEEDED(cap->QueryInterface(IID_IAMVideoProcAmp, &p))) {
        auto* amp = static_cast<IAMVideoProcAmp*>(p);
        for (int i = 0; i < 10; ++i)
            visit(amp, kPictureOrder[i], data.at(i), i);
        amp->Release();
    }
    p = nullptr;
    if (SUCCEEDED(cap->QueryInterface(IID_IAMCameraControl, &p))) {
        auto* lens = static_cast<IAMCameraControl*>(p);
        // Lens property numbers follow the structure's order, so no table is needed: property 3,
        // zoom, is slot 13.
        for (int i = 0; i < 7; ++i)
            visit(lens, static_cast<long>(i), data.at(10 + i), 10 + i);
        lens->Release();
    }
}

} // namespace

void RealCamera::getCameraSettingData(CameraSettingData& data)
{
    IBaseFilter* cap = impl_->findCap();
    if (!cap)
        return;
    forEachControl(cap, data, [](auto* controls, long property, ControlValue& pair, int slot) {
        long mn, mx, step, def, caps, value, flags;
        // A failing GetRange marks a control the camera does not offer. Its pair stays as the
        // caller passed it, so callers should start from initialised data.
        if (FAILED(controls->GetRange(property, &mn, &mx, &step, &def, &caps)))
            return;
        if (FAILED(controls->Get(property, &value, &flags)))
            return;
        pair.value = static_cast<int>(value);
        pair.flags = static_cast<int>(flags);
        if (slot >= 10)
            qDebug().noquote() << kLensDebugNames[slot - 10] << value;
    });
    cap->Release();
}

void RealCamera::setCameraSettingData(CameraSettingData& data)
{
    IBaseFilter* cap = impl_->findCap();
    if (!cap)
        return;
    forEachControl(cap, data, [](auto* controls, long property, ControlValue& pair, int) {
        long mn, mx, step, def, caps;
        if (FAILED(controls->GetRange(property, &mn, &mx, &step, &def, &caps)))
            return;
        // The range is read afresh from the device for each control, since limits differ between
        // cameras. The flags pass through unchanged.
        controls->Set(property, CameraFormats::valueWithinRange(pair.value, mn, mx, def), pair.flags);
    });
    cap->Release();
}

long RealCamera::showCamaraPropertyWindow(HWND owner)
{
    // Tests the graph and not running_, so the dialog can also open after Run failed, while the
    // filter is still in the graph.
    if (!impl_->graph_)
        return E_FAIL;
    IBaseFilter* cap = nullptr;
    const HRESULT hr = impl_->graph_->FindFilterByName(u"Cap", &cap);
    // A success code with a null filter must not be returned as success, so it becomes E_FAIL.
    if (FAILED(hr) || !cap)
        return FAILED(hr) ? hr : E_FAIL;
    CameraPropertyDialog::showFor(cap, owner);
    cap->Release();
    return 0;
}
