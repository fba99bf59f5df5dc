/*
 * Feeds hand-made pixel buffers straight into the grabber's BufferCB() and looks at the records
 * that reach a collecting sink. Source type, frame size and sink are set first; each call then
 * gives a time and a buffer, and the time decides through the throttle whether a record is made.
 * The return code alone does not tell whether a frame was delivered, since dropped frames also
 * answer S_OK, so the tests count the sink's frames.
 */
#include "src/capture/CSampleGrabberCB.h"
#include "src/base/VideoData.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Needs no lock: BufferCB() calls the sink before it returns, on the test's own thread.
class Collector : public SourceDataCallBack {
public:
    void onVideoSource(boost::shared_ptr<VideoData>& data) override { frames.push_back(data); }
    void onAudioSource(boost::shared_ptr<AudioData>&) override { }
    std::vector<boost::shared_ptr<VideoData>> frames;
};

// width × height pixels of blue-green-red-x, bottom row = row 0, x = 7.
std::vector<std::uint8_t> rows(int width, int height)
{
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Blue carries the row and green the column, so a flipped or shifted copy shows. In a
            // picture 4 wide, x = 1 and y = 2 start at byte (2 * 4 + 1) * 4 = 36. Both values wrap
            // at 256 in the large picture.
            std::uint8_t* p = &buffer[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = static_cast<std::uint8_t>(y);
            p[1] = static_cast<std::uint8_t>(x);
            p[2] = 200;
            p[3] = 7;
        }
    return buffer;
}

} // namespace

TEST(CSampleGrabberCB, DeliversStampedOpaqueCopiesInBufferRowOrder)
{
    auto sink = boost::make_shared<Collector>();
    CSampleGrabberCB grabber;
    grabber.setSourceType(0);
    grabber.setFrameSize(4, 3);
    grabber.setDataCallback(boost::weak_ptr<SourceDataCallBack>(sink));
    auto buffer = rows(4, 3);
    ASSERT_EQ(grabber.BufferCB(0.1, buffer.data(), static_cast<long>(buffer.size())), S_OK);
    ASSERT_EQ(grabber.BufferCB(0.2, buffer.data(), static_cast<long>(buffer.size())), S_OK);
    ASSERT_EQ(sink->frames.size(), 2u);
    const VideoData& v = *sink->frames[0];
    EXPECT_EQ(v.sourceType, 0);
    // Source type 0 gives seconds: 0.1 s is 1000000 units of 100 ns.
    EXPECT_EQ(v.sampleTime, 1000000);
    EXPECT_EQ(v.lyricTime, -1);
    EXPECT_GT(v.captureTime, 0);
    EXPECT_GE(sink->frames[1]->captureTime, v.captureTime);
    ASSERT_EQ(v.image.format(), QImage::Format_ARGB32);
    ASSERT_EQ(v.image.size(), QSize(4, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(v.image.pixel(x, y), qRgba(200, x, y, 255));
    buffer[0] = 99; // the record owns its pixels
    EXPECT_EQ(qBlue(v.image.pixel(0, 0)), 0);
}

TEST(CSampleGrabberCB, MediaTimesAreAlready100nsAndThrottledAsSuch)
{
    auto sink = boost::make_shared<Collector>();
    CSampleGrabberCB grabber;
    grabber.setSourceType(1);
    grabber.setFrameSize(2, 2);
    grabber.setDataCallback(boost::weak_ptr<SourceDataCallBack>(sink));
    auto buffer = rows(2, 2);
    grabber.BufferCB(1000000, buffer.data(), 16);
    // 0.05 s after the first frame is too soon. The next is 0.1 s after it and passes.
    grabber.BufferCB(1500000, buffer.data(), 16);
    grabber.BufferCB(2000000, buffer.data(), 16);
    ASSERT_EQ(sink->frames.size(), 2u);
    EXPECT_EQ(sink->frames[0]->sampleTime, 1000000);
    EXPECT_EQ(sink->frames[1]->sampleTime, 2000000);
    EXPECT_EQ(sink->frames[1]->sourceType, 1);
}

TEST(CSampleGrabberCB, NullBufferGoneSinkAndCopyBufferGrowth)
{
    auto sink = boost::make_shared<Collector>();
    CSampleGrabberCB grabber;
    grabber.setSourceType(0);
    grabber.setDataCallback(boost::weak_ptr<SourceDataCallBack>(sink));
    EXPECT_EQ(grabber.BufferCB(0.05, nullptr, 0), S_OK); // dropped by the throttle first
    // This time gets through the throttle, so now the null pointer is noticed.
    EXPECT_EQ(grabber.BufferCB(0.5, nullptr, 0), E_POINTER);

    grabber.setFrameSize(800, 600);
    auto big = rows(800, 600);
    EXPECT_EQ(grabber.BufferCB(1.0, big.data(), static_cast<long>(big.size())), S_OK);
    // 800 * 600 * 4 = 1920000 bytes, and the buffer keeps that size when the frames below need
    // only 16.
    EXPECT_EQ(grabber.copyBufferCapacity(), big.size());
    grabber.setFrameSize(2, 2);
    auto small = rows(2, 2);
    EXPECT_EQ(grabber.BufferCB(2.0, small.data(), 16), S_OK);
    EXPECT_EQ(grabber.copyBufferCapacity(), big.size());
    EXPECT_EQ(grabber.BufferCB(3.0, small.data(), 15), S_OK); // shorter than stated: dropped
    EXPECT_EQ(sink->frames.size(), 2u);

    sink.reset();
    EXPECT_EQ(grabber.BufferCB(4.0, small.data(), 16), S_OK);
    // With the sink gone the call ends before the buffer is looked at, so null gives S_OK here and
    // not E_POINTER.
    EXPECT_EQ(grabber.BufferCB(5.0, nullptr, 0), S_OK);
}

TEST(CSampleGrabberCB, ComSurfaceCountsNothing)
{
    CSampleGrabberCB grabber;
    void* p = nullptr;
    EXPECT_EQ(grabber.QueryInterface(IID_ISampleGrabberCB, &p), S_OK);
    EXPECT_EQ(p, static_cast<ISampleGrabberCB*>(&grabber));
    EXPECT_EQ(grabber.QueryInterface(IID_IClassFactory, &p), E_NOINTERFACE);
    // Still 2 after a successful QueryInterface, which therefore added no reference. The grabber
    // lives on the stack, so Release() must never delete it.
    EXPECT_EQ(grabber.AddRef(), 2u);
    EXPECT_EQ(grabber.Release(), 1u);
}
