/*
 * Captures the microphone through a DirectShow filter graph and the computer's own sound through a
 * library loaded at run time, and gives both the same receiver. The public methods forward to an
 * Impl that copies of the object share. buildGraph links the capture device to a sample grabber
 * whose callback receives the blocks; changing the device during a recording keeps the old graph
 * running beside the new one until CaptureHandover switches over. A watcher thread reports when
 * the microphone falls silent, and the streaming threads report when it comes back. Graphs must be
 * stopped before their callbacks are destroyed.
 */
#include "src/audio/KalaOK.h"

#include "src/base/AudioData.h"
#include "src/audio/CAudioSampleGrabberCB.h"
#include "src/audio/CaptureHandover.h"
#include "platform/dshow/ComInit.h"
#include "platform/com/ComRuntime.h"
#include "platform/dshow/IBasicAudio.h"
#include "platform/dshow/ICreateDevEnum.h"
#include "platform/dshow/IFilterGraph.h"
#include "platform/dshow/IMediaControl.h"
#include "platform/dshow/IMediaEvent.h"
#include "platform/dshow/ISampleGrabber.h"
#include "platform/echotap/LoopBackCirculator.h"
#include "platform/tracewell/Logger.h"
#include "platform/win32/ModulePath.h"
#include "platform/pulse/PulseAudioRenderer.h"
#include "platform/pulse/PulseCaptureFilter.h"
#include "platform/pulse/PulseDeviceProvider.h"
#include "src/audio/SoundLevels.h"
#include "src/audio/SoundStallWatch.h"
#include "src/base/SourceDataCallBack.h"
#include "platform/threads/ThreadName.h"

#include <boost/make_shared.hpp>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace {

constexpr const char* kLogSource = "src\\kalaOK";
constexpr const char* kLoopBackLibrary = "libechotap.so";
constexpr const char16_t* kRendererName = u"Audio Renderer";

// Takes the pointer by reference and nulls it, so a second call, or one on a pointer that was
// never set, does nothing.
template <typename T> void releaseAndClear(T*& p)
{
    if (p) {
        p->Release();
        p = nullptr;
    }
}

// The caller owns the returned reference and must release it. A null object gives null, so results
// can be passed in unchecked.
template <typename T> T* queryInterface(IUnknown* object, REFIID iid)
{
    void* p = nullptr;
    if (!object || FAILED(object->QueryInterface(iid, &p)))
        return nullptr;
    return static_cast<T*>(p);
}

// The pin returned keeps the reference that Next gave it, and the caller releases it; pins of the
// other direction are released on the way.
IPin* firstPin(IBaseFilter* filter, PIN_DIRECTION wanted)
{
    IEnumPins* pins = nullptr;
    if (!filter || FAILED(filter->EnumPins(&pins)) || !pins)
        return nullptr;
    IPin* pin = nullptr;
    IPin* found = nullptr;
    while (!found && pins->Next(1, &pin, nullptr) == S_OK) {
        PIN_DIRECTION direction;
        if (SUCCEEDED(pin->QueryDirection(&direction)) && direction == wanted)
            found = pin;
        else
            pin->Release();
    }
    pins->Release();
    return found;
}

// The clock for each time given to watch_. It is steady, so setting the computer's clock neither
// fakes nor hides a stall.
double steadyMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::wstring fromUtf16(const std::u16string& text)
{
    // Each UTF-16 unit becomes one wchar_t, so a surrogate pair stays two elements;
    // awaitedCaptureDevice turns the name back in the same way.
    return std::wstring(text.begin(), text.end());
}

// A moniker's friendly and display names; false when its property bag or
// friendly name cannot be read.
bool readNames(IMoniker* moniker, std::wstring& friendlyName, std::wstring& displayName)
{
    void* p = nullptr;
    if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, &p)) || !p)
        return false;
    auto* bag = static_cast<IPropertyBag*>(p);
    std::u16string name;
    const HRESULT hr = bag->Read(u"FriendlyName", &name);
    bag->Release();
    if (FAILED(hr))
        return false;
    friendlyName = fromUtf16(name);
    std::u16string display;
    // A missing display name is not a failure: the device can still serve as the default, though
    // enumDevices leaves it out.
    if (FAILED(moniker->GetDisplayName(nullptr, nullptr, &display)))
        display.clear();
    displayName = fromUtf16(display);
    return true;
}

} // namespace

// Holds the whole state behind KalaOK. The capture fields are used without a lock by the thread
// that starts, stops and changes captures; what streaming threads, the retirer and the watcher
// touch as well is under retireMutex_ or watchMutex_. The two mutexes are not held together.
class KalaOK::Impl : public ILoopBackAudioEvent {
public:
    Impl();
    ~Impl();

    void setDataCallback(const boost::weak_ptr<SourceDataCallBack>& callback);
    int buildGraph(bool testMode);
    int meterRunningCapture();
    int captureWithoutTest();
    void stopCapture();
    int setCaptureDevice(const std::wstring& name);
    bool setSoundLevel(int level);
    bool setTestLevel(int& stored, int level);
    // Scales the measured peak by a level in percent: a peak of 20000 at level 50 shows as 10000.
    short waves(int testLevel) const { return short(grabberCallback_->peak() * testLevel / 100); }
    int startRender();
    void stopRender();
    long enumDevices(std::vector<KalaOK::DeviceMsg>& list);
    void setMicrophoneCallback(KalaOK::MicrophoneCallback callback);

