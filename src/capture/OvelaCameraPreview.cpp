/*
 * Runs two separate DirectShow graphs on the OvCap camera: one shows its picture in a window, the
 * other writes picture and sound to an ASF file. Each start call tears down its old graph, adds
 * the filters, sets the camera's format, connects the pins by hand and runs the graph. Output size
 * and window are kept in Impl, so a later call can restart or reformat the preview. References are
 * counted by hand: local ones are released before a start function returns, while the graph keeps
 * its filters alive.
 */
#include "src/capture/OvelaCameraPreview.h"

#include "platform/v4l2/AsfWriter.h"
#include "platform/v4l2/CaptureClasses.h"
#include "platform/v4l2/CaptureGraphBuilder.h"
#include "platform/com/ComRuntime.h"
#include "platform/dshow/IAMStreamConfig.h"
#include "platform/dshow/ICaptureGraphBuilder2.h"
#include "platform/dshow/IMediaControl.h"
#include "platform/dshow/IVideoWindow.h"
#include "platform/tracewell/Logger.h"
#include "src/capture/VideoDevice.h"
#include "src/base/WideText.h"

namespace {

constexpr const char* kLogSource = "src\\ovelacamerapreview";
// In 100-ns units: 10000000 / 15, cut to a whole number.
constexpr REFERENCE_TIME kRecordFrameDuration = 666666; // 15 frames per second
constexpr int kAsfProfileVersion8 = 0x00080000;
constexpr int kAsfProfileIndex = 26;

// The caller owns the returned reference. T must be the interface that iid names, because the
// result is cast from an untyped pointer.
template <typename T> T* createInstance(REFCLSID clsid, REFIID iid)
{
    void* p = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, &p)))
        return nullptr;
    return static_cast<T*>(p);
}

// Accepts a null object and answers null, so calls can follow a failed creation. The caller
// releases the result.
template <typename T> T* queryInterface(IUnknown* object, REFIID iid)
{
    void* p = nullptr;
    if (!object || FAILED(object->QueryInterface(iid, &p)))
        return nullptr;
    return static_cast<T*>(p);
}

// Takes the pointer by reference to clear the caller's copy, which makes a second call harmless.
template <typename T> void releaseAndClear(T*& p)
{
    if (p) {
        p->Release();
        p = nullptr;
    }
}

// Finds the renderer by the name startPreview gave it, so the two strings must stay equal. A graph
// without such a filter, like the recording one, yields null. The renderer's reference can go at
// once, as the window interface holds its own.
IVideoWindow* videoWindowOf(IGraphBuilder* graph)
{
    IBaseFilter* renderer = nullptr;
    if (FAILED(graph->FindFilterByName(u"VideoRender", &renderer)) || !renderer)
        return nullptr;
    auto* window = queryInterface<IVideoWindow>(renderer, IID_IVideoWindow);
    renderer->Release();
    return window;
}

// Serves both graphs and does nothing for a null one. The graph stops first; then the video window
// is hidden and detached from its owner, which must happen before the graph goes, or the owner
// would be left with a child window whose filter is disappearing.
void stopGraph(IGraphBuilder*& graph)
{
    if (!graph)
        return;
    if (auto* control = queryInterface<IMediaControl>(graph, IID_IMediaControl)) {
        control->Stop();
        control->Release();
    }
    if (IVideoWindow* window = videoWindowOf(graph)) {
        window->put_Visible(0);
        window->put_Owner(nullptr);
        window->Release();
    }
    releaseAndClear(graph);
}

