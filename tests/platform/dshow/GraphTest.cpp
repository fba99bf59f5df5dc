/*
 * Builds small capture graphs and checks how samples, events and media types travel through them,
 * then covers device enumeration and the registration of filter classes. A Chain links a
 * TestSource to a sample grabber and a null renderer; samples arrive at its Recorder while the
 * graph runs and the test thread polls the count, so the Recorder guards its lists with a mutex.
 * Interface pointers handed out carry a reference that the test or the Chain has to release. The
 * tests that list devices or register classes set up a TempXdgEnv first, which keeps their entries
 * in a temporary data folder.
 */
#include "platform/dshow/CFactoryTemplate.h"
#include "platform/com/ClassRegistry.h"
#include "platform/dshow/ComInit.h"
#include "platform/com/ComRuntime.h"
#include "platform/dshow/DeviceEntry.h"
#include "platform/dshow/DllRegistration.h"
#include "platform/dshow/ICreateDevEnum.h"
#include "platform/dshow/IFilterGraph.h"
#include "platform/dshow/IMediaControl.h"
#include "platform/dshow/IMediaEvent.h"
#include "platform/dshow/ISampleGrabber.h"
#include "tests/support/TempXdgEnv.h"
#include "tests/platform/dshow/TestSource.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace {

// T has to be the interface that iid names: the pointer passes through void**, so the compiler
// cannot notice a mismatch. A failure is recorded but does not stop the test, and the caller owns
// the returned reference.
template <typename T> T* create(REFCLSID clsid, REFIID iid)
{
    CoInitialize(nullptr);
    T* object = nullptr;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, reinterpret_cast<void**>(&object)), S_OK);
    return object;
}

// The reference that FindPin hands out passes to the caller, who must Release it.
IPin* pinOf(IBaseFilter* filter, const char16_t* name)
{
    IPin* pin = nullptr;
    filter->FindPin(name, &pin);
    return pin;
}

// Lives as a plain member of Chain, so AddRef and Release return fixed numbers and never delete
// it. Its lifetime is the Chain's, whatever the grabber does with its references.
class Recorder final : public ISampleGrabberCB {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOTIMPL; }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT SampleCB(double, IMediaSample*) override { return S_OK; }
    HRESULT BufferCB(double time, BYTE* buffer, long length) override
    {
        std::lock_guard lock(mutex);
        times.push_back(time);
        lengths.push_back(length);
        // Only the first byte is kept, because the buffer belongs to the grabber and may be reused
        // after the call. TestSource numbers its samples there, which lets a test spot a lost or
        // repeated one.
        firstBytes.push_back(buffer[0]);
        return S_OK;
    }
    size_t count()
    {
        std::lock_guard lock(mutex);
        return lengths.size();
    }
    std::mutex mutex;
    std::vector<double> times;
    std::vector<long> lengths;
    std::vector<int> firstBytes;
};

// Source → sample grabber → null renderer, as capture programs build it.
struct Chain {
    // These initialisers run before the constructor body, so the graph and all three filters exist
    // when the body adds them.
    IGraphBuilder* graph = create<IGraphBuilder>(CLSID_FilterGraph, IID_IGraphBuilder);
    TestSource* source = TestSource::create();
    IBaseFilter* grabberFilter = create<IBaseFilter>(CLSID_SampleGrabber, IID_IBaseFilter);
    IBaseFilter* renderer = create<IBaseFilter>(CLSID_NullRenderer, IID_IBaseFilter);
    ISampleGrabber* grabber = nullptr;
    IMediaControl* control = nullptr;
    IMediaEvent* events = nullptr;
    Recorder recorder;

