/*
 * Runs the pins, filters, media types and allocator of the kit against a small source and sink
 * built for the purpose. On a connected pair, the source's streaming thread fills a sample and
 * hands it to the sink pin's Receive, which notes its length and first byte under samplesMutex
 * while the test thread polls the count through waitFor. Such tests connect first, pause the sink
 * before the source, and end with unplug so that the filters can be freed. The other tests call
 * the format helpers, the type enumeration or the allocator directly.
 */
#include "platform/dshow/CBaseInputPin.h"
#include "platform/dshow/CMemAllocator.h"
#include "tests/platform/dshow/TestSource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace {

inline constexpr CLSID CLSID_TestSink {0x7A1E0002, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66}};

// A sink accepting one subtype (or any), recording what it receives.
class TestSink final : public CBaseFilter {
public:
    class Pin final : public CBaseInputPin {
    public:
        Pin(TestSink* sink, HRESULT* phr)
            : CBaseInputPin("test sink pin", sink, &sink->lock_, phr, u"In")
            , sink_(sink)
        {
        }
        HRESULT CheckMediaType(const CMediaType* type) override
        {
            // GUID_NULL lets every subtype through. A refusal is S_FALSE, which counts as success
            // under FAILED(), so the connecting side has to compare with S_OK.
            return sink_->accept == GUID_NULL || *type->Subtype() == sink_->accept ? S_OK : S_FALSE;
        }
        HRESULT Receive(IMediaSample* sample) override
        {
            // The base class decides first. Any result but S_OK, S_FALSE included, goes straight
            // back to the sender and the sample is not recorded.
            const HRESULT hr = CBaseInputPin::Receive(sample);
            if (hr != S_OK)
                return hr;
            // Samples arrive on the source's streaming thread while the test thread reads the
            // count. Both lists grow under one lock, so the same index in each describes the same
            // sample.
            std::lock_guard guard(sink_->samplesMutex);
            sink_->lengths.push_back(sample->GetActualDataLength());
            BYTE* data = nullptr;
            sample->GetPointer(&data);
            sink_->firstBytes.push_back(data[0]);
            return S_OK;
        }

    private:
        TestSink* sink_;
    };

    // The base class is handed the address of lock_ before that member is constructed, so it may
    // only store it there. The pin is made in the body, when lock_ is ready for use.
    TestSink()
        : CBaseFilter("test sink", nullptr, &lock_, CLSID_TestSink)
    {
        HRESULT hr = S_OK;
        pin_ = new Pin(this, &hr);
    }
    ~TestSink() override { delete pin_; }
    // The caller gets the sink with one reference already counted, which is what Held expects to
    // take over.
    static TestSink* create()
    {
        auto* sink = new TestSink();
        sink->AddRef();
        return sink;
    }
    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override { return n == 0 ? pin_ : nullptr; }
    Pin* pin() { return pin_; }

    size_t received()
    {
        std::lock_guard guard(samplesMutex);
        return lengths.size();
    }

    GUID accept = GUID_NULL;
    std::mutex samplesMutex;
    std::vector<long> lengths;
    std::vector<int> firstBytes;

private:
    CCritSec lock_;
    Pin* pin_;
};

// Owns one reference, taken over from the creator.
template <typename T> struct Held {
    T* p;
    // Adds no reference of its own, so it pairs with create(). A Held must not be copied, since
    // both copies would give back the same single reference, and the pointer must not be null.
    explicit Held(T* object)
        : p(object)
    {
    }
    ~Held() { p->Release(); }
    T* operator->() const { return p; }
};

// Connected pins hold each other's filters; breaking the link lets both go.
void unplug(TestSource* source, TestSink* sink)
{
    // The source stops first, so no sample is under way to a pin that is being taken apart.
    source->Stop();
    sink->Stop();
    // Disconnect clears one end only, so both pins need the call.
    source->stream()->Disconnect();
    sink->pin()->Disconnect();
}