    void onLoopBackAudio(const LoopBackBlock* block) override;
    void onLoopBackNotify(std::int32_t, std::int32_t) override { }

    boost::weak_ptr<SourceDataCallBack> dataCallback_;
    IGraphBuilder* graph_ = nullptr;
    ISampleGrabber* grabber_ = nullptr;
    std::unique_ptr<CAudioSampleGrabberCB> grabberCallback_ = std::make_unique<CAudioSampleGrabberCB>();
    // The display name asked for; empty means the first device whose names can be read.
    std::wstring captureDevice_;
    std::wstring capturedDevice_; // the one the running capture opened
    // True only once a graph runs, so a build that failed halfway does not count as a capture.
    bool capturing_ = false;
    bool testGraph_ = false; // the running graph plays the microphone on the speakers
    int soundLevel_ = 50;
    int testOutLevel_ = 50;
    int testInLevel_ = 50;
    ILoopBackCirculator* circulator_ = nullptr;
    CreateACirculatorFn createCirculator_ = nullptr;
    void* library_ = nullptr;
    // The format stamped on each loopback block; startRender sets it before the circulator starts.
    WAVEFORMATEX loopBackFormat_ {};
    bool libraryMissing_ = false;

private:
    // A capture the microphone chosen during a recording takes over from:
    // it goes on until its sound reaches the new one's first.
    struct Retiring {
        // Owned references in raw pointers. Moving a Retiring copies them, so the source has to be
        // reset afterwards or both would release them.
        IGraphBuilder* graph = nullptr;
        ISampleGrabber* grabber = nullptr;
        std::unique_ptr<CAudioSampleGrabberCB> callback;
        int generation = 0;
    };
    static void stopGraph(IGraphBuilder*& graph, ISampleGrabber*& grabber);
    void stopCurrent();
    // The GUI thread: ends the capture being taken over from, if any, and
    // waits for one being ended in the background.
    void stopRetiring();
    // A capture's streaming thread, once the new one took over.
    void retireInBackground();
    std::unique_ptr<CAudioSampleGrabberCB> newCallback(int generation, float gain);

    std::mutex retireMutex_;
    Retiring retiring_; // under retireMutex_
    std::thread retirer_; // likewise
    // Shared with each grabber callback, so blocks of the old and the new capture meet in one
    // place.
    const std::shared_ptr<CaptureHandover> handover_ = std::make_shared<CaptureHandover>();
    // Rises by one with each change of microphone during a recording. Other rebuilds keep the
    // callback and so its generation.
    int generation_ = 0;

    // The watch of the capture that runs: its blocks (on its streaming
    // thread), and a look every so often on a thread of its own
    // ("mic-watch"), which also learns from the graph when the capture's
    // stream opened again.
    void startWatching();
    void stopWatching();
    bool noteDelivery(int generation, double soundMs);
    void watchCaptures();
    void lookAtCapture(std::unique_lock<std::mutex>& lock);

    std::mutex watchMutex_;
    std::condition_variable watcherWake_;
    SoundStallWatch watch_; // under watchMutex_, like the five below
    bool watching_ = false;
    // The generation whose blocks count for the watch; blocks of another one are ignored by
    // noteDelivery.
    int watchedGeneration_ = -1;
    // An owned reference to the running graph's events, or null when there is no graph or it
    // offers none.
    IMediaEvent* graphEvents_ = nullptr;
    KalaOK::MicrophoneCallback microphoneCallback_;
    bool watcherEnding_ = false;
    std::thread watcher_; // started with the first capture

    IBaseFilter* findCaptureDevice();
    IBaseFilter* awaitedCaptureDevice();
    void renderGrabberOutput(IBaseFilter* grabberFilter);
    IBasicAudio* basicAudio();
    bool applyVolume(long volume);
};

KalaOK::Impl::Impl()
{
    CoInitialize(nullptr);
    ov::pulse::providePulseDevices();
    // The gain follows the stored level from the start, as it does after
    // every change of level: one level, one loudness.
    grabberCallback_ = newCallback(generation_, float(soundLevel_) / 100.0f);
    // The address of a function in this program locates its module, and the library is looked for
    // in the same folder. With no folder found, the bare name leaves the search to the loader.
    const std::string folder = ModulePath::folderOf(reinterpret_cast<const void*>(&sound_levels::volumeOfLevel));
    const std::string path = (folder.empty() ? std::string() : folder + "/") + kLoopBackLibrary;
    library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // A library without the entry point leaves this null and is then treated like a missing one.
    if (library_)
        createCirculator_ = reinterpret_cast<CreateACirculatorFn>(dlsym(library_, "CreateACirculator"));
    if (createCirculator_)
        circulator_ = createCirculator_();
    else
        libraryMissing_ = true;
}