// The capture format of the camera's pin at the output size; optionally a
// frame duration too. A failure leaves the camera's own format.
void setCaptureFormat(IBaseFilter* camera, int width, int height, REFERENCE_TIME frameDuration)
{
    auto* builder = createInstance<ICaptureGraphBuilder2>(CLSID_CaptureGraphBuilder2, IID_ICaptureGraphBuilder2);
    if (!builder)
        return;
    void* p = nullptr;
    // The result code is not needed: p starts as null and is tested instead.
    builder->FindInterface(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, camera, IID_IAMStreamConfig, &p);
    builder->Release();
    auto* config = static_cast<IAMStreamConfig*>(p);
    if (!config)
        return;
    AM_MEDIA_TYPE* mt = nullptr;
    if (SUCCEEDED(config->GetFormat(&mt)) && mt) {
        // The format block may be viewed as a VIDEOINFOHEADER only if its type says so and it is
        // large enough to hold one.
        if (mt->formattype == FORMAT_VideoInfo && mt->pbFormat && mt->cbFormat >= sizeof(VIDEOINFOHEADER)) {
            auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(mt->pbFormat);
            vih->bmiHeader.biWidth = width;
            vih->bmiHeader.biHeight = height;
            // Four bytes per pixel: 320x240 gives 307200.
            vih->bmiHeader.biSizeImage = static_cast<DWORD>(width) * height * 4;
            // A duration of 0 keeps the one the camera reported.
            if (frameDuration > 0)
                vih->AvgTimePerFrame = frameDuration;
            config->SetFormat(mt);
        }
        // GetFormat allocated the structure and its format block; both are freed here whether or
        // not the camera took the change.
        DeleteMediaType(mt);
    }
    config->Release();
}

// Creates a filter and adds it to the graph, logging each failure under its own text and number. A
// failed creation leaves *kept untouched, so the caller must set it to null beforehand.
HRESULT addCreated(IGraphBuilder* graph, REFCLSID clsid, const char16_t* name, const char* createText, int createLine,
    const char* addText, int addLine, IBaseFilter** kept)
{
    auto* filter = createInstance<IBaseFilter>(clsid, IID_IBaseFilter);
    if (!filter) {
        OV_LOG(ov::logger::kFailure, kLogSource, createLine, createText);
        return E_FAIL;
    }
    const HRESULT hr = graph->AddFilter(filter, name);
    if (FAILED(hr))
        OV_LOG(ov::logger::kFailure, kLogSource, addLine, addText);
    // The filter is handed over even when AddFilter failed, so a caller that passes kept must
    // release it in either case.
    if (kept)
        *kept = filter;
    else
        filter->Release();
    return hr;
}

// Null entries are skipped, which lets the start functions list everything they might have
// obtained.
void releaseAll(std::initializer_list<IUnknown*> objects)
{
    for (IUnknown* o : objects)
        if (o)
            o->Release();
}

} // namespace

class OvelaCameraPreview::Impl {
public:
    // Registration comes before any graph can ask for one of the classes.
    Impl() { ov::v4l2::registerCaptureClasses(); }
    ~Impl()
    {
        stopGraph(preview_);
        stopGraph(record_);
    }

    long startPreview(HWND window, const RECT& rect);
    long startRecord(const wchar_t* path);
    void setFrameRate(int fps);

    // Stays set after a start that failed later than the graph's creation, until the next start or
    // stop. Non-null therefore means a graph exists, not that it runs.
    IGraphBuilder* preview_ = nullptr;
    IGraphBuilder* record_ = nullptr;
    int sizeValue_ = 0;
    // Window and rectangle of the last startPreview, kept so that setSize can start again in the
    // same place.
    HWND window_ = nullptr;
    RECT rect_ {0, 0, 0, 0};
    // Read when a graph is built and when the frame rate changes; a new value alone alters no
    // existing graph.
    int width_ = 320;
    int height_ = 240;
};

