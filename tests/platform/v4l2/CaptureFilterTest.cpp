/*
 * Puts a capture filter on a fake camera, reaches it through its pins and interfaces, and checks
 * the formats and controls it offers and the pictures it delivers. Samples go from the camera's
 * output pin, directly or through a colour converter, to a test sink that copies them under a
 * mutex and wakes the waiting test. In the streaming tests the sink runs first and the camera
 * last, and the camera stops first, so that nothing is pushed into a stopped filter. Pins are
 * disconnected on both sides before the references are released.
 */
#include "platform/dshow/CBaseInputPin.h"
#include "platform/v4l2/CaptureGraphBuilder.h"
#include "platform/v4l2/PassFilter.h"
#include "platform/v4l2/FakeV4l2Io.h"
#include "platform/v4l2/V4l2CaptureFilter.h"

#include <gtest/gtest.h>
#include <linux/videodev2.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace ov::v4l2;

namespace {

// A renderer that accepts what it is told to and keeps what it receives.
class SinkFilter;

// Samples may arrive on a streaming thread while the test thread waits, so last and times are
// touched under mutex. The accepted subtype has no such guard and is set only before the filters
// run.
class SinkPin final : public CBaseInputPin {
public:
    SinkPin(SinkFilter* filter, CCritSec* lock, HRESULT* phr);
    HRESULT CheckMediaType(const CMediaType* type) override { return type->subtype == accepted ? S_OK : E_FAIL; }
    HRESULT Receive(IMediaSample* sample) override
    {
        // The base class decides first whether the sample may be taken. Any result but S_OK, even
        // a success code such as S_FALSE, goes straight back and nothing is recorded, so waitFor
        // counts accepted samples only.
        const HRESULT hr = CBaseInputPin::Receive(sample);
        if (hr != S_OK)
            return hr;
        BYTE* p = nullptr;
        sample->GetPointer(&p);
        REFERENCE_TIME start = 0, end = 0;
        sample->GetTime(&start, &end);
        std::lock_guard<std::mutex> lock(mutex);
        // The bytes are copied because the buffer belongs to the sample and may be reused once
        // Receive returns. The actual data length is used, not the buffer's capacity, so the size
        // check in the tests sees what was really delivered.
        last.assign(p, p + sample->GetActualDataLength());
        times.push_back(start);
        arrived.notify_all();
        return S_OK;
    }
    // Counts the samples received since the pin was made, so those that came before the call count
    // too. Gives false when n samples have not arrived within five seconds.
    bool waitFor(std::size_t n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return arrived.wait_for(lock, std::chrono::seconds(5), [&] { return times.size() >= n; });
    }

    // Compared with the subtype alone; size and format block are not looked at. A test changes it
    // to make the sink refuse what a filter offers.
    GUID accepted = MEDIASUBTYPE_RGB32;
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::uint8_t> last;
    std::vector<REFERENCE_TIME> times;
};

class SinkFilter final : public CBaseFilter {
public:
    SinkFilter()
        : CBaseFilter("test sink", nullptr, &lock_, GUID_NULL)
        , pin_(this, &lock_, &hr_)
    {
    }
    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int) override { return &pin_; }
    SinkPin& pin() { return pin_; }

private:
    // The order of these members matters: pin_ is built from the addresses of lock_ and hr_, so
    // both must be declared before it. The pin lives inside the filter, so pointers to it are good
    // only as long as the filter exists.
    CCritSec lock_;
    HRESULT hr_ = S_OK;
    SinkPin pin_;
};

// Defined only here because passing the filter to the base class needs the complete SinkFilter, to
// know that it is a CBaseFilter.
SinkPin::SinkPin(SinkFilter* filter, CCritSec* lock, HRESULT* phr)
    : CBaseInputPin("test sink pin", filter, lock, phr, u"In")
{
}

// The last number of each format is the frame rate: 100 a second gives 10,000,000 / 100 = 100000
// units of 100 ns, the period the tests expect. NV12 is listed so that a test can see it left out.
std::shared_ptr<FakeV4l2Io> fakeCamera()
{
    FakeDeviceProfile profile;
    profile.card = "Desk Cam";
    profile.formats = {{V4L2_PIX_FMT_YUYV, 64, 48, 100}, {V4L2_PIX_FMT_YUYV, 32, 24, 100},
        {V4L2_PIX_FMT_MJPEG, 64, 48, 100}, {V4L2_PIX_FMT_NV12, 64, 48, 100}};
    profile.controls = FakeV4l2Io::webcamControls();
    return std::make_shared<FakeV4l2Io>(std::vector<FakeDeviceProfile> {profile});
}

// The caller owns the reference that QueryInterface adds and must release it; null means the
// interface was refused. T must be the type that iid names, since the cast from void* cannot check
// it.
template <typename T> T* query(IUnknown* object, REFIID iid)
{
    void* p = nullptr;
    return SUCCEEDED(object->QueryInterface(iid, &p)) ? static_cast<T*>(p) : nullptr;
}