KalaOK::Impl::~Impl()
{
    // The circulator's code lives in the library, so it must be released before dlclose unmaps
    // that code.
    stopRender();
    if (library_)
        dlclose(library_);
    // A running graph is stopped first: its streaming thread must not reach
    // the grabber callback after this object is gone.
    stopCapture();
    {
        // Set under the mutex: otherwise the watcher could test the flag, miss the notification
        // and then wait for good, and the join below would hang.
        std::lock_guard lock(watchMutex_);
        watcherEnding_ = true;
    }
    watcherWake_.notify_all();
    if (watcher_.joinable())
        watcher_.join();
}

// Makes the receiver of one capture's blocks. Its lambdas hold a plain `this`, so its graph must
// be stopped before this Impl goes. The generation is copied into the watch's lambda, so late
// blocks still name the capture they came from after generation_ has moved on.
std::unique_ptr<CAudioSampleGrabberCB> KalaOK::Impl::newCallback(int generation, float gain)
{
    auto callback = std::make_unique<CAudioSampleGrabberCB>();
    callback->setSourceType(0);
    callback->setMeterEnabled(true);
    callback->setDataCallback(dataCallback_);
    callback->setGain(gain);
    callback->setHandover(handover_, generation, [this] { retireInBackground(); });
    callback->setDeliveryWatch([this, generation](double soundMs) { return noteDelivery(generation, soundMs); });
    return callback;
}

void KalaOK::Impl::setDataCallback(const boost::weak_ptr<SourceDataCallBack>& callback)
{
    // Kept as well as passed on, because newCallback gives it to the callbacks made later.
    dataCallback_ = callback;
    grabberCallback_->setDataCallback(callback);
}

// Returns an owned filter for the device asked for. When the search yields none it falls back on
// awaitedCaptureDevice; only a failure to create the device enumerator returns null directly.
IBaseFilter* KalaOK::Impl::findCaptureDevice()
{
    void* p = nullptr;
    if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum, &p)) || !p) {
        OV_LOG(ov::logger::kFailure, kLogSource, __LINE__, "can not create device enum:");
        return nullptr;
    }
    auto* devices = static_cast<ICreateDevEnum*>(p);
    IEnumMoniker* monikers = nullptr;
    const HRESULT hr = devices->CreateClassEnumerator(CLSID_AudioInputDeviceCategory, &monikers, 0);
    devices->Release();
    // An empty category answers S_FALSE in DirectShow, which is no failure code, hence the
    // comparison with S_OK.
    if (hr != S_OK || !monikers) {
        OV_LOG(ov::logger::kFailure, kLogSource, __LINE__, "can not create audio device enumerator");
        return awaitedCaptureDevice();
    }
    IBaseFilter* filter = nullptr;
    IMoniker* moniker = nullptr;
    while (!filter && monikers->Next(1, &moniker, nullptr) == S_OK) {
        std::wstring friendlyName, displayName;
        if (readNames(moniker, friendlyName, displayName)
            && (captureDevice_.empty() || displayName == captureDevice_)) {
            void* bound = nullptr;
            // The search ends at the first match even if it cannot be bound; the awaited filter
            // then takes its place.
            if (SUCCEEDED(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, &bound))) {
                filter = static_cast<IBaseFilter*>(bound);
                // Records the real name even when the default was asked for, so that
                // setCaptureDevice notices when that same device is named later.
                capturedDevice_ = displayName;
            }
            moniker->Release();
            break;
        }
        moniker->Release();
    }
    monikers->Release();
    return filter ? filter : awaitedCaptureDevice();
}

// A sound server that is away lists no device: the one asked for is
// captured all the same, silent until the server is there, so that a
// recording started meanwhile takes the microphone the moment it can.
IBaseFilter* KalaOK::Impl::awaitedCaptureDevice()
{
    capturedDevice_ = captureDevice_;
    return ov::pulse::awaitedCaptureFilter(std::u16string(captureDevice_.begin(), captureDevice_.end()));
}

