/*
 * Runs a PictureSource against a FrameSink and checks what arrives: static pictures, the slide-in
 * of a first picture, a sink that goes away, and the log across restarts. The source holds the
 * sink only weakly, and setting a picture starts the show. Frames store the bottom row first, so
 * the white top row of the test picture turns up in image row 47.
 */
#include "src/screencap/PictureSource.h"
#include "tests/src/screencap/ScreenTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempXdgEnv.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <log4cplus/loglevel.h>

namespace {

// 64 × 48, green with a white top row, so the flip shows.
QImage testPicture(QColor fill)
{
    QImage picture(64, 48, QImage::Format_ARGB32);
    picture.fill(fill);
    for (int x = 0; x < 64; ++x)
        picture.setPixel(x, 0, qRgb(255, 255, 255));
    return picture;
}

// The members are built before the constructor body hands the sink to the source. As source is
// declared last it is also destroyed first, while the sink still exists.
struct PictureFixture : ::testing::Test {
    PictureFixture()
    {
        boost::weak_ptr<SourceDataCallBack> weak = sink;
        source.setDataCallback(weak);
        source.setSourceSize(QSize(64, 48));
        source.setSwitchTime(20);
    }
    // Runs after a failed ASSERT too, so a test that returns early still ends its show.
    ~PictureFixture() override { source.stopPictureSource(); }
    boost::shared_ptr<FrameSink> sink = boost::make_shared<FrameSink>();
    PictureSource source;
};

} // namespace

TEST_F(PictureFixture, StaticPicturesShowWholeBottomRowFirstWithTypeThree)
{
    EXPECT_FALSE(source.isPlaying());
    source.setPicIsStatic(true);
    source.setCurrentPixmap(testPicture(Qt::green));
    ASSERT_TRUE(sink->waitFor(3));
    EXPECT_TRUE(source.isPlaying());
    for (const auto& frame : sink->frames()) {
        EXPECT_EQ(frame->sourceType, 3);
        EXPECT_EQ(frame->sampleTime, -1);
        EXPECT_GT(frame->captureTime, 0);
        ASSERT_EQ(frame->image.size(), QSize(64, 48));
        EXPECT_EQ(frame->image.format(), QImage::Format_ARGB32);
        EXPECT_EQ(frame->image.pixel(0, 0), qRgb(0, 255, 0));
        EXPECT_EQ(frame->image.pixel(0, 47), qRgb(255, 255, 255));
    }
    // A new static picture replaces the old from the next tick, no slide.
    source.setCurrentPixmap(testPicture(Qt::red));
    // A frame of the green picture may still arrive around the change, so only the last of the
    // three new frames is checked for red.
    sink->clear();
    ASSERT_TRUE(sink->waitFor(3));
    EXPECT_EQ(sink->frames().back()->image.pixel(0, 0), qRgb(255, 0, 0));
    source.stopPictureSource();
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(PictureFixture, FirstPictureSlidesInOverBlackAgainAfterAStop)
{
    // Step = 64 × 1000 / (200 × 20) = 16 pixels per tick.
    source.setFrameRate(200);
    for (int round = 0; round < 2; ++round) {
        // The source is stopped here, so after this clear frames[0] is the first tick of the new
        // slide.
        sink->clear();
        source.setCurrentPixmap(testPicture(round ? Qt::red : Qt::green));
        // Six frames are needed because the checks below index up to frames[5].
        ASSERT_TRUE(sink->waitFor(6));
        const auto frames = sink->frames();
        const QRgb colour = round ? qRgb(255, 0, 0) : qRgb(0, 255, 0);
        // Tick 1: the picture is in by 16 pixels, black to its left.
        EXPECT_EQ(frames[0]->image.pixel(0, 10), qRgba(0, 0, 0, 255));
        EXPECT_EQ(frames[0]->image.pixel(47, 10), qRgba(0, 0, 0, 255));
        EXPECT_EQ(frames[0]->image.pixel(48, 10), colour);
        // Tick 2 has the picture in by 32 pixels, so columns 32 to 63 are coloured and 31 is still
        // black. Tick 3 would reach column 16 and tick 4 column 0.
        EXPECT_EQ(frames[1]->image.pixel(32, 10), colour);
        EXPECT_EQ(frames[1]->image.pixel(31, 10), qRgba(0, 0, 0, 255));
        // From the fourth tick on the picture is whole.
        EXPECT_EQ(frames[3]->image.pixel(0, 10), colour);
        EXPECT_EQ(frames[5]->image.pixel(0, 10), colour);
        // The stop makes the next round start over black. Without that reset the red picture would
        // not begin with black at column 0.
        source.stopPictureSource();
        EXPECT_FALSE(source.isPlaying());
    }
}

TEST_F(PictureFixture, NoFramesOnceTheSinkIsGoneUntilStartedAfresh)
{
    source.setPicIsStatic(true);
    source.setCurrentPixmap(testPicture(Qt::green));
    ASSERT_TRUE(sink->waitFor(1));
    auto replacement = boost::make_shared<FrameSink>();
    // Drops the fixture's own reference, so the weak pointer in the source can expire while the
    // show is still running.
    sink.reset();
    pump(100);
    // Neither a new picture nor a new callback revives a show that has lost its sink. The source
    // still reports that it is playing, and frames reach the replacement only after a stop and a
    // fresh picture.
    source.setCurrentPixmap(testPicture(Qt::red));
    boost::weak_ptr<SourceDataCallBack> weak = replacement;
    source.setDataCallback(weak);
    pump(100);
    EXPECT_EQ(replacement->count(), 0u);
    EXPECT_TRUE(source.isPlaying());
    source.stopPictureSource();
    source.setCurrentPixmap(testPicture(Qt::red));
    ASSERT_TRUE(replacement->waitFor(2));
    EXPECT_EQ(replacement->frames().back()->image.pixel(0, 0), qRgb(255, 0, 0));
}

// Stopping a show and starting the next one ends the old timer's wait: that
// is the show's normal end, not a failure of the timer.
TEST_F(PictureFixture, AStopAndTheNextShowLogNoFailure)
{
    LogCapture log;
    for (const QColor colour : {Qt::green, Qt::red, Qt::blue}) {
        sink->clear();
        source.setCurrentPixmap(testPicture(colour));
        ASSERT_TRUE(sink->waitFor(2));
        source.stopPictureSource();
    }
    // Starts one more show, so that the third stop is followed by a start as well.
    source.setCurrentPixmap(testPicture(Qt::green));
    ASSERT_TRUE(sink->waitFor(2));
    // Log levels rise with severity, so INFO lines pass while WARN, ERROR and FATAL lines fail the
    // test.
    for (const std::string& line : log.lines())
        EXPECT_LT(log.levelOf(line), log4cplus::WARN_LOG_LEVEL) << line;
}