// Connects camera, Smart Tee and renderer, then places the video window inside the given one.
// Returns 0 or a failure code.
long OvelaCameraPreview::Impl::startPreview(HWND window, const RECT& rect)
{
    stopGraph(preview_);
    window_ = window;
    // When setSize calls, rect refers to rect_ itself and this assigns it to itself.
    rect_ = rect;
    preview_ = createInstance<IGraphBuilder>(CLSID_FilterGraph, IID_IGraphBuilder);
    if (!preview_) {
        OV_LOG(ov::logger::kFailure, kLogSource, 119, "无法创建过滤器.");
        return E_FAIL;
    }
    IBaseFilter* camera = nullptr;
    VideoDevice::GetOvCapDevice(&camera);
    if (!camera) {
        OV_LOG(ov::logger::kFailure, kLogSource, 128, "在您的系统上没有发现OV虚拟摄像头.");
        return E_FAIL;
    }
    if (FAILED(preview_->AddFilter(camera, u"OvCap"))) {
        OV_LOG(ov::logger::kFailure, kLogSource, 136, "无法添加捕获设备.");
        camera->Release();
        return E_FAIL;
    }
    // Set before the pins are connected, since the connection settles the format that flows
    // between them.
    setCaptureFormat(camera, width_, height_, 0);

    IBaseFilter* tee = nullptr;
    IBaseFilter* renderer = nullptr;
    // The results of these three calls are not checked; a filter that could not be created shows
    // up below as a missing pin.
    addCreated(preview_, CLSID_SmartTee, u"SmartTee", "ovgraph create filter CLSID_SmartTee failed.", 176,
        "ovgraph  add filter CLSID_SmartTee failed.", 182, &tee);
    // Neither kept nor connected here. DirectShow's Connect can draw on filters already in the
    // graph to bridge differing formats.
    addCreated(preview_, CLSID_Colour, u"Colour Convers", "ovgraph create filter CLSID_Colour failed.", 189,
        "ovgraph  add filter CLSID_Colour failed.", 195, nullptr);
    addCreated(preview_, CLSID_VideoRenderer, u"VideoRender", "ovgraph create filter CLSID_VideoRenderer failed.", 202,
        "ovgraph  add filter CLSID_VideoRenderer failed.", 208, &renderer);

    IPin* cameraOut = ov::v4l2::filterPin(camera, PINDIR_OUTPUT, 0);
    IPin* teeIn = tee ? ov::v4l2::filterPin(tee, PINDIR_INPUT, 0) : nullptr;
    // Output 1 is the Smart Tee's preview pin; recording uses output 0, the capture pin.
    IPin* teePreview = tee ? ov::v4l2::filterPin(tee, PINDIR_OUTPUT, 1) : nullptr;
    IPin* rendererIn = renderer ? ov::v4l2::filterPin(renderer, PINDIR_INPUT, 0) : nullptr;
    // Only the last branch changes this. Each earlier one logs the first step that failed, and all
    // of them meet at the common release.
    long result = E_FAIL;
    if (!cameraOut || !teeIn || !teePreview || !rendererIn) {
        OV_LOG(ov::logger::kFailure, kLogSource, 217, "ovgraph 获取pin失败.");
    } else if (FAILED(preview_->Connect(cameraOut, teeIn))) {
        OV_LOG(ov::logger::kFailure, kLogSource, 223, "ovgraph 连接SmartTee失败.");
    } else if (FAILED(preview_->Connect(teePreview, rendererIn))) {
        OV_LOG(ov::logger::kFailure, kLogSource, 229, "ovgraph 连接VideoRender失败.");
    } else if (IVideoWindow* video = videoWindowOf(preview_); !video) {
        OV_LOG(ov::logger::kFailure, kLogSource, 236, "Could not get video window interface.");
    } else {
        // The owner comes first so that the position counts from its client area. A rect of 10,
        // 20, 330, 260 gives a window of 320x240 at 10, 20.
        video->put_Owner(window);
        video->put_Left(rect.left);
        video->put_Top(rect.top);
        video->put_Width(rect.right - rect.left);
        video->put_Height(rect.bottom - rect.top);
        video->put_Visible(-1);
        video->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS);
        video->Release();
        auto* control = queryInterface<IMediaControl>(preview_, IID_IMediaControl);
        const HRESULT hr = control ? control->Run() : E_NOINTERFACE;
        if (control)
            control->Release();
        if (FAILED(hr))
            OV_LOG(ov::logger::kFailure, kLogSource, 257, "视频设备被其它程序占用.");
        // Run may succeed with a code other than 0, such as S_FALSE while the graph is still
        // starting; callers see 0 for each success.
        result = FAILED(hr) ? hr : 0;
    }
    // Drops the local references alone; the graph holds its own to the filters added to it.
    releaseAll({cameraOut, teeIn, teePreview, rendererIn, tee, renderer, camera});
    return result;
}