// Builds and runs a fresh graph from the capture device to the grabber, and on to the speakers in
// a test; returns 0 or a failure code. A failure leaves graph_ and grabber_ as far as they got and
// capturing_ false; the next stopCurrent releases them.
int KalaOK::Impl::buildGraph(bool testMode)
{
    // Not stopCapture: during a change of microphone the capture being taken over from must go on
    // while this one is built.
    stopCurrent();
    void* p = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, &p);
    if (FAILED(hr) || !p) {
        OV_LOG(ov::logger::kFailure, kLogSource, __LINE__, "kalaOK create filter graph failed,hr:" << hr);
        return E_FAIL;
    }
    graph_ = static_cast<IGraphBuilder*>(p);

    IBaseFilter* device = findCaptureDevice();
    if (!device) {
        OV_LOG(ov::logger::kNotice, kLogSource, __LINE__, "not find audio capture device on your computer.");
        return E_FAIL;
    }
    hr = graph_->AddFilter(device, u"Cap");
    if (FAILED(hr)) {
        OV_LOG(ov::logger::kFailure, kLogSource, __LINE__, "can not add filter audio capture, hr:" << hr);
        // This is the reference from findCaptureDevice. Each early return has to give it back,
        // until it is released once its pin has been found.
        device->Release();
        return E_FAIL;
    }

    p = nullptr;
    hr = CoCreateInstance(CLSID_SampleGrabber, nullptr, CLSCTX_INPROC_SERVER, IID_ISampleGrabber, &p);
    if (FAILED(hr) || !p) {
        OV_LOG(ov::logger::kFailure, kLogSource, __LINE__, "can not create SampleGrabber(qedit.dll是否注册？) hr:" << hr);
        device->Release();
        // The call can succeed and still give no object; returning that hr would look like success
        // to the caller.
        return FAILED(hr) ? hr : E_FAIL;
    }
    grabber_ = static_cast<ISampleGrabber*>(p);
    AM_MEDIA_TYPE wanted {};
    // Restricts the connection to PCM sound, so Connect fails for a pin that cannot deliver it.
    wanted.majortype = MEDIATYPE_Audio;
    wanted.subtype = MEDIASUBTYPE_PCM;
    hr = grabber_->SetMediaType(&wanted);
    if (FAILED(hr)) {
        OV_LOG(ov::logger::kFailure, kLogSource, __LINE__, "audio capture 无法设置媒体类型.");
        device->Release();
        return hr;
    }
    auto* grabberFilter = queryInterface<IBaseFilter>(grabber_, IID_IBaseFilter);
    hr = grabberFilter ? graph_->AddFilter(grabberFilter, u"Grabber") : E_NOINTERFACE;
    if (FAILED(hr)) {
        OV_LOG(ov::logger::kFailure, kLogSource, __LINE__, "audio capture 无法添加sample grabber.");
        releaseAndClear(grabberFilter);
        device->Release();
        return hr;
    }

    IPin* capturePin = firstPin(device, PINDIR_OUTPUT);
    device->Release();
    if (!capturePin) {
        OV_LOG(ov::logger::kFailure, kLogSource, __LINE__, "find audio capture filter pin failed.");
        grabberFilter->Release();
        return E_FAIL;
    }
    // The capture pin's buffers are 8192 bytes already, which keeps the
    // blocks small; no allocator suggestion is needed.
    IPin* grabberIn = firstPin(grabberFilter, PINDIR_INPUT);
    if (!grabberIn) {
        OV_LOG(ov::logger::kFailure, kLogSource, __LINE__, "查找grabbar filter int pin失败.");
        capturePin->Release();
        grabberFilter->Release();
        return E_FAIL;
    }
    hr = graph_->Connect(capturePin, grabberIn);
    capturePin->Release();
    grabberIn->Release();
    if (FAILED(hr)) {
        OV_LOG(ov::logger::kFailure, kLogSource, __LINE__, "audio capture connect pCap to grabbar failed hr:" << hr);
        grabberFilter->Release();
        return hr;
    }

    AM_MEDIA_TYPE connected {};
    hr = grabber_->GetConnectedMediaType(&connected);
    if (FAILED(hr)) {
        OV_LOG(ov::logger::kFailure, kLogSource, __LINE__, "audio caputre can not get media type, hr" << hr);
        grabberFilter->Release();
        return hr;
    }
    WAVEFORMATEX format {};
    // The format block may be shorter than WAVEFORMATEX, as a plain PCM one of 16 bytes is; the
    // fields it lacks stay zero.
    if (connected.pbFormat)
        std::memcpy(&format, connected.pbFormat, std::min<std::size_t>(connected.cbFormat, sizeof(format)));
    // Set before the graph runs, so that the first block already finds its format.
    grabberCallback_->setFormat(format);
    grabberCallback_->captureOpens();
    FreeMediaType(connected);

    grabber_->SetBufferSamples(FALSE);
    grabber_->SetOneShot(FALSE);
    // The 1 selects BufferCB, which gets the bytes of each block, rather than SampleCB.
    grabber_->SetCallback(grabberCallback_.get(), 1);
    grabberCallback_->setTestMode(false);
    if (testMode) {
        renderGrabberOutput(grabberFilter);
        grabberCallback_->setTestMode(true);
    }
    testGraph_ = testMode;
    grabberFilter->Release();

    auto* control = queryInterface<IMediaControl>(graph_, IID_IMediaControl);
    // Only failure codes stop here: Run may answer S_FALSE while the graph is still getting under
    // way.
    hr = control ? control->Run() : E_NOINTERFACE;
    releaseAndClear(control);
    if (FAILED(hr)) {
        OV_LOG(ov::logger::kFailure, kLogSource, __LINE__, "can not run audio capture graph, hr" << hr);
        return hr;
    }
    // Without a volume control this step is passed over and the capture goes on.
    if (IBasicAudio* audio = basicAudio()) {
        audio->put_Volume(sound_levels::volumeOfLevel(soundLevel_));
        audio->Release();
    }
    // Set last, after each step that can fail.
    capturing_ = true;
    startWatching();
    return 0;
}

// Plays what the grabber passes on through the default audio renderer; a
// failure only leaves the speakers silent.
void KalaOK::Impl::renderGrabberOutput(IBaseFilter* grabberFilter)
{
    auto* renderer = static_cast<IBaseFilter*>(nullptr);
    void* p = nullptr;
    if (FAILED(
            CoCreateInstance(ov::pulse::CLSID_PulseAudioRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, &p))
        || !p)
        return;
    renderer = static_cast<IBaseFilter*>(p);
    if (SUCCEEDED(graph_->AddFilter(renderer, kRendererName))) {
        IPin* out = firstPin(grabberFilter, PINDIR_OUTPUT);
        IPin* in = firstPin(renderer, PINDIR_INPUT);
        if (out && in)
            graph_->Connect(out, in);
        releaseAndClear(out);
        releaseAndClear(in);
    }
    // The graph holds its own reference to a renderer it accepted; this one is ours.
    renderer->Release();
}