bool waitFor(const std::function<bool()>& condition)
{
    // Polls for at least 2.5 seconds (500 rounds of 5 ms) and returns as soon as the condition
    // holds. The last check after the loop covers a change during the final sleep.
    for (int i = 0; i < 500; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

} // namespace

TEST(ImageSizeRule, RowsRoundUpToFourBytesAndHeightSignIsIgnored)
{
    // A row is width times bits, rounded up to a multiple of 4 bytes. For 641 pixels at 24 bits
    // that is 1923 bytes, rounded to 1924; for 3 pixels it is 9, rounded to 12, and a height of -2
    // gives two rows, so 24.
    struct Case {
        LONG width, height;
        WORD bits;
        DWORD size;
    } cases[] = {
        {640, 480, 24, 921600},
        {641, 480, 24, 1924 * 480},
        {1, 1, 24, 4},
        {3, -2, 24, 24},
        {640, 480, 32, 1228800},
        {640, -480, 12, 460800},
        {2, 2, 8, 8},
        {0, 100, 32, 0},
    };
    for (const Case& c : cases) {
        BITMAPINFOHEADER header {};
        header.biWidth = c.width;
        header.biHeight = c.height;
        header.biBitCount = c.bits;
        EXPECT_EQ(GetBitmapSize(&header), c.size) << c.width << "x" << c.height << "@" << c.bits;
    }
}

TEST(ImageSizeRule, SubtypeFollowsCompressionAndBitCount)
{
    BITMAPINFOHEADER header {};
    // The zeroed header leaves biCompression at BI_RGB, so the bit count alone picks the subtype
    // here.
    header.biBitCount = 32;
    EXPECT_EQ(GetBitmapSubtype(&header), MEDIASUBTYPE_RGB32);
    header.biBitCount = 24;
    EXPECT_EQ(GetBitmapSubtype(&header), MEDIASUBTYPE_RGB24);
    header.biBitCount = 12;
    header.biCompression = MAKEFOURCC('I', '4', '2', '0');
    EXPECT_EQ(GetBitmapSubtype(&header), MEDIASUBTYPE_I420);
    // The FOURCC becomes the first field of the GUID. Its characters are stored lowest byte first,
    // so 'I', '4', '2', '0' (49, 34, 32, 30 in hex) read as 30323449.
    EXPECT_EQ(guidToString(MEDIASUBTYPE_I420), "{30323449-0000-0010-8000-00AA00389B71}");
    EXPECT_EQ(guidToString(MEDIATYPE_Video), "{73646976-0000-0010-8000-00AA00389B71}");
}

TEST(MediaType, CopiesOwnTheirFormatBlock)
{
    CMediaType a = makeVideoType(MEDIASUBTYPE_RGB24, 64, 48);
    CMediaType b = a;
    EXPECT_TRUE(a == b);
    EXPECT_NE(a.Format(), b.Format());
    // Writes through b's block only. If the two types shared one block, a would change as well and
    // they would still compare equal.
    reinterpret_cast<VIDEOINFOHEADER*>(b.Format())->bmiHeader.biWidth = 32;
    EXPECT_FALSE(a == b);
    AM_MEDIA_TYPE* handed = CreateMediaType(&a);
    ASSERT_NE(handed, nullptr);
    // The temporary copies the handed-out type and frees its own copy, so the original still has
    // to go through DeleteMediaType.
    EXPECT_TRUE(CMediaType(*handed) == a);
    DeleteMediaType(handed);
}

TEST(SourceKit, EnumeratesProposedTypesThenReportsNoMoreItems)
{
    Held source(TestSource::create());
    IEnumMediaTypes* types = nullptr;
    ASSERT_EQ(source->stream()->EnumMediaTypes(&types), S_OK);
    AM_MEDIA_TYPE* got[4] = {};
    ULONG fetched = 0;
    // Four types are asked for and three exist, so the call reports S_FALSE yet still fills the
    // first three slots, each of which the caller must delete.
    EXPECT_EQ(types->Next(4, got, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 3u);
    EXPECT_EQ(got[0]->subtype, MEDIASUBTYPE_RGB24);
    EXPECT_EQ(got[2]->subtype, MEDIASUBTYPE_I420);
    EXPECT_EQ(got[2]->lSampleSize, 16u * 12 * 3 / 2);
    for (ULONG i = 0; i < fetched; ++i)
        DeleteMediaType(got[i]);
    types->Reset();
    EXPECT_EQ(types->Next(1, got, &fetched), S_OK);
    DeleteMediaType(got[0]);
    types->Release();
    CMediaType past;
    EXPECT_EQ(source->stream()->GetMediaType(3, &past), VFW_S_NO_MORE_ITEMS);
}

TEST(SourceKit, ConnectTriesTypesUntilTheInputAccepts)
{
    Held source(TestSource::create());
    Held sink(TestSink::create());
    // RGB32 is second in the source's list, so the connection succeeds only if the refusal of
    // RGB24 leads on to the next proposal.
    sink->accept = MEDIASUBTYPE_RGB32;
    ASSERT_EQ(source->stream()->Connect(sink->pin(), nullptr), S_OK);
    EXPECT_EQ(*source->stream()->CurrentMediaType().Subtype(), MEDIASUBTYPE_RGB32);
    EXPECT_EQ(*sink->pin()->CurrentMediaType().Subtype(), MEDIASUBTYPE_RGB32);
    EXPECT_EQ(source->stream()->Connect(sink->pin(), nullptr), VFW_E_ALREADY_CONNECTED);
    IPin* peer = nullptr;
    ASSERT_EQ(sink->pin()->ConnectedTo(&peer), S_OK);
    EXPECT_EQ(peer, static_cast<IPin*>(source->stream()));
    // ConnectedTo hands out a counted reference. Keeping it would keep the sink's or source's
    // filter alive after the test.
    peer->Release();
    EXPECT_EQ(source->stream()->Disconnect(), S_OK);
    EXPECT_EQ(sink->pin()->Disconnect(), S_OK);
    EXPECT_EQ(source->stream()->ConnectedTo(&peer), VFW_E_NOT_CONNECTED);

    // The source never offers this subtype, so every proposal is refused and neither end may be
    // left half connected.
    sink->accept = MEDIASUBTYPE_MJPG;
    EXPECT_TRUE(FAILED(source->stream()->Connect(sink->pin(), nullptr)));
    EXPECT_FALSE(source->stream()->IsConnected());
    EXPECT_FALSE(sink->pin()->IsConnected());
}

TEST(SourceKit, PauseStartsTheStreamingThreadAndStopEndsIt)
{
    Held source(TestSource::create());
    Held sink(TestSink::create());
    sink->accept = MEDIASUBTYPE_RGB24;
    ASSERT_EQ(source->stream()->Connect(sink->pin(), nullptr), S_OK);
    // The sink must be ready before the source's thread sends its first sample.
    ASSERT_EQ(sink->Pause(), S_OK);
    ASSERT_EQ(source->Pause(), S_OK);
    ASSERT_TRUE(waitFor([&] { return sink->received() >= 3; }));
    EXPECT_EQ(source->Run(0), S_OK);
    EXPECT_EQ(source->Stop(), S_OK);
    const size_t atStop = sink->received();
    // FillBuffer sleeps about 2 ms per sample, so a thread that outlived Stop would add several
    // samples in this time.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(sink->received(), atStop);
    // Read without the mutex, because the streaming thread has ended and nothing appends any more.
    for (long length : sink->lengths)
        EXPECT_EQ(length, 64 * 48 * 3);
    // Byte i of sample n holds n + i, so the second sample starts with 1.
    EXPECT_EQ(sink->firstBytes[1], 1);

    // A second run gets a fresh thread.
    ASSERT_EQ(source->Run(0), S_OK);
    ASSERT_TRUE(waitFor([&] { return sink->received() > atStop; }));
    EXPECT_EQ(source->Stop(), S_OK);
    // Going from paused to running keeps the thread; only the start from stopped makes another,
    // hence two in all.
    EXPECT_EQ(source->stream()->threadsCreated, 2);
    unplug(source.p, sink.p);
}

TEST(SourceKit, FillBufferEndingTheStreamStopsDelivery)
{
    Held source(TestSource::create());
    Held sink(TestSink::create());
    source->stream()->endAt = 2;
    ASSERT_EQ(source->stream()->Connect(sink->pin(), nullptr), S_OK);
    sink->Pause();
    source->Pause();
    // Samples 0 and 1 are delivered, and the third call raises the counter to 3 before it returns
    // S_FALSE. The sleep that follows gives a wrongly delivered sample time to show up.
    ASSERT_TRUE(waitFor([&] { return source->stream()->filled >= 3; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(sink->received(), 2u);
    EXPECT_EQ(source->Stop(), S_OK);
    unplug(source.p, sink.p);
}

TEST(Allocator, GetBufferWaitsForAFreeSampleAndFailsOnceDecommitted)
{
    auto* allocator = new CMemAllocator("test");
    allocator->AddRef();
    // One buffer of 100 bytes, aligned to 16. With a single buffer, a second GetBuffer has to wait
    // until the first sample is released.
    ALLOCATOR_PROPERTIES want {1, 100, 16, 0}, got {};
    ASSERT_EQ(allocator->SetProperties(&want, &got), S_OK);
    IMediaSample* sample = nullptr;
    EXPECT_EQ(allocator->GetBuffer(&sample, nullptr, nullptr, 0), VFW_E_NOT_COMMITTED);
    ASSERT_EQ(allocator->Commit(), S_OK);
    ASSERT_EQ(allocator->GetBuffer(&sample, nullptr, nullptr, 0), S_OK);
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data) % 16, 0u);
    EXPECT_EQ(sample->GetSize(), 100);
    EXPECT_EQ(sample->SetActualDataLength(101), E_INVALIDARG);
    EXPECT_EQ(allocator->SetProperties(&want, &got), VFW_E_ALREADY_COMMITTED);

    HRESULT waited = S_OK;
    std::thread waiter([&] {
        IMediaSample* second = nullptr;
        waited = allocator->GetBuffer(&second, nullptr, nullptr, 0);
        if (second)
            second->Release();
    });
    // Gives the waiter time to block. On a slow machine it may ask only after the release, and the
    // test passes all the same.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    sample->Release(); // the waiter takes it
    waiter.join();
    EXPECT_EQ(waited, S_OK);

    ASSERT_EQ(allocator->GetBuffer(&sample, nullptr, nullptr, 0), S_OK);
    std::thread blocked([&] {
        IMediaSample* none = nullptr;
        waited = allocator->GetBuffer(&none, nullptr, nullptr, 0);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Decommit has to wake the blocked call although the only sample is still out. That sample is
    // released afterwards, before the allocator's last reference goes.
    allocator->Decommit();
    blocked.join();
    EXPECT_EQ(waited, VFW_E_NOT_COMMITTED);
    sample->Release();
    allocator->Release();
}