// Gives the first pin the filter enumerates, with the reference that Next added; the caller
// releases it.
IPin* outputPin(V4l2CaptureFilter* filter)
{
    IEnumPins* pins = nullptr;
    filter->EnumPins(&pins);
    IPin* pin = nullptr;
    pins->Next(1, &pin, nullptr);
    pins->Release();
    return pin;
}

} // namespace

TEST(V4l2CaptureFilter, OffersDecodableFormatsAndCapturePinCategory)
{
    HRESULT hr = S_OK;
    auto* filter = new V4l2CaptureFilter(fakeCamera(), "/dev/video0", &hr);
    filter->AddRef();
    ASSERT_EQ(hr, S_OK);
    IPin* pin = outputPin(filter);
    auto* config = query<IAMStreamConfig>(pin, IID_IAMStreamConfig);
    ASSERT_TRUE(config);
    int count = 0, size = 0;
    ASSERT_EQ(config->GetNumberOfCapabilities(&count, &size), S_OK);
    EXPECT_EQ(count, 3); // NV12 cannot be decoded and is not offered
    AM_MEDIA_TYPE* mt = nullptr;
    VIDEO_STREAM_CONFIG_CAPS caps {};
    // Index 2 is the last of the three offered formats, after the two YUYV sizes. The call
    // allocates the media type, and the test has to delete it.
    ASSERT_EQ(config->GetStreamCaps(2, &mt, reinterpret_cast<BYTE*>(&caps)), S_OK);
    EXPECT_EQ(mt->subtype, MEDIASUBTYPE_MJPG);
    EXPECT_EQ(mt->formattype, FORMAT_VideoInfo);
    EXPECT_EQ(reinterpret_cast<VIDEOINFOHEADER*>(mt->pbFormat)->bmiHeader.biWidth, 64);
    EXPECT_EQ(reinterpret_cast<VIDEOINFOHEADER*>(mt->pbFormat)->AvgTimePerFrame, 100000);
    EXPECT_EQ(config->SetFormat(mt), S_OK);
    // Deleted before GetFormat stores a newly allocated type in the same pointer. The subtype read
    // next therefore comes from what the pin kept, not from the test's own copy.
    DeleteMediaType(mt);
    ASSERT_EQ(config->GetFormat(&mt), S_OK);
    EXPECT_EQ(mt->subtype, MEDIASUBTYPE_MJPG);
    DeleteMediaType(mt);

    auto* props = query<IKsPropertySet>(pin, IID_IKsPropertySet);
    ASSERT_TRUE(props);
    GUID category {};
    DWORD returned = 0;
    EXPECT_EQ(
        props->Get(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, nullptr, 0, &category, sizeof(category), &returned), S_OK);
    EXPECT_EQ(category, PIN_CATEGORY_CAPTURE);

    // The cast names the base whose IUnknown is passed, since a class with several COM interfaces
    // can inherit more than one.
    auto* amp = query<IAMVideoProcAmp>(static_cast<IBaseFilter*>(filter), IID_IAMVideoProcAmp);
    auto* lens = query<IAMCameraControl>(static_cast<IBaseFilter*>(filter), IID_IAMCameraControl);
    ASSERT_TRUE(amp && lens);
    long mn, mx, step, def, flags;
    // Property 0 is brightness.
    EXPECT_EQ(amp->GetRange(0, &mn, &mx, &step, &def, &flags), S_OK);
    EXPECT_EQ(def, 128);
    EXPECT_EQ(lens->GetRange(3, &mn, &mx, &step, &def, &flags), S_OK); // zoom
    EXPECT_EQ(mn, 100);
    EXPECT_TRUE(FAILED(lens->GetRange(2, &mn, &mx, &step, &def, &flags))); // roll
    amp->Release();
    lens->Release();
    props->Release();
    config->Release();
    pin->Release();
    filter->Release();
}

TEST(V4l2CaptureFilter, StreamsBottomUpRgbToARgbSink)
{
    HRESULT hr = S_OK;
    auto* filter = new V4l2CaptureFilter(fakeCamera(), "/dev/video0", &hr);
    filter->AddRef();
    auto* sink = new SinkFilter;
    sink->AddRef();
    IPin* out = outputPin(filter);
    // With no media type given, the pins negotiate one. The sink takes RGB32 only, so the camera's
    // pin has to convert by itself here.
    ASSERT_EQ(out->Connect(&sink->pin(), nullptr), S_OK);
    AM_MEDIA_TYPE connected {};
    ASSERT_EQ(out->ConnectionMediaType(&connected), S_OK);
    EXPECT_EQ(connected.subtype, MEDIASUBTYPE_RGB32);
    // Frees only the format block, as the structure itself is on the stack; DeleteMediaType would
    // free the structure too.
    FreeMediaType(connected);

    ASSERT_EQ(sink->Run(0), S_OK);
    ASSERT_EQ(filter->Run(0), S_OK);
    ASSERT_TRUE(sink->pin().waitFor(3));
    EXPECT_EQ(filter->Stop(), S_OK);
    sink->Stop();
    {
        std::lock_guard<std::mutex> lock(sink->pin().mutex);
        // A loaded machine may skip a device frame (the pin keeps only the
        // newest), so the stamps are whole frame periods from the start.
        const auto first = sink->pin().times[0], second = sink->pin().times[1];
        // Stamps of 0 and 100000 pass, and so do 0 and 300000 after two skipped frames; 0 and
        // 150000 would fail.
        EXPECT_EQ(first % 100000, 0);
        EXPECT_GT(second, first);
        EXPECT_EQ((second - first) % 100000, 0);
        ASSERT_EQ(sink->pin().last.size(), 64u * 48u * 4u);
        const std::uint8_t* bottom = sink->pin().last.data();
        // Rows are stored from the bottom up, so the picture's top row is the last: 47 * 64 * 4 =
        // 12032 bytes in.
        const std::uint8_t* top = bottom + 47 * 64 * 4;
        // Pixels are stored blue, green, red, alpha, while the colour constants run red, green,
        // blue; byte 0 is therefore compared with element 2. The tolerance of 12 allows for what
        // the YUV conversion loses.
        EXPECT_NEAR(bottom[0], kFakeLowerColour[2], 12);
        EXPECT_NEAR(top[2], kFakeUpperColour[0], 12);
        EXPECT_EQ(bottom[3], 255);
    }
    out->Disconnect();
    sink->pin().Disconnect();
    out->Release();
    filter->Release();
    sink->Release();
}