// The graph's volume control: the graph's own, or its audio renderer's.
IBasicAudio* KalaOK::Impl::basicAudio()
{
    // Returns an owned reference, or null when there is no graph or neither the graph nor a
    // renderer offers a volume.
    if (!graph_)
        return nullptr;
    if (auto* audio = queryInterface<IBasicAudio>(graph_, IID_IBasicAudio))
        return audio;
    IBaseFilter* renderer = nullptr;
    if (FAILED(graph_->FindFilterByName(kRendererName, &renderer)) || !renderer)
        return nullptr;
    auto* audio = queryInterface<IBasicAudio>(renderer, IID_IBasicAudio);
    renderer->Release();
    return audio;
}

// Static and working on references, so that it serves the current graph as well as a retiring one,
// even on the retirer's thread. It accepts null pointers and leaves both null.
void KalaOK::Impl::stopGraph(IGraphBuilder*& graph, ISampleGrabber*& grabber)
{
    if (graph) {
        if (auto* control = queryInterface<IMediaControl>(graph, IID_IMediaControl)) {
            // Blocks until the streaming thread is done, so the caller must hold no lock that a
            // block's delivery needs.
            control->Stop();
            control->Release();
        }
        releaseAndClear(graph);
    }
    // Unhooked before the release, so that a grabber someone else still holds keeps no pointer to
    // a callback about to be destroyed.
    if (grabber)
        grabber->SetCallback(nullptr, 1);
    releaseAndClear(grabber);
}

void KalaOK::Impl::stopCurrent()
{
    // The watch ends first, or the silence after a wanted stop could be reported as a stall.
    stopWatching();
    stopGraph(graph_, grabber_);
    capturing_ = false;
    testGraph_ = false;
}

void KalaOK::Impl::stopCapture()
{
    // The retiring capture goes first: ending it lets the sound held for the current one through
    // while that one is still in place.
    stopRetiring();
    stopCurrent();
}

void KalaOK::Impl::stopRetiring()
{
    // The state is moved into locals so that joining and stopping happen without retireMutex_. A
    // streaming thread may be waiting for that mutex in retireInBackground, and stopping its graph
    // while holding it would deadlock.
    std::thread retirer;
    Retiring retiring;
    {
        std::lock_guard lock(retireMutex_);
        retirer = std::move(retirer_);
        retiring = std::move(retiring_);
        retiring_ = {};
    }
    if (retirer.joinable())
        retirer.join();
    // Does nothing if retireInBackground already took the graph, since the pointers are null then.
    stopGraph(retiring.graph, retiring.grabber);
    // A callback still here means that no takeover has retired this capture yet. With its graph
    // stopped it hands on no more blocks, so the handover can be told that it ended.
    if (retiring.callback) {
        // Closed before the one chosen took over: that one goes on from here.
        handover_->ended(retiring.generation, [this](CaptureHandover::Block& block) {
            if (boost::shared_ptr<SourceDataCallBack> callback = dataCallback_.lock())
                callback->onAudioSource(block);
        });
    }
}

void KalaOK::Impl::retireInBackground()
{
    // Stopping a capture waits for its streaming thread: not this one's
    // work, and not the GUI thread's.
    std::lock_guard lock(retireMutex_);
    // No graph means there is nothing left to close. Assigning to a thread object that is still
    // joinable would end the program, so an earlier retirer must first be joined by stopRetiring.
    if (!retiring_.graph || retirer_.joinable())
        return;
    // The thread owns the whole record, so the callback object outlives the stopping of the graph
    // that calls it.
    auto retiring = std::make_shared<Retiring>(std::move(retiring_));
    retiring_ = {};
    retirer_ = std::thread([retiring] {
        stopGraph(retiring->graph, retiring->grabber);
        OV_LOG(ov::logger::kNotice, kLogSource, __LINE__, "the microphone chosen took over; the one before is closed");
    });
}

// The meters on the capture that runs (a recording's): rebuilt, it would
// lose the words of its first moments, and played on the speakers, the
// microphone would come back in the computer's own sound.
int KalaOK::Impl::meterRunningCapture()
{
    // Nothing is started here: without a running capture the caller gets a failure.
    if (!capturing_)
        return E_FAIL;
    grabberCallback_->setTestMode(true);
    return 0;
}

// Back from a test: a running capture graph only stops its meter; a test
// graph, which plays the microphone, is built again as a capture.
int KalaOK::Impl::captureWithoutTest()
{
    // With no capture running this goes on to build one, so a return of 0 means that a capture
    // runs either way.
    if (capturing_ && !testGraph_) {
        grabberCallback_->setTestMode(false);
        return 0;
    }
    return buildGraph(false);
}