    Chain()
    {
        // Each query gives a further reference to an object already held, which is why the
        // destructor releases grabber, control and events as well as the filters and the graph.
        grabberFilter->QueryInterface(IID_ISampleGrabber, reinterpret_cast<void**>(&grabber));
        graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
        graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events));
        graph->AddFilter(source, u"Cap");
        graph->AddFilter(grabberFilter, u"Grabber");
        graph->AddFilter(renderer, u"Null");
        // The 1 selects BufferCB; SampleCB is there only to satisfy the interface.
        grabber->SetCallback(&recorder, 1);
    }
    HRESULT connect(const GUID& subtype)
    {
        // The wish is set on the grabber before connecting, so the source has to offer a type with
        // this subtype or the first Connect fails. The result is that of the first link to fail,
        // or of the second link.
        CMediaType want(&MEDIATYPE_Video);
        want.SetSubtype(&subtype);
        grabber->SetMediaType(&want);
        IPin* out = pinOf(source, u"Out");
        IPin* in = pinOf(grabberFilter, u"Input");
        HRESULT hr = graph->Connect(out, in);
        // Both pins are released before the result is looked at, so the early return leaks no
        // reference.
        out->Release();
        in->Release();
        if (FAILED(hr))
            return hr;
        out = pinOf(grabberFilter, u"Output");
        in = pinOf(renderer, u"In");
        hr = graph->Connect(out, in);
        out->Release();
        in->Release();
        return hr;
    }
    ~Chain()
    {
        // Stopping comes first so that no callback is under way during the releases. Members are
        // destroyed after this body, so the recorder outlives the grabber's use of it.
        control->Stop();
        events->Release();
        control->Release();
        grabber->Release();
        renderer->Release();
        grabberFilter->Release();
        source->Release();
        graph->Release();
    }
};

