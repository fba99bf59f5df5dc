/*
 * Lists video input devices and the formats they offer, and records a number of frames from one of
 * them into numbered files. Listing formats and capturing find the device by its friendly name; a
 * capture then sets the format, connects camera, sample grabber and null renderer in a filter
 * graph and runs it. Frames pass from the streaming thread through a collector, which counts and
 * times them, into a bounded queue that a writer thread empties to disk. The graph has to be
 * stopped before the queue is finished and the count is read. Failures come back as false or null
 * with a text in the error argument.
 */
#include "tools/vcam-probe/CameraProbe.h"

#include "platform/dshow/CMediaType.h"
#include "platform/dshow/ComInit.h"
#include "platform/com/ComRuntime.h"
#include "tools/vcam-probe/FramePicture.h"
#include "platform/dshow/IAMStreamConfig.h"
#include "platform/dshow/ICreateDevEnum.h"
#include "platform/dshow/IFilterGraph.h"
#include "platform/dshow/IMediaControl.h"
#include "platform/dshow/IMediaEvent.h"
#include "platform/dshow/ISampleGrabber.h"
#include "platform/basekit/TextCodec.h"

#include <QBuffer>
#include <QByteArray>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <pthread.h>
#include <thread>
#include <unistd.h>
#include <iomanip>
#include <mutex>
#include <sstream>