int KalaOK::Impl::setCaptureDevice(const std::wstring& name)
{
    // Naming the device that runs already keeps it running: a rebuild
    // would cut the words of a recording.
    if (capturing_ && name == capturedDevice_) {
        // Still stored, as the running device may have been picked as the default, and later
        // builds should then ask for it by name.
        captureDevice_ = name;
        return 0;
    }
    if (capturing_ && !testGraph_) {
        // Another microphone during a recording: the one that runs stays
        // in it until its sound reaches the moment the new one's first
        // sound was taken (a stream that opens hands it late, a source of
        // large pieces hands its last piece late), then the new one's sound
        // follows (CaptureHandover).
        stopRetiring();
        // The meter and the gain belong to the callback, so they are carried over to the new
        // capture's one.
        const bool metering = grabberCallback_->testMode();
        const float gain = grabberCallback_->gain();
        {
            // Filled in before the new graph runs: its first block may already make it take over,
            // and retireInBackground must then find the old capture here.
            std::lock_guard lock(retireMutex_);
            retiring_.graph = graph_;
            retiring_.grabber = grabber_;
            retiring_.generation = grabberCallback_->generation();
            retiring_.callback = std::move(grabberCallback_);
        }
        // The references now belong to retiring_; left here, buildGraph's stopCurrent would stop
        // the capture that has to go on.
        graph_ = nullptr;
        grabber_ = nullptr;
        capturing_ = false;
        // The higher number is what makes CaptureHandover treat this capture's sound as the newer
        // one's. With generation 0 running, the new microphone gets 1.
        grabberCallback_ = newCallback(++generation_, gain);
        const std::wstring before = captureDevice_;
        captureDevice_ = name;
        const int hr = buildGraph(false);
        if (hr == 0) {
            // buildGraph has just switched the meter off.
            grabberCallback_->setTestMode(metering);
            return 0;
        }
        // The new one cannot capture: the one before goes on.
        stopCurrent();
        {
            std::lock_guard lock(retireMutex_);
            // Empty if the old capture has been retired meanwhile; then there is nothing to go
            // back to.
            if (retiring_.callback) {
                graph_ = retiring_.graph;
                grabber_ = retiring_.grabber;
                grabberCallback_ = std::move(retiring_.callback);
                retiring_ = {};
                capturing_ = true;
                captureDevice_ = before;
            }
        }
        // stopCurrent ended the watch, so it starts again, now for the generation of the restored
        // callback.
        if (capturing_)
            startWatching();
        return hr;
    }
    if (capturing_) {
        stopCapture();
        captureDevice_ = name;
        return buildGraph(false);
    }
    // With nothing running the name is only remembered; the next buildGraph looks for it.
    captureDevice_ = name;
    return 0;
}

// False when there is no volume control or it refuses the value; both are logged.
bool KalaOK::Impl::applyVolume(long volume)
{
    IBasicAudio* audio = basicAudio();
    if (!audio) {
        OV_LOG(ov::logger::kFailure, kLogSource, __LINE__, "set play file sound level failed!");
        return false;
    }
    const HRESULT hr = audio->put_Volume(volume);
    audio->Release();
    if (FAILED(hr)) {
        OV_LOG(ov::logger::kFailure, kLogSource, __LINE__, "set play file sound level failed! put volume failed, hr:" << hr);
        return false;
    }
    return true;
}

bool KalaOK::Impl::setSoundLevel(int level)
{
    // A level of 130 becomes 100 and so a gain of 1.0; one of 40 gives 0.4.
    level = std::clamp(level, 0, 100);
    if (level == soundLevel_)
        return true;
    soundLevel_ = level;
    // The gain acts on the captured sound itself, so it is set even when no graph exists to take a
    // volume.
    grabberCallback_->setGain(float(level) / 100.0f);
    if (!graph_)
        return true;
    return applyVolume(sound_levels::volumeOfLevel(level));
}

bool KalaOK::Impl::setTestLevel(int& stored, int level)
{
    stored = level;
    // Only a test graph plays the microphone, at the test levels.
    if (!graph_ || !testGraph_)
        return true;
    // One volume serves both test levels, so the lower one decides: 80 and 30 play at 30.
    return applyVolume(sound_levels::volumeOfLevel(std::min(testOutLevel_, testInLevel_)));
}

// Returns 0 once the loopback runs and -1 on failure. The order is fixed: the format is asked for,
// Init gets it, the sink is set, and then the circulator starts.
int KalaOK::Impl::startRender()
{
    if (libraryMissing_)
        return -1;
    // stopRender released the earlier one, so a restart needs a new circulator. The function
    // pointer is set here, since a missing one has returned above.
    if (!circulator_)
        circulator_ = createCirculator_();
    if (!circulator_)
        return -1;
    WAVEFORMATEX format {};
    if (!circulator_->GetFormat(&format))
        return -1;
    // Deeper formats are requested at 16 bits: a 32-bit one is passed to Init as 16.
    if (format.wBitsPerSample > 16)
        format.wBitsPerSample = 16;
    loopBackFormat_ = format;
    if (!circulator_->Init(format.nChannels, int(format.nSamplesPerSec), format.wBitsPerSample))
        return -1;
    if (loopBackFormat_.nChannels > 2)
        loopBackFormat_.nChannels = 2;
    // Set before Start, so that the first block has a receiver.
    circulator_->SetEventSink(this);
    return circulator_->Start() == -1 ? -1 : 0;
}

