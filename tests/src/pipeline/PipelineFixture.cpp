/*
 * Stands in for the filter at the far end of the pipeline and drives the pipeline one frame at a
 * time. Each write through the link is kept as raw bytes in a state shared with the test, which
 * reads it back as a picture; one mutex guards that state, since the worker and the test thread
 * can both reach it. A restart builds the pipeline over such a link and waits until it is
 * connected. Tests then post changes, drain the worker and process records on their own thread, in
 * that order.
 */
#include "tests/src/pipeline/PipelineFixture.h"

#include <chrono>
#include <cstring>
#include <future>
#include <thread>

QImage FakeFilterState::lastFrame()
{
    std::lock_guard<std::mutex> lock(mutex);
    // A record starts with a 48-byte header, so anything shorter means that nothing has been
    // written yet.
    if (lastRecord.size() < 48)
        return {};
    std::int32_t w, h;
    // Width and height sit at offsets 32 and 36, and packed rows of four bytes per pixel follow
    // the header in the order they were written. At a width of 1280, row 2 starts at 48 + 2 * 5120
    // = 10288.
    std::memcpy(&w, lastRecord.data() + 32, 4);
    std::memcpy(&h, lastRecord.data() + 36, 4);
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        std::memcpy(image.scanLine(y), lastRecord.data() + 48 + std::size_t(y) * w * 4, std::size_t(w) * 4);
    return image;
}

int FakeFilterState::writeCount()
{
    std::lock_guard<std::mutex> lock(mutex);
    return writes;
}

void FakeFilterState::request(int w, int h)
{
    std::lock_guard<std::mutex> lock(mutex);
    requestedWidth = w;
    requestedHeight = h;
}

QSize FakeFilterState::requested()
{
    std::lock_guard<std::mutex> lock(mutex);
    return QSize(requestedWidth, requestedHeight);
}

HRESULT FakeFilterLink::SetFrameData(const void* record, std::int32_t length)
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    ++state_->writes;
    state_->lastLength = length;
    std::int32_t payload;
    std::memcpy(&payload, static_cast<const std::uint8_t*>(record) + 28, 4);
    // The real area holds 48 + 8,294,400 bytes; anything beyond is a fault.
    EXPECT_LE(std::size_t(payload), std::size_t(1920) * 1080 * 4);
    const auto* bytes = static_cast<const std::uint8_t*>(record);
    // The payload size at offset 28 decides how much is kept, but never more than the length
    // passed in, so the copy stays within the record.
    state_->lastRecord.assign(bytes, bytes + 48 + std::min<std::size_t>(payload, length - 48));
    return S_OK;
}

HRESULT FakeFilterLink::GetRequestedSize(std::int32_t* width, std::int32_t* height)
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    *width = state_->requestedWidth;
    *height = state_->requestedHeight;
    return S_OK;
}

HRESULT FakeFilterLink::SetRequestedSize(std::int32_t width, std::int32_t height)
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->requestedWidth = width;
    state_->requestedHeight = height;
    return S_OK;
}

HRESULT FakeFilterLink::GetUsedApplist(char16_t* names, std::int32_t* count)
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    *count = std::int32_t(state_->clients.size());
    for (std::size_t i = 0; i < state_->clients.size(); ++i) {
        const std::u16string& name = state_->clients[i];
        // Each name has a slot of 100 UTF-16 units and is copied with its terminator, so it may
        // have at most 99. A second name "chat" starts at unit 100 and takes (4 + 1) * 2 = 10
        // bytes.
        std::memcpy(names + i * 100, name.c_str(), (name.size() + 1) * 2);
    }
    // Handing the list out empties it, so the next call reports no clients until a test adds some.
    state_->clients.clear();
    return S_OK;
}

void PipelineTest::SetUp()
{
    restart(PipelineParts {});
}

void PipelineTest::restart(const PipelineParts& extra)
{
    vdp.reset();
    impl.reset();
    PipelineParts parts = extra;
    // The connector and the clock below capture shared pointers of their own, so they do not
    // depend on the fixture's members staying alive.
    auto state = filter;
    parts.connector = [state](HRESULT& hr) -> std::unique_ptr<FilterLink> {
        hr = S_OK;
        return std::make_unique<FakeFilterLink>(state);
    };
    auto clock = now;
    parts.clock = [clock] { return clock->load(); };
    impl = boost::make_shared<VideoDataProcess::Impl>(std::move(parts));
    vdp = std::make_unique<VideoDataProcess>(impl);
    // The link is not yet there when the constructor returns, so this polls for it, and gives up
    // after ten seconds rather than hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!impl->hasFilter() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(impl->hasFilter());
}

void PipelineTest::TearDown()
{
    vdp.reset();
    impl.reset();
}

void PipelineTest::drainWorker()
{
    // The task shares ownership of the promise, so it can still run without harm if the wait times
    // out and this function has already returned.
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    impl->post([done] { done->set_value(); });
    ASSERT_EQ(finished.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

boost::shared_ptr<VideoData> PipelineTest::record(const QImage& picture, int sourceType, std::int64_t captureTime)
{
    auto r = boost::make_shared<VideoData>();
    r->image = picture;
    r->sourceType = sourceType;
    r->sampleTime = 1234;
    r->captureTime = captureTime;
    return r;
}

void PipelineTest::process(const QImage& picture, int sourceType, std::int64_t ageTicks)
{
    // The age is taken off the test's clock: 0 gives a frame captured just now, and a larger value
    // an older one.
    impl->processFrame(record(picture, sourceType, now->load() - ageTicks));
}

QImage positionPicture(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgba((x >> 8) | ((y >> 8) << 4), y & 255, x & 255, 255);
    }
    return image;
}

// Undoes positionPicture, which has four high bits for each coordinate and so works up to 4095.
// The pixel at (1000, 600) is stored as R = 3 | (2 << 4) = 35, G = 88, B = 232, and comes back as
// 3 * 256 + 232 and 2 * 256 + 88.
QPoint positionOf(QRgb pixel)
{
    const int high = qRed(pixel);
    return QPoint(qBlue(pixel) | ((high & 15) << 8), qGreen(pixel) | ((high >> 4) << 8));
}

QImage solidPicture(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}