TEST(V4l2CaptureFilter, BusyDeviceFailsToStart)
{
    auto io = fakeCamera();
    // A busy device can still be opened and its formats negotiated, so the pins connect and the
    // failure shows only in Run.
    io->setBusy("/dev/video0", true);
    HRESULT hr = S_OK;
    auto* filter = new V4l2CaptureFilter(io, "/dev/video0", &hr);
    filter->AddRef();
    auto* sink = new SinkFilter;
    sink->AddRef();
    IPin* out = outputPin(filter);
    ASSERT_EQ(out->Connect(&sink->pin(), nullptr), S_OK);
    EXPECT_TRUE(FAILED(filter->Run(0)));
    // Pins can be disconnected only while their filter is stopped, so Stop is called although Run
    // failed.
    filter->Stop();
    out->Disconnect();
    sink->pin().Disconnect();
    out->Release();
    filter->Release();
    sink->Release();
}

TEST(ColourConverter, TurnsTheCamerasYuy2IntoBottomUpRgb32)
{
    HRESULT hr = S_OK;
    auto* filter = new V4l2CaptureFilter(fakeCamera(), "/dev/video0", &hr);
    static_cast<IBaseFilter*>(filter)->AddRef();
    IBaseFilter* converter = nullptr;
    // The converter comes back with a reference already held, so it needs no AddRef, unlike the
    // filters made with new.
    ASSERT_EQ(PassFilter::createColourConverter(nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&converter)), S_OK);
    auto* sink = new SinkFilter;
    sink->AddRef();
    IPin* out = outputPin(filter);
    IPin* convIn = filterPin(converter, PINDIR_INPUT, 0);
    IPin* convOut = filterPin(converter, PINDIR_OUTPUT, 0);
    // The sink first takes YUY2 only, so the converter's output must be refused. That failed
    // attempt must not spoil the RGB32 connection made after it.
    sink->pin().accepted = MEDIASUBTYPE_YUY2;
    ASSERT_EQ(out->Connect(convIn, nullptr), S_OK);
    AM_MEDIA_TYPE mt {};
    out->ConnectionMediaType(&mt);
    EXPECT_EQ(mt.subtype, MEDIASUBTYPE_YUY2); // the camera's own format first
    FreeMediaType(mt);
    EXPECT_TRUE(FAILED(convOut->Connect(&sink->pin(), nullptr))); // it offers RGB32 only
    sink->pin().accepted = MEDIASUBTYPE_RGB32;
    ASSERT_EQ(convOut->Connect(&sink->pin(), nullptr), S_OK);

    ASSERT_EQ(sink->Run(0), S_OK);
    ASSERT_EQ(converter->Run(0), S_OK);
    ASSERT_EQ(filter->Run(0), S_OK);
    ASSERT_TRUE(sink->pin().waitFor(2));
    filter->Stop();
    converter->Stop();
    sink->Stop();
    {
        std::lock_guard<std::mutex> lock(sink->pin().mutex);
        ASSERT_EQ(sink->pin().last.size(), 64u * 48u * 4u);
        const std::uint8_t* bottom = sink->pin().last.data();
        EXPECT_NEAR(bottom[0], kFakeLowerColour[2], 12);
        // Byte 12032 + 2 is the red of the top row's first pixel.
        EXPECT_NEAR(bottom[47 * 64 * 4 + 2], kFakeUpperColour[0], 12);
        EXPECT_EQ((sink->pin().times[1] - sink->pin().times[0]) % 100000, 0);
    }
    for (IPin* pin : {out, convIn, convOut})
        pin->Disconnect();
    sink->pin().Disconnect();
    for (IPin* pin : {out, convIn, convOut})
        pin->Release();
    converter->Release();
    static_cast<IBaseFilter*>(filter)->Release();
    sink->Release();
}