namespace {

using Clock = std::chrono::steady_clock;

// Releases an interface pointer when it goes out of scope.
template <typename T> class Ref {
public:
    Ref() = default;
    // Takes over the reference the caller holds and adds none, so the pointer must not be released
    // elsewhere.
    explicit Ref(T* p)
        : p_(p)
    {
    }
    ~Ref()
    {
        if (p_)
            p_->Release();
    }
    // A copy would release the same reference twice.
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    // Both out() and addr() expose the raw slot for calls that fill in a pointer. Use them on an
    // empty Ref only: a pointer already held would be overwritten without being released.
    void** out() { return reinterpret_cast<void**>(&p_); }
    T** addr() { return &p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

std::string utf8(const std::u16string& text)
{
    return ov::common::tools::utf16_to_utf8(text);
}

// Eight digits with leading zeros, so E_FAIL reads 0x80004005. The cast is there because %X takes
// an unsigned value.
std::string hex(HRESULT hr)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

std::string subtypeName(const GUID& subtype)
{
    const struct {
        const GUID* guid;
        const char* name;
    } known[] = {{&MEDIASUBTYPE_RGB24, "RGB24"}, {&MEDIASUBTYPE_RGB32, "RGB32"}, {&MEDIASUBTYPE_I420, "I420"},
        {&MEDIASUBTYPE_YUY2, "YUY2"}, {&MEDIASUBTYPE_MJPG, "MJPG"}, {&MEDIASUBTYPE_RGB565, "RGB565"},
        {&MEDIASUBTYPE_RGB555, "RGB555"}};
    for (const auto& entry : known)
        if (*entry.guid == subtype)
            return entry.name;
    // A subtype outside the table is still listed, by its GUID.
    return guidToString(subtype);
}

// Returns the format block as a video header, or null unless the type says it is one, the block is
// large enough and it is there. The result points into the type's own memory and is dead once that
// type is freed or changed.
const VIDEOINFOHEADER* videoInfo(const AM_MEDIA_TYPE& type)
{
    if (type.formattype != FORMAT_VideoInfo || type.cbFormat < sizeof(VIDEOINFOHEADER) || !type.pbFormat)
        return nullptr;
    return reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat);
}

// Finds the filter's first output pin. The caller owns the returned reference; null means the
// filter has none or cannot list its pins.
IPin* outputPin(IBaseFilter* filter)
{
    Ref<IEnumPins> pins;
    if (FAILED(filter->EnumPins(pins.addr())) || !pins)
        return nullptr;
    IPin* pin = nullptr;
    while (pins->Next(1, &pin, nullptr) == S_OK) {
        // Starts as input, so a pin whose direction cannot be read is passed over.
        PIN_DIRECTION direction = PINDIR_INPUT;
        pin->QueryDirection(&direction);
        if (direction == PINDIR_OUTPUT)
            return pin;
        // Next() handed over a reference with each pin, and those not returned have to give it
        // back here.
        pin->Release();
    }
    return nullptr;
}

// Null when there is no pin of that name; otherwise the caller owns the reference.
IPin* namedPin(IBaseFilter* filter, const char16_t* name)
{
    IPin* pin = nullptr;
    filter->FindPin(name, &pin);
    return pin;
}

// One requested format in the two forms needed: the first three fields fill the media type for the
// camera, the last tells FramePicture how to read the bytes.
struct Layout {
    GUID subtype;
    WORD bits;
    DWORD compression;
    FramePicture::Layout picture;
};

Layout layoutOf(ProbeOptions::Format format)
{
    switch (format) {
    case ProbeOptions::Format::RGB24:
        return {MEDIASUBTYPE_RGB24, 24, BI_RGB, FramePicture::Layout::RGB24};
    case ProbeOptions::Format::RGB32:
        return {MEDIASUBTYPE_RGB32, 32, BI_RGB, FramePicture::Layout::RGB32};
    case ProbeOptions::Format::I420:
        break;
    }
    // I420 has a full plane of Y and quarter-size planes of U and V, hence 8 + 2 + 2 = 12 bits a
    // pixel. A 640x480 frame takes 307200 + 2 * 76800 = 460800 bytes.
    return {MEDIASUBTYPE_I420, 12, MAKEFOURCC('I', '4', '2', '0'), FramePicture::Layout::I420};
}

// Writes each frame to its file as it comes, on a thread of its own, so the
// streaming thread never waits on the disk and at most a few frames are held
// in memory however many were asked for.
class FrameSink {
public:
    // Starts the writer thread at once. The options are kept by reference and must outlive the
    // sink.
    FrameSink(const ProbeOptions& options, FramePicture::Layout picture)
        : options_(options)
        , picture_(picture)
        , writer_([this] { writeLoop(); })
    {
        // Linux allows 15 characters for a thread name.
        pthread_setname_np(writer_.native_handle(), "frame-writer");
    }
    // Joins the writer on every way out, since destroying a thread that is still joinable ends the
    // program.
    ~FrameSink() { finish(); }

    // Blocks the caller while the queue is full: a slow disk slows the
    // delivery down instead of filling the memory.
    void push(std::vector<BYTE> frame)
    {
        std::unique_lock lock(mutex_);
        // Waiting also ends on stop_, so a caller blocked on a full queue is let go when the sink
        // finishes; its frame is then dropped.
        space_.wait(lock, [&] { return queue_.size() < kQueueFrames || stop_; });
        if (stop_)
            return;
        queue_.push_back(std::move(frame));
        work_.notify_one();
    }
    // Waits until every queued frame is written; the first failure, if any.
    std::string finish()
    {
        {
            // Both conditions are woken: the writer may be waiting for work and a push for room.
            std::lock_guard lock(mutex_);
            stop_ = true;
            work_.notify_all();
            space_.notify_all();
        }
        // A second call, such as the destructor's after an explicit finish(), finds the thread
        // joined already and just returns the same result.
        if (writer_.joinable())
            writer_.join();
        // Read without the lock, because the writer is the only one to set it and has ended by
        // now.
        return error_;
    }

private:
    // Bounds the memory: at 1280x720 in RGB32 a frame is 3686400 bytes, so a full queue holds
    // about 15 MB.
    static constexpr std::size_t kQueueFrames = 4;

    void writeLoop()
    {
        // The index counts frames taken from the queue, so file numbers follow the order of
        // arrival from 0.
        for (std::size_t index = 0;; ++index) {
            std::vector<BYTE> frame;
            {
                std::unique_lock lock(mutex_);
                work_.wait(lock, [&] { return !queue_.empty() || stop_; });
                // An empty queue here means stop_ is set. Frames still queued at that moment are
                // written first, as the loop leaves only when nothing remains.
                if (queue_.empty())
                    return;
                frame = std::move(queue_.front());
                queue_.pop_front();
                space_.notify_one();
            }
            // The lock is released by now, so push() can go on during the disk work. After a
            // failure the remaining frames are still taken out but not written, which keeps push()
            // from blocking for good.
            if (error_.empty())
                write(index, frame);
        }
    }

    void write(std::size_t index, const std::vector<BYTE>& bytes)
    {
        char name[32];
        // Four digits are the least, not the limit: index 7 gives frame-0007.png and 12345 gives
        // frame-12345.png. Even a 20-digit index fits the 32 bytes.
        std::snprintf(name, sizeof name, "frame-%04zu.%s", index, options_.raw ? "raw" : "png");
        // The folder's bytes as given: a name that is not UTF-8 must not be
        // turned into another one on its way to the file system.
        const std::string path = options_.outDir + "/" + name;
        if (options_.raw) {
            if (!writeFile(path, bytes.data(), bytes.size()))
                error_ = "cannot write " + path + ": " + std::strerror(errno);
            return;
        }
        const QImage image
            = FramePicture::toImage(picture_, options_.width, options_.height, bytes.data(), bytes.size());
        // The picture is encoded in memory first, so a frame that cannot be encoded leaves no
        // file, and the file itself goes through writeFile() as raw frames do.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // The fastest compression: far smaller than raw frames, and the
        // writer keeps up with the camera.
        if (image.isNull() || !image.save(&buffer, "PNG", 80)) {
            error_ = "cannot make a picture of frame " + std::to_string(index) + " (" + std::to_string(bytes.size())
                + " bytes)";
            return;
        }
        if (!writeFile(path, reinterpret_cast<const BYTE*>(png.constData()), std::size_t(png.size())))
            error_ = "cannot write " + path + ": " + std::strerror(errno);
    }

    static bool writeFile(const std::string& path, const BYTE* data, std::size_t size)
    {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        std::size_t done = 0;
        // write() may take only part of the data, so it is repeated from where it stopped. An
        // interruption by a signal is tried again; a result of 0 ends the loop, which could
        // otherwise run forever.
        while (done < size) {
            const ssize_t n = ::write(fd, data + done, size - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += std::size_t(n);
        }
        // close() may change errno, so the cause of a failed write is kept for the caller's
        // message.
        const int cause = errno;
        const bool closed = close(fd) == 0;
        errno = cause;
        return done == size && closed;
    }

    const ProbeOptions& options_;
    FramePicture::Layout picture_;
    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable space_;
    std::deque<std::vector<BYTE>> queue_;
    bool stop_ = false;
    std::string error_;
    // Declared last, so it is also built last: the thread starts running in the constructor and
    // uses the mutex, the queue and the flags above.
    std::thread writer_;
};

// Counts the first frames that arrive on the streaming thread and hands them
// to the sink.
class FrameCollector final : public ISampleGrabberCB {
public:
    // Keeps a reference to the sink, which has to outlive the collector.
    FrameCollector(int wanted, FrameSink& sink)
        : wanted_(wanted)
        , sink_(sink)
    {
    }
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_ISampleGrabberCB) {
            *ppv = static_cast<ISampleGrabberCB*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // Lives on the stack of the capture, which stops the graph before it goes.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    // Not used here: the callback is installed with mode 1, which selects BufferCB.
    HRESULT SampleCB(double, IMediaSample*) override { return S_OK; }
    HRESULT BufferCB(double, BYTE* buffer, long length) override
    {
        {
            std::lock_guard lock(mutex_);
            // Frames beyond the wanted number are ignored, so the count and the measured time
            // cover the wanted ones only.
            if (int(times_.size()) >= wanted_ || !buffer || length < 0)
                return S_OK;
            times_.push_back(Clock::now());
        }
        // Copies the frame, as the buffer belongs to the caller only for this call. The push is
        // made outside the lock because it can block on a slow disk, and wait() must be able to
        // look at the count meanwhile.
        sink_.push(std::vector<BYTE>(buffer, buffer + length));
        changed_.notify_all();
        return S_OK;
    }
    // Waits until all frames are in, or no frame came for `quiet`.
    void wait(std::chrono::milliseconds firstFrame, std::chrono::milliseconds quiet)
    {
        std::unique_lock lock(mutex_);
        std::size_t seen = 0;
        auto limit = firstFrame;
        // Each new frame starts a fresh limit. With limits of 10 s and 5 s, three frames wanted
        // and arrivals at 9 s and 13 s only, the wait gives up at 18 s.
        while (int(times_.size()) < wanted_) {
            if (!changed_.wait_for(lock, limit, [&] { return times_.size() > seen; }))
                return;
            seen = times_.size();
            limit = quiet;
        }
    }
    // Arrival time of each accepted frame; its size is the count. The capture reads it without the
    // lock, after the graph has stopped.
    std::vector<Clock::time_point> times_;

private:
    int wanted_;
    FrameSink& sink_;
    std::mutex mutex_;
    std::condition_variable changed_;
};

// Checks, before any frame is asked for, that the output folder (its bytes
// as given) is a folder we can write into, or can be made in one; nothing
// is created yet, so a refused format leaves no folder behind.
bool checkFolder(const std::string& folder, std::string* error)
{
    std::error_code ec;
    std::filesystem::path at(folder);
    while (!at.empty() && !std::filesystem::exists(at, ec) && at.has_parent_path() && at != at.parent_path())
        at = at.parent_path();
    if (at.empty())
        at = ".";
    if (!std::filesystem::is_directory(at, ec)) {
        *error = "cannot use " + folder + " as the output folder: " + at.string() + " is not a folder";
        return false;
    }
    // Making an entry in a folder needs the right to write and the right to search it.
    if (access(at.c_str(), W_OK | X_OK) != 0) {
        *error = "cannot write into " + at.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool makeFolder(const std::string& folder, std::string* error)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Decided by whether the folder is there now, because create_directories also returns false
    // for one that already existed.
    if (!std::filesystem::is_directory(folder)) {
        *error = "cannot create folder " + folder + ": " + ec.message();
        return false;
    }
    return true;
}

} // namespace

// COM has to be set up before the other methods create their first object.
CameraProbe::CameraProbe()
{
    CoInitialize(nullptr);
}

// Appends the friendly name of each video input device. A device whose name cannot be read is left
// out without an error.
bool CameraProbe::listDevices(std::vector<std::string>* names, std::string* error)
{
    Ref<ICreateDevEnum> devices;
    HRESULT hr
        = CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum, devices.out());
    if (FAILED(hr)) {
        *error = "cannot create the device enumerator (" + hex(hr) + ")";
        return false;
    }
    Ref<IEnumMoniker> list;
    // An empty category answers S_FALSE, which is a success code, and gives no enumerator. Hence
    // the test against S_OK, and an empty list as a good result.
    if (devices->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, list.addr(), 0) != S_OK)
        return true;
    IMoniker* moniker = nullptr;
    while (list->Next(1, &moniker, nullptr) == S_OK) {
        // Releases the moniker at the end of each round.
        Ref<IMoniker> held(moniker);
        Ref<IPropertyBag> bag;
        std::u16string name;
        if (SUCCEEDED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.out()))
            && SUCCEEDED(bag->Read(u"FriendlyName", &name)))
            names->push_back(utf8(name));
    }
    return true;
}