bool waitFor(const std::function<bool()>& condition)
{
    // Waits at most about 500 × 5 ms, or 2.5 seconds. The condition is evaluated once more for the
    // return value, so it must be harmless to repeat.
    for (int i = 0; i < 500 && !condition(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return condition();
}

} // namespace

TEST(FilterGraph, SamplesReachTheGrabberWithTheConnectedSize)
{
    Chain chain;
    ASSERT_EQ(chain.connect(MEDIASUBTYPE_RGB32), S_OK);
    AM_MEDIA_TYPE connected {};
    ASSERT_EQ(chain.grabber->GetConnectedMediaType(&connected), S_OK);
    EXPECT_EQ(connected.subtype, MEDIASUBTYPE_RGB32);
    EXPECT_EQ(reinterpret_cast<VIDEOINFOHEADER*>(connected.pbFormat)->bmiHeader.biWidth, 32);
    // The format block was allocated for the caller, who has to free it.
    FreeMediaType(connected);

    ASSERT_EQ(chain.control->Run(), S_OK);
    OAFilterState state = 0;
    chain.control->GetState(0, &state);
    EXPECT_EQ(state, State_Running);
    ASSERT_TRUE(waitFor([&] { return chain.recorder.count() >= 4; }));
    ASSERT_EQ(chain.control->Stop(), S_OK);
    // Held for the whole loop, so count() must not be called below: it locks the same mutex, which
    // is not recursive.
    std::lock_guard lock(chain.recorder.mutex);
    for (size_t i = 0; i < chain.recorder.lengths.size(); ++i) {
        // 32 × 24 pixels of 4 bytes make 3072 bytes. Sample 3, for example, must start with byte 3
        // and carry the time 0.03.
        EXPECT_EQ(chain.recorder.lengths[i], 32 * 24 * 4);
        EXPECT_EQ(chain.recorder.firstBytes[i], int(i));
        EXPECT_DOUBLE_EQ(chain.recorder.times[i], double(i) * 0.01);
    }
}

TEST(FilterGraph, FailingFillBufferRaisesErrorAbortWithItsResult)
{
    Chain chain;
    // Set before Run; samples 0 and 1 get through and the next fill fails, hence the count of 2 at
    // the end.
    chain.source->stream()->failAt = 2;
    ASSERT_EQ(chain.connect(MEDIASUBTYPE_RGB24), S_OK);
    ASSERT_EQ(chain.control->Run(), S_OK);
    long code = 0;
    LONG_PTR param1 = 0, param2 = 0;
    // The renderer's end-of-stream comes first, then the abort.
    bool aborted = false;
    // Each GetEvent waits at most two seconds and any other result ends the loop, so a missing
    // abort fails the test instead of hanging it.
    while (!aborted && chain.events->GetEvent(&code, &param1, &param2, 2000) == S_OK)
        aborted = code == EC_ERRORABORT;
    ASSERT_TRUE(aborted);
    // The event parameter is as wide as a pointer; the cast brings it back to the 32-bit result
    // code.
    EXPECT_EQ(HRESULT(param1), E_FAIL);
    EXPECT_EQ(chain.recorder.count(), 2u);
}

TEST(FilterGraph, ConnectFailsWhenNoProposedTypeIsAccepted)
{
    Chain chain;
    // The first link already fails, so the grabber's input stays unconnected and there is no media
    // type to free below.
    EXPECT_TRUE(FAILED(chain.connect(MEDIASUBTYPE_MJPG)));
    AM_MEDIA_TYPE connected {};
    EXPECT_EQ(chain.grabber->GetConnectedMediaType(&connected), VFW_E_NOT_CONNECTED);
}

TEST(FilterGraph, ReconnectPicksUpTheInputsNewWish)
{
    Chain chain;
    ASSERT_EQ(chain.connect(MEDIASUBTYPE_RGB24), S_OK);
    CMediaType want(&MEDIATYPE_Video);
    want.SetSubtype(&MEDIASUBTYPE_I420);
    chain.grabber->SetMediaType(&want);
    // The pins settle on a type again, now under the new wish. This happens before Run, while no
    // samples flow.
    EXPECT_EQ(chain.source->ReconnectPin(chain.source->stream()), S_OK);
    AM_MEDIA_TYPE connected {};
    ASSERT_EQ(chain.grabber->GetConnectedMediaType(&connected), S_OK);
    EXPECT_EQ(connected.subtype, MEDIASUBTYPE_I420);
    FreeMediaType(connected);
    ASSERT_EQ(chain.control->Run(), S_OK);
    ASSERT_TRUE(waitFor([&] { return chain.recorder.count() >= 1; }));
    chain.control->Stop();
    // I420 takes 12 bits per pixel: 16 × 12 × 3 / 2 is 288 bytes, so the frame size changed
    // together with the subtype. The list is read without the lock because the graph has been
    // stopped.
    EXPECT_EQ(chain.recorder.lengths[0], 16 * 12 * 3 / 2);
}

TEST(FilterGraph, OneShotGrabberCompletesAfterOneSample)
{
    Chain chain;
    chain.grabber->SetOneShot(TRUE);
    // Without buffering there would be no kept sample for GetCurrentBuffer to report.
    chain.grabber->SetBufferSamples(TRUE);
    ASSERT_EQ(chain.connect(MEDIASUBTYPE_RGB32), S_OK);
    ASSERT_EQ(chain.control->Run(), S_OK);
    long code = 0;
    ASSERT_EQ(chain.events->WaitForCompletion(2000, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    long size = 0;
    // A null buffer asks for the size only.
    ASSERT_EQ(chain.grabber->GetCurrentBuffer(&size, nullptr), S_OK);
    EXPECT_EQ(size, 32 * 24 * 4);
    chain.control->Stop();
    EXPECT_EQ(chain.recorder.count(), 1u);
}

namespace {

inline constexpr CLSID CLSID_Registered {0x7A1E0003, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66}};

// Returns friendly name and display name pairs in the order of the enumerator. result is optional
// and receives the enumerator's own code, which tells an empty category (S_FALSE) from a filled
// one.
std::vector<std::pair<std::u16string, std::u16string>> listCategory(REFGUID category, HRESULT* result = nullptr)
{
    std::vector<std::pair<std::u16string, std::u16string>> found;
    ICreateDevEnum* devices = create<ICreateDevEnum>(CLSID_SystemDeviceEnum, IID_ICreateDevEnum);
    IEnumMoniker* list = nullptr;
    const HRESULT hr = devices->CreateClassEnumerator(category, &list, 0);
    if (result)
        *result = hr;
    IMoniker* moniker = nullptr;
    // list stays null for an empty category, hence the test here and before the Release. The
    // fetched count may be null because one moniker is asked for at a time.
    while (list && list->Next(1, &moniker, nullptr) == S_OK) {
        IPropertyBag* bag = nullptr;
        std::u16string name, display;
        moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag));
        bag->Read(u"FriendlyName", &name);
        bag->Release();
        moniker->GetDisplayName(nullptr, nullptr, &display);
        found.emplace_back(name, display);
        moniker->Release();
    }
    if (list)
        list->Release();
    devices->Release();
    return found;
}

} // namespace