// Records through the tee's capture pin into an ASF writer, with the camera's second output as
// sound. The writer must be configured before its pins are fetched. Returns 0 or a failure code.
long OvelaCameraPreview::Impl::startRecord(const wchar_t* path)
{
    stopGraph(record_);
    record_ = createInstance<IGraphBuilder>(CLSID_FilterGraph, IID_IGraphBuilder);
    if (!record_) {
        OV_LOG(ov::logger::kFailure, kLogSource, 454, "无法创建过滤器.");
        return E_FAIL;
    }
    IBaseFilter* camera = nullptr;
    VideoDevice::GetOvCapDevice(&camera);
    if (!camera) {
        OV_LOG(ov::logger::kFailure, kLogSource, 465, "在您的系统上没有发现OV虚拟摄像头.");
        return E_FAIL;
    }
    if (FAILED(record_->AddFilter(camera, u"OvCap"))) {
        OV_LOG(ov::logger::kFailure, kLogSource, 473, "无法添加捕获设备.");
        camera->Release();
        return E_FAIL;
    }
    setCaptureFormat(camera, width_, height_, kRecordFrameDuration);

    IBaseFilter* tee = nullptr;
    addCreated(record_, CLSID_SmartTee, u"SmartTee", "ovgraph create filter CLSID_SmartTee failed.", 514,
        "ovgraph  add filter CLSID_SmartTee failed.", 520, &tee);

    // Needed only to create the writer for the file and put it into the graph.
    auto* builder = createInstance<ICaptureGraphBuilder2>(CLSID_CaptureGraphBuilder2, IID_ICaptureGraphBuilder2);
    if (!builder) {
        OV_LOG(ov::logger::kFailure, kLogSource, 527, "Could not create capture graph builder2");
        releaseAll({tee, camera});
        return E_FAIL;
    }
    if (FAILED(builder->SetFiltergraph(record_))) {
        OV_LOG(ov::logger::kFailure, kLogSource, 534, "Could not set filtergraph on capture graph builder2");
        releaseAll({builder, tee, camera});
        return E_FAIL;
    }
    IBaseFilter* writer = nullptr;
    // A null path is passed on as an empty name, leaving it to SetOutputFileName to accept or
    // refuse it.
    const std::u16string file = utf16FromWide(path ? std::wstring(path) : std::wstring());
    if (FAILED(builder->SetOutputFileName(&MEDIASUBTYPE_Asf, file.c_str(), &writer, nullptr)) || !writer) {
        OV_LOG(ov::logger::kFailure, kLogSource, 546, "Could not create/hookup mux and writer");
        releaseAll({builder, tee, camera});
        return E_FAIL;
    }
    // Released as soon as the writer exists, so the exits below no longer list it.
    builder->Release();

    // The writer's profile: Windows Media 8 system profile 26 with its video
    // stream set to the output size.
    auto* config = queryInterface<ov::v4l2::IConfigAsfWriter>(writer, ov::v4l2::IID_IConfigAsfWriter);
    if (!config) {
        releaseAll({writer, tee, camera});
        return E_FAIL;
    }
    ov::v4l2::AsfProfile profile;
    // Indexes start at 0, so profile 26 needs a count of at least 27.
    HRESULT hr = ov::v4l2::asfSystemProfileCount(kAsfProfileVersion8) > kAsfProfileIndex
        ? ov::v4l2::loadAsfSystemProfile(kAsfProfileVersion8, kAsfProfileIndex, &profile)
        : E_FAIL;
    if (SUCCEEDED(hr)) {
        // Size and duration repeat what setCaptureFormat asked of the camera, so both ends agree.
        // At 320x240 the image size is 307200, and the bit rate takes the same number.
        profile.width = width_;
        profile.height = height_;
        profile.imageSize = static_cast<long>(width_) * height_ * 4;
        profile.videoBitrate = profile.imageSize;
        profile.frameDuration = kRecordFrameDuration;
        hr = config->ConfigureFilterUsingProfile(profile);
    }
    config->Release();
    if (FAILED(hr)) {
        releaseAll({writer, tee, camera});
        return hr;
    }

    // On the camera and on the writer, pin 0 carries video and pin 1 audio.
    IPin* muxAudioIn = ov::v4l2::filterPin(writer, PINDIR_INPUT, 1);
    IPin* cameraOut = ov::v4l2::filterPin(camera, PINDIR_OUTPUT, 0);
    IPin* teeIn = tee ? ov::v4l2::filterPin(tee, PINDIR_INPUT, 0) : nullptr;
    IPin* teeOut = tee ? ov::v4l2::filterPin(tee, PINDIR_OUTPUT, 0) : nullptr;
    IPin* cameraAudioOut = ov::v4l2::filterPin(camera, PINDIR_OUTPUT, 1);
    IPin* muxIn = ov::v4l2::filterPin(writer, PINDIR_INPUT, 0);
    long result = E_FAIL;
    // All six pins are required, so a camera without an audio output can't be recorded.
    if (!muxAudioIn || !cameraOut || !teeIn || !teeOut || !cameraAudioOut || !muxIn) {
        OV_LOG(ov::logger::kFailure, kLogSource, 617, "录制获取pin失败.");
    } else if (FAILED(record_->Connect(cameraOut, teeIn))) {
        OV_LOG(ov::logger::kFailure, kLogSource, 623, "录制连接SmartTee失败.");
    } else if (FAILED(record_->Connect(teeOut, muxIn))) {
        OV_LOG(ov::logger::kFailure, kLogSource, 629, "录制连接pMuxIn失败.");
    } else if (FAILED(record_->Connect(cameraAudioOut, muxAudioIn))) {
        OV_LOG(ov::logger::kFailure, kLogSource, 635, "录制连接pMuxAudioIn失败.");
    } else {
        auto* control = queryInterface<IMediaControl>(record_, IID_IMediaControl);
        hr = control ? control->Run() : E_NOINTERFACE;
        if (control)
            control->Release();
        if (FAILED(hr))
            OV_LOG(ov::logger::kFailure, kLogSource, 645, "录制graph Run失败.");
        result = FAILED(hr) ? hr : 0;
    }
    releaseAll({muxAudioIn, cameraOut, teeIn, teeOut, cameraAudioOut, muxIn, writer, tee, camera});
    return result;
}