// Opens the first device whose friendly name equals the given one, byte for byte in UTF-8; with
// two devices of one name the later one cannot be reached. The caller owns the returned filter,
// and null comes with a text in error.
IBaseFilter* CameraProbe::bind(const std::string& device, std::string* error)
{
    Ref<ICreateDevEnum> devices;
    HRESULT hr
        = CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum, devices.out());
    if (FAILED(hr)) {
        *error = "cannot create the device enumerator (" + hex(hr) + ")";
        return nullptr;
    }
    Ref<IEnumMoniker> list;
    if (devices->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, list.addr(), 0) == S_OK) {
        IMoniker* moniker = nullptr;
        while (list->Next(1, &moniker, nullptr) == S_OK) {
            Ref<IMoniker> held(moniker);
            Ref<IPropertyBag> bag;
            std::u16string name;
            if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.out()))
                || FAILED(bag->Read(u"FriendlyName", &name)) || utf8(name) != device)
                continue;
            IBaseFilter* filter = nullptr;
            hr = moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&filter));
            // A device that matches but does not open ends the search, so the message tells
            // "cannot open" from "no such device".
            if (FAILED(hr) || !filter) {
                *error = "cannot open video input device \"" + device + "\" (" + hex(hr) + ")";
                return nullptr;
            }
            return filter;
        }
    }
    *error = "no video input device named \"" + device + "\"";
    return nullptr;
}