void KalaOK::Impl::stopRender()
{
    // Makes a second stop, and the destructor's stop without a start, harmless.
    if (!circulator_)
        return;
    circulator_->Stop();
    circulator_->Uninit();
    circulator_->Release();
    // Null tells startRender to create a new one.
    circulator_ = nullptr;
}

// Turns one loopback block into an AudioData and hands it straight to the receiver; it does not
// pass through the microphone's handover. Empty blocks are dropped.
void KalaOK::Impl::onLoopBackAudio(const LoopBackBlock* block)
{
    if (!block || !block->pcm || block->bytes <= 0)
        return;
    auto data = boost::make_shared<AudioData>();
    data->pcm.open(QIODevice::WriteOnly);
    data->pcm.write(reinterpret_cast<const char*>(block->pcm), block->bytes);
    data->pcm.close();
    data->channels = std::int16_t(std::min<int>(loopBackFormat_.nChannels, 2));
    data->bitsPerSample = std::int16_t(std::min<int>(loopBackFormat_.wBitsPerSample, 16));
    data->sampleRate = std::int32_t(loopBackFormat_.nSamplesPerSec);
    // Tells this sound from the microphone's, which newCallback marks with 0.
    data->sourceType = 3;
    if (block->heardAgoUs >= 0) {
        const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
        // From microseconds to 100-ns units on the steady clock: heard 20000 us ago at 5000000 us
        // gives 49800000. A negative age leaves the block unstamped.
        data->captureTime = (now.count() - block->heardAgoUs) * 10;
    }
    if (boost::shared_ptr<SourceDataCallBack> callback = dataCallback_.lock())
        callback->onAudioSource(data);
}

// Points the watch at the capture just started; graph_ and grabberCallback_ must already be that
// capture's.
void KalaOK::Impl::startWatching()
{
    std::lock_guard lock(watchMutex_);
    if (graphEvents_)
        graphEvents_->Release();
    graphEvents_ = queryInterface<IMediaEvent>(graph_, IID_IMediaEvent);
    watchedGeneration_ = grabberCallback_->generation();
    watching_ = true;
    // Starts the count afresh, so that the time between two captures does not pass for silence of
    // the new one.
    watch_.opened(steadyMs());
    // One thread serves all later captures too; between them it sleeps until notified.
    if (!watcher_.joinable())
        watcher_ = std::thread([this] { watchCaptures(); });
    // Wakes a watcher that waits without a time limit, so that it begins its regular looks.
    watcherWake_.notify_all();
}

// Leaves the watcher thread alive: it finds watching_ false at its next wake and then waits for a
// notification.
void KalaOK::Impl::stopWatching()
{
    std::lock_guard lock(watchMutex_);
    if (graphEvents_)
        graphEvents_->Release();
    graphEvents_ = nullptr;
    watching_ = false;
    watch_.closed();
}

// A capture's streaming thread, with each block before it is handed on.
bool KalaOK::Impl::noteDelivery(int generation, double soundMs)
{
    std::optional<double> quiet;
    KalaOK::MicrophoneCallback callback;
    {
        std::lock_guard lock(watchMutex_);
        // A capture being taken over from is no longer the one watched.
        if (generation != watchedGeneration_)
            return false;
        quiet = watch_.delivered(steadyMs(), soundMs);
        // Copied under the lock and called after it is let go, so the receiver may set another
        // callback without deadlocking.
        if (quiet)
            callback = microphoneCallback_;
    }
    // Sound that merely goes on ends here; true is returned only for the block that ends a
    // reported quiet.
    if (!quiet)
        return false;
    OV_LOG(ov::logger::kNotice, kLogSource, __LINE__,
        "the microphone hands sound again after " << std::llround(*quiet) << " ms without any");
    if (callback)
        callback(KalaOK::MicrophoneEvent::Back);
    return true;
}

void KalaOK::Impl::watchCaptures()
{
    setThreadName("mic-watch");
    const auto every = std::chrono::duration<double, std::milli>(SoundStallWatch::kCheckEveryMs);
    // The waits below release this lock while they sleep; outside them and lookAtCapture's report
    // it is held.
    std::unique_lock lock(watchMutex_);
    while (!watcherEnding_) {
        if (watching_)
            watcherWake_.wait_for(lock, every);
        else
            watcherWake_.wait(lock);
        // Both flags are tested again because they may have changed while the wait had let go of
        // the lock. An early wake does no harm: it only brings an extra look.
        if (!watcherEnding_ && watching_)
            lookAtCapture(lock);
    }
}

// Entered and left with the lock held, but it lets go of it for the report, so the watched state
// may differ when it returns.
void KalaOK::Impl::lookAtCapture(std::unique_lock<std::mutex>& lock)
{
    long code = 0;
    LONG_PTR param1 = 0, param2 = 0;
    // The timeout of 0 takes the events already queued without waiting. They are read before the
    // check, so that a stream that has just opened again is not judged by its earlier silence.
    while (graphEvents_ && graphEvents_->GetEvent(&code, &param1, &param2, 0) == S_OK)
        if (code == ov::pulse::EC_SOUND_STREAM_OPENED)
            watch_.opened(steadyMs());
    const std::optional<double> quiet = watch_.check(steadyMs());
    if (!quiet)
        return;
    const KalaOK::MicrophoneCallback callback = microphoneCallback_;
    // A streaming thread needs this mutex for each block, so neither the log nor the receiver may
    // hold it up.
    lock.unlock();
    OV_LOG(ov::logger::kWarning, kLogSource, __LINE__,
        "the microphone has handed no sound for " << std::llround(*quiet)
                                                  << " ms (it hangs, or it was unplugged); silence stands in for it"
                                                     " until it hands sound again");
    if (callback)
        callback(KalaOK::MicrophoneEvent::Stalled);
    lock.lock();
}