// Changes the preview alone; the recording keeps its fixed duration. Without a preview graph the
// rate is not remembered for a later start.
void OvelaCameraPreview::Impl::setFrameRate(int fps)
{
    if (!preview_ || fps <= 0)
        return;
    IBaseFilter* camera = nullptr;
    // The name must match the one under which startPreview added the camera.
    if (FAILED(preview_->FindFilterByName(u"OvCap", &camera)) || !camera)
        return;
    auto* control = queryInterface<IMediaControl>(preview_, IID_IMediaControl);
    // Stopped around the change because a capture pin generally refuses a new format while it
    // streams.
    if (control)
        control->Stop();
    // The duration in 100-ns units: 30 frames per second gives 333333. The current output size is
    // applied too, so an earlier setOutSize takes effect here.
    setCaptureFormat(camera, width_, height_, 10000000 / fps);
    if (control) {
        control->Run();
        control->Release();
    }
    camera->Release();
}

OvelaCameraPreview::OvelaCameraPreview()
    : impl_(new Impl)
{
}

OvelaCameraPreview::OvelaCameraPreview(const OvelaCameraPreview& other) = default;
OvelaCameraPreview& OvelaCameraPreview::operator=(const OvelaCameraPreview& other) = default;
OvelaCameraPreview::~OvelaCameraPreview() = default;

// Only stores the size; it is used by the next start of either graph or the next setFrameRate on a
// preview.
void OvelaCameraPreview::setOutSize(int width, int height)
{
    impl_->width_ = width;
    impl_->height_ = height;
}

long OvelaCameraPreview::startPreview(HWND window, const RECT rect)
{
    return impl_->startPreview(window, rect);
}

void OvelaCameraPreview::stopPreview()
{
    // A recording goes on, as it has its own graph. With preview_ cleared, setSize no longer
    // restarts anything.
    stopGraph(impl_->preview_);
}

void OvelaCameraPreview::setFrameRate(int fps)
{
    impl_->setFrameRate(fps);
}

// Restarts a running preview when the value changes (nothing else reads it).
void OvelaCameraPreview::setSize(int size)
{
    if (size == impl_->sizeValue_)
        return;
    // Remembered even without a preview, so repeating the same value after a later start causes no
    // restart.
    impl_->sizeValue_ = size;
    if (impl_->preview_)
        impl_->startPreview(impl_->window_, impl_->rect_);
}

long OvelaCameraPreview::startRecordPreview(const wchar_t* filePath)
{
    return impl_->startRecord(filePath);
}

void OvelaCameraPreview::stopRecord()
{
    // Leaves the preview alone and may be called when nothing is recording.
    stopGraph(impl_->record_);
}