bool CameraProbe::listTypes(const std::string& device, std::ostream& out, std::string* error)
{
    Ref<IBaseFilter> filter(bind(device, error));
    if (!filter)
        return false;
    Ref<IPin> pin(outputPin(filter.get()));
    Ref<IEnumMediaTypes> types;
    if (!pin || FAILED(pin->EnumMediaTypes(types.addr())) || !types) {
        *error = "video input device \"" + device + "\" has no output pin";
        return false;
    }
    AM_MEDIA_TYPE* type = nullptr;
    for (int index = 0; types->Next(1, &type, nullptr) == S_OK; ++index) {
        out << index << ": " << subtypeName(type->subtype);
        // A format without a video header still gets its line, with the index and subtype only.
        if (const VIDEOINFOHEADER* info = videoInfo(*type)) {
            out << ' ' << info->bmiHeader.biWidth << 'x' << info->bmiHeader.biHeight;
            // The frame time is in units of 100 ns: 333333 gives 10000000 / 333333 = 30.00 fps.
            // The test keeps an unset time from dividing by zero.
            if (info->AvgTimePerFrame > 0)
                out << ' ' << std::fixed << std::setprecision(2) << 10000000.0 / double(info->AvgTimePerFrame)
                    << " fps";
        }
        out << '\n';
        // The enumerator hands over each type, so it is freed here, after the last use of info,
        // which points into it.
        DeleteMediaType(type);
    }
    return true;
}