TEST(DeviceEnumeration, ListsRegisteredFiltersThenProvidedDevices)
{
    TempXdgEnv env;
    HRESULT hr = S_OK;
    EXPECT_TRUE(listCategory(CLSID_VideoInputDeviceCategory, &hr).empty());
    EXPECT_EQ(hr, S_FALSE);

    IFilterMapper2* mapper = create<IFilterMapper2>(CLSID_FilterMapper2, IID_IFilterMapper2);
    // No pins and no pin list: a filter may be registered without describing any.
    const REGFILTER2 data {1, MERIT_NORMAL, 0, nullptr};
    ASSERT_EQ(mapper->RegisterFilter(
                  CLSID_Registered, u"Cam [1]", nullptr, &CLSID_VideoInputDeviceCategory, u"Cam [1]", &data),
        S_OK);
    mapper->Release();

    // The provider is asked about each category and must return nothing for foreign ones, or the
    // audio list below would not be empty. The id is kept because the provider stays in place
    // until it is unregistered.
    const int id = registerDeviceProvider([](REFGUID category) {
        std::vector<DeviceEntry> devices;
        if (category == CLSID_VideoInputDeviceCategory) {
            DeviceEntry entry;
            entry.friendlyName = u"USB Camera";
            entry.displayName = u"@device:pnp:/dev/video7";
            entry.properties = {{u"DevicePath", u"/dev/video7"}};
            // The new source starts with one reference and a successful query adds the caller's.
            // Releasing the first leaves the caller as sole owner, or destroys the source if the
            // query failed.
            entry.bind = [](REFIID iid, void** object) {
                TestSource* source = TestSource::create();
                const HRESULT hr = source->QueryInterface(iid, object);
                source->Release();
                return hr;
            };
            devices.push_back(entry);
        }
        return devices;
    });
    const auto found = listCategory(CLSID_VideoInputDeviceCategory);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].first, u"Cam [1]");
    // For a registered filter the display name is put together from the category identifier and
    // the instance key.
    EXPECT_EQ(found[0].second, u"@device:sw:{860BB310-5D01-11D0-BD3B-00A0C911CE86}\\Cam [1]");
    EXPECT_EQ(found[1].first, u"USB Camera");
    EXPECT_TRUE(listCategory(CLSID_AudioInputDeviceCategory).empty());

    // Binding: the provided device makes its filter, the registered one reads its class.
    ICreateDevEnum* devices = create<ICreateDevEnum>(CLSID_SystemDeviceEnum, IID_ICreateDevEnum);
    IEnumMoniker* list = nullptr;
    ASSERT_EQ(devices->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, &list, 0), S_OK);
    IMoniker* monikers[2] = {};
    ULONG fetched = 0;
    // Both monikers are fetched in one call, in the order checked above: 0 is the registered
    // filter, 1 the provided device.
    ASSERT_EQ(list->Next(2, monikers, &fetched), S_OK);
    IPropertyBag* bag = nullptr;
    monikers[0]->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag));
    std::u16string clsid;
    EXPECT_EQ(bag->Read(u"CLSID", &clsid), S_OK);
    EXPECT_EQ(clsid, u"{7A1E0003-1111-4222-8333-444455556666}");
    // A registered filter has a class but no device path, and asking for a property it lacks is an
    // error.
    EXPECT_EQ(bag->Read(u"DevicePath", &clsid), E_FAIL);
    bag->Release();
    IBaseFilter* filter = nullptr;
    // Only a category entry was written for this class and no server library, so there is nothing
    // to create it from.
    EXPECT_TRUE(
        FAILED(monikers[0]->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&filter))));
    ASSERT_EQ(monikers[1]->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&filter)), S_OK);
    CLSID made {};
    // The class identifier proves that the filter came from the provider's bind function.
    filter->GetClassID(&made);
    EXPECT_EQ(made, CLSID_TestSource);
    filter->Release();
    monikers[0]->Release();
    monikers[1]->Release();
    list->Release();
    devices->Release();
    unregisterDeviceProvider(id);
}