void KalaOK::Impl::setMicrophoneCallback(KalaOK::MicrophoneCallback callback)
{
    // The watcher and the streaming threads copy the callback under this mutex, so it must not be
    // replaced outside it.
    std::lock_guard lock(watchMutex_);
    microphoneCallback_ = std::move(callback);
}

// Appends to `list` without clearing it and returns 0 when the devices were listed. Otherwise it
// returns the code it got, which for an empty category may be S_FALSE, so callers should compare
// with 0.
long KalaOK::Impl::enumDevices(std::vector<KalaOK::DeviceMsg>& list)
{
    void* p = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum, &p);
    if (FAILED(hr) || !p) {
        OV_LOG(ov::logger::kFailure, kLogSource, __LINE__, "enum audio capture device failed,hr:" << hr);
        return FAILED(hr) ? hr : E_FAIL;
    }
    auto* devices = static_cast<ICreateDevEnum*>(p);
    IEnumMoniker* monikers = nullptr;
    hr = devices->CreateClassEnumerator(CLSID_AudioInputDeviceCategory, &monikers, 0);
    devices->Release();
    if (hr != S_OK || !monikers) {
        OV_LOG(ov::logger::kFailure, kLogSource, __LINE__, "create class enumerator failed,hr:" << hr);
        if (monikers)
            monikers->Release();
        return hr;
    }
    IMoniker* moniker = nullptr;
    while (monikers->Next(1, &moniker, nullptr) == S_OK) {
        KalaOK::DeviceMsg device;
        // setCaptureDevice selects by display name, so a device without one could not be chosen
        // from the list.
        if (readNames(moniker, device.friendlyName, device.displayName) && !device.displayName.empty())
            list.push_back(device);
        moniker->Release();
    }
    monikers->Release();
    return 0;
}

// Creates the state at once, which already loads the loopback library and makes a first
// circulator.
KalaOK::KalaOK()
    : impl_(boost::make_shared<Impl>())
{
}

// Copies share one Impl: a level or device set through one shows in the others, and capture stops
// by itself only when the last copy goes.
KalaOK::KalaOK(const KalaOK& other) = default;
KalaOK& KalaOK::operator=(const KalaOK& other) = default;
KalaOK::~KalaOK() = default;

void KalaOK::setDataCallback(boost::weak_ptr<SourceDataCallBack>& callback)
{
    impl_->setDataCallback(callback);
}

// Replaces a graph that already runs, which interrupts its sound; setCaptureDevice is the way to
// change microphones during a recording.
int KalaOK::startCapture()
{
    return impl_->buildGraph(false);
}

int KalaOK::startTestCapture()
{
    return impl_->buildGraph(true);
}

int KalaOK::meterRunningCapture()
{
    return impl_->meterRunningCapture();
}

int KalaOK::captureWithoutTest()
{
    return impl_->captureWithoutTest();
}

void KalaOK::stopCapture()
{
    impl_->stopCapture();
}

int KalaOK::setCaptureDevice(const std::wstring& displayName)
{
    return impl_->setCaptureDevice(displayName);
}

const std::wstring& KalaOK::getCaptureDevice()
{
    // A reference into the shared state: it changes with setCaptureDevice and lasts as long as
    // some copy of this object. It names the device asked for, so it is empty while the default is
    // in use.
    return impl_->captureDevice_;
}

bool KalaOK::setSoundLevel(int level)
{
    return impl_->setSoundLevel(level);
}

int KalaOK::getSoundLevel()
{
    return impl_->soundLevel_;
}

bool KalaOK::setTestSoundOutLevel(int level)
{
    // The field goes by reference, so setTestLevel stores the new level before it takes the lower
    // of the two.
    return impl_->setTestLevel(impl_->testOutLevel_, level);
}

bool KalaOK::setTestSoundInLevel(int level)
{
    return impl_->setTestLevel(impl_->testInLevel_, level);
}

short KalaOK::getSoundOutWaves()
{
    // Both meters read the same microphone peak and differ only in the level that scales it.
    return impl_->waves(impl_->testOutLevel_);
}

short KalaOK::getSountInWaves()
{
    return impl_->waves(impl_->testInLevel_);
}

int KalaOK::startRender()
{
    return impl_->startRender();
}

void KalaOK::stopRender()
{
    impl_->stopRender();
}

long KalaOK::EnumAudioCaptureDevice(std::vector<KalaOK::DeviceMsg>& list)
{
    return impl_->enumDevices(list);
}

void KalaOK::setMicrophoneCallback(MicrophoneCallback callback)
{
    impl_->setMicrophoneCallback(std::move(callback));
}