// Records options.frames frames into options.outDir and prints the count and rate to out on
// success only. The steps that can refuse the request come before the output folder is made and
// the threads start.
bool CameraProbe::capture(const ProbeOptions& options, std::ostream& out, std::string* error)
{
    const Layout layout = layoutOf(options.format);
    const std::string wanted = std::to_string(options.width) + "x" + std::to_string(options.height) + " "
        + ProbeOptions::formatName(options.format);
    if (!checkFolder(options.outDir, error))
        return false;
    Ref<IBaseFilter> camera(bind(options.device, error));
    if (!camera)
        return false;
    Ref<IPin> pin(outputPin(camera.get()));
    if (!pin) {
        *error = "video input device \"" + options.device + "\" has no output pin";
        return false;
    }
    Ref<IAMStreamConfig> config;
    // The interface is asked of the pin first, then of the filter as a whole.
    if (FAILED(pin->QueryInterface(IID_IAMStreamConfig, config.out()))
        && FAILED(camera->QueryInterface(IID_IAMStreamConfig, config.out()))) {
        *error = "video input device \"" + options.device + "\" offers no stream configuration";
        return false;
    }

    // Start from the capability of that size, else from the current format.
    CMediaType type;
    int count = 0, capsSize = 0;
    config->GetNumberOfCapabilities(&count, &capsSize);
    // GetStreamCaps writes a capability record into this buffer, so it is never smaller than the
    // known structure, even if the device reports a smaller size or none.
    std::vector<BYTE> caps(std::max(capsSize, int(sizeof(VIDEO_STREAM_CONFIG_CAPS))));
    for (int i = 0; i < count && !type.IsValid(); ++i) {
        AM_MEDIA_TYPE* offered = nullptr;
        if (FAILED(config->GetStreamCaps(i, &offered, caps.data())) || !offered)
            continue;
        const VIDEOINFOHEADER* info = videoInfo(*offered);
        // A negative height marks rows stored from the top down, so its sign is ignored: a
        // capability of 1280x-720 matches a request for 1280x720.
        if (info && info->bmiHeader.biWidth == options.width && std::abs(info->bmiHeader.biHeight) == options.height)
            type = *offered;
        DeleteMediaType(offered);
    }
    if (!type.IsValid()) {
        AM_MEDIA_TYPE* current = nullptr;
        if (SUCCEEDED(config->GetFormat(&current)) && current) {
            type = *current;
            DeleteMediaType(current);
        }
    }
    // Guards the cast below, which writes into the format block and needs a whole video header
    // there.
    if (!videoInfo(type)) {
        *error = "video input device \"" + options.device + "\" reports no video format";
        return false;
    }
    // The starting format was chosen by size at best and may have another subtype, so size, depth,
    // compression and subtype are all set to the request. The frame time stays as the device gave
    // it.
    auto* info = reinterpret_cast<VIDEOINFOHEADER*>(type.Format());
    info->bmiHeader.biWidth = options.width;
    info->bmiHeader.biHeight = options.height;
    info->bmiHeader.biBitCount = layout.bits;
    info->bmiHeader.biCompression = layout.compression;
    // Computed from the header, so it has to follow the four assignments above; the sample size
    // below uses it in turn.
    info->bmiHeader.biSizeImage = GetBitmapSize(&info->bmiHeader);
    type.SetType(&MEDIATYPE_Video);
    type.SetSubtype(&layout.subtype);
    type.SetSampleSize(info->bmiHeader.biSizeImage);
    HRESULT hr = config->SetFormat(&type);
    if (FAILED(hr)) {
        *error = "the camera refused " + wanted + " (" + hex(hr) + ")";
        return false;
    }

    Ref<IGraphBuilder> graph;
    Ref<IBaseFilter> grabberFilter;
    Ref<IBaseFilter> renderer;
    Ref<ISampleGrabber> grabber;
    Ref<IMediaControl> control;
    Ref<IMediaEvent> events;
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.out()))
        || FAILED(
            CoCreateInstance(CLSID_SampleGrabber, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, grabberFilter.out()))
        || FAILED(CoCreateInstance(CLSID_NullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, renderer.out()))
        || FAILED(grabberFilter->QueryInterface(IID_ISampleGrabber, grabber.out()))
        || FAILED(graph->QueryInterface(IID_IMediaControl, control.out()))
        || FAILED(graph->QueryInterface(IID_IMediaEvent, events.out()))) {
        *error = "cannot build the capture graph";
        return false;
    }
    CMediaType grab(&MEDIATYPE_Video);
    grab.SetSubtype(&layout.subtype);
    // Restricts the grabber to the wanted subtype, so that the connection below cannot settle on
    // another one. This has to be done before connecting.
    grabber->SetMediaType(&grab);
    graph->AddFilter(camera.get(), u"Cap");
    graph->AddFilter(grabberFilter.get(), u"Grabber");
    graph->AddFilter(renderer.get(), u"Null");
    {
        Ref<IPin> grabberIn(namedPin(grabberFilter.get(), u"Input"));
        hr = graph->Connect(pin.get(), grabberIn.get());
    }
    if (FAILED(hr)) {
        *error = "the camera refused " + wanted + " (connection failed, " + hex(hr) + ")";
        return false;
    }
    // The grabber was told the subtype but not the size, so the format really agreed on is
    // compared with the request; the frames would otherwise be read with the wrong dimensions.
    AM_MEDIA_TYPE connected {};
    grabber->GetConnectedMediaType(&connected);
    const VIDEOINFOHEADER* got = videoInfo(connected);
    const bool matches = got && connected.subtype == layout.subtype && got->bmiHeader.biWidth == options.width
        && std::abs(got->bmiHeader.biHeight) == options.height;
    // Frees the block that got points into, so got must not be used from here on.
    FreeMediaType(connected);
    if (!matches) {
        *error = "the camera connected with another format than " + wanted;
        return false;
    }
    {
        Ref<IPin> grabberOut(namedPin(grabberFilter.get(), u"Output"));
        Ref<IPin> rendererIn(namedPin(renderer.get(), u"In"));
        // The null renderer ends the chain and discards the samples, which the grabber has already
        // passed to the callback.
        graph->Connect(grabberOut.get(), rendererIn.get());
    }

    if (!makeFolder(options.outDir, error))
        return false;
    // Declared before the collector and so destroyed after it, as the collector refers to it.
    FrameSink sink(options, layout.picture);
    FrameCollector collector(options.frames, sink);
    // No copy is kept in the grabber, since the callback gets the data, and the graph is not to
    // stop after the first sample.
    grabber->SetBufferSamples(FALSE);
    grabber->SetOneShot(FALSE);
    grabber->SetCallback(&collector, 1);
    hr = control->Run();
    if (FAILED(hr)) {
        control->Stop();
        *error = "the camera did not start (" + hex(hr) + ")";
        return false;
    }
    // The first frame gets 10 s, as a camera may need time to start; after that a gap of 5 s ends
    // the wait.
    collector.wait(std::chrono::seconds(10), std::chrono::seconds(5));
    // Stopped before sink.finish(), because a frame pushed after that is dropped although the
    // collector has counted it.
    control->Stop();
    grabber->SetCallback(nullptr, 1);

    long code = 0;
    LONG_PTR param1 = 0, param2 = 0;
    HRESULT aborted = S_OK;
    // A timeout of 0 takes the events already queued and does not wait for more. For EC_ERRORABORT
    // the first parameter is the error code; the last such event is kept.
    while (events->GetEvent(&code, &param1, &param2, 0) == S_OK)
        if (code == EC_ERRORABORT)
            aborted = HRESULT(param1);

    const std::string writeError = sink.finish();
    const std::size_t received = collector.times_.size();
    double rate = 0;
    // n frames span n - 1 intervals: 31 frames with 1 s between first and last make 30 fps. A
    // single frame has no interval, and the rate stays 0.
    if (received > 1) {
        const double seconds
            = std::chrono::duration<double>(collector.times_.back() - collector.times_.front()).count();
        rate = seconds > 0 ? double(received - 1) / seconds : 0;
    }
    // Missing frames are reported ahead of a write error, with the code of the abort if there was
    // one. Files already written stay in the folder.
    if (int(received) < options.frames) {
        *error = "only " + std::to_string(received) + " of " + std::to_string(options.frames) + " frames arrived"
            + (FAILED(aborted) ? " (the camera stopped with " + hex(aborted) + ")" : std::string());
        return false;
    }

    if (!writeError.empty()) {
        *error = writeError;
        return false;
    }
    out << "received " << received << " frames at " << std::fixed << std::setprecision(1) << rate << " fps\n";
    return true;
}