namespace {

// Both arguments are ignored: an outer object is not taken up, and the result code stays as the
// caller set it.
CUnknown* makeTestSource(IUnknown*, HRESULT*)
{
    return new TestSource();
}

// The four tables refer to one another by address, each to one above it, so they need static
// lifetime and this order.
const REGPINTYPES outputType {&MEDIATYPE_Video, &GUID_NULL};
const REGFILTERPINS outputPin {u"Output", FALSE, TRUE, FALSE, FALSE, &GUID_NULL, nullptr, 1, &outputType};
const AMOVIESETUP_FILTER setup {&CLSID_TestSource, u"Test Source", MERIT_DO_NOT_USE, 1, &outputPin};
const CFactoryTemplate templates[] = {{u"Test Source", &CLSID_TestSource, &makeTestSource, nullptr, &setup}};

} // namespace

TEST(Registration, RegistersTheClassAndTheDefaultCategoryAndRemovesBoth)
{
    TempXdgEnv env;
    CoInitialize(nullptr);
    // TRUE registers and FALSE removes, both working from the same template table.
    ASSERT_EQ(AMovieDllRegisterServer2(TRUE, templates, 1, templates), S_OK);
    const std::string classKey = ClassRegistry::keyPath({"CLSID", guidToString(CLSID_TestSource)});
    EXPECT_EQ(ClassRegistry::value(classKey, ClassRegistry::kDefaultValue), "Test Source");
    const auto server = ClassRegistry::inprocServer(CLSID_TestSource);
    ASSERT_TRUE(server.has_value());
    // The path has to be absolute, since CoCreateInstance refuses a relative one.
    EXPECT_EQ(server->front(), '/');
    EXPECT_EQ(ClassRegistry::value(classKey + "\\InprocServer32", "ThreadingModel"), "Both");
    const auto entries = ClassRegistry::categoryEntries(CLSID_LegacyAmFilterCategory);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].merit, MERIT_DO_NOT_USE);

    // Registering again replaces rather than duplicates.
    ASSERT_EQ(AMovieDllRegisterServer2(TRUE, templates, 1, templates), S_OK);
    EXPECT_EQ(ClassRegistry::categoryEntries(CLSID_LegacyAmFilterCategory).size(), 1u);

    ASSERT_EQ(AMovieDllRegisterServer2(FALSE, templates, 1, templates), S_OK);
    EXPECT_FALSE(ClassRegistry::inprocServer(CLSID_TestSource).has_value());
    EXPECT_TRUE(ClassRegistry::categoryEntries(CLSID_LegacyAmFilterCategory).empty());

    IClassFactory* factory = nullptr;
    // The registry is empty again by now; the factory comes straight from the templates and needs
    // no registration.
    ASSERT_EQ(DllGetClassObjectFromTemplates(
                  templates, 1, CLSID_TestSource, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
        S_OK);
    IBaseFilter* filter = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&filter)), S_OK);
    // The filter and the factory are both still alive, so the module must not be unloaded yet.
    EXPECT_EQ(DllCanUnloadNowFromKit(), S_FALSE);
    filter->Release();
    factory->Release();
    // This class is not in the template table, so no factory is made for it.
    EXPECT_EQ(DllGetClassObjectFromTemplates(
                  templates, 1, CLSID_Registered, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
        CLASS_E_CLASSNOTAVAILABLE);
}
