/*
 * Drives the engine holder with fake parts that note their construction, calls and destruction in
 * a shared journal. Tests usually call init(), empty the journal with take(), perform one action
 * and then read the lines it caused. They cover the build order and wiring, the way frames and
 * sound take through the data callback to pipeline and mixer, and what stopAll(), end() and
 * switchMode() stop, keep or release.
 */
#include "tests/app/shell/FakeEngine.h"

#include <gtest/gtest.h>

#include <algorithm>

using fake::Holder;
using fake::journal;

namespace {

// Journal lines without the per-source setDataCallback entries.
std::vector<std::string> constructions(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    for (const auto& line : lines) {
        // Calls are noted as "Type::method" and destructions with a leading "~", so what remains
        // are the bare type names noted on construction.
        if (line.find("::") == std::string::npos && line[0] != '~')
            out.push_back(line);
    }
    return out;
}

class EngineHolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake::sourcesRun = false;
        // The journal is shared by all tests; taking it here throws away lines left by an earlier
        // one.
        journal.take();
        holder.setScreenFactory([] { return new fake::Screen; });
    }
    Holder holder;
};

boost::shared_ptr<fake::Frame> frame()
{
    return boost::shared_ptr<fake::Frame>(new fake::Frame);
}

boost::shared_ptr<fake::Block> block()
{
    return boost::shared_ptr<fake::Block>(new fake::Block);
}

} // namespace

TEST_F(EngineHolderTest, CameraModeBuildsInTheDesignedOrderAndWiresEverySource)
{
    holder.init(1);
    // The pipeline, VideoDataProcess, is built before the mixer, AudioHandle, so its link to the
    // mixer can only be set afterwards; the checks further down make sure that it is.
    const std::vector<std::string> expected {"RealCamera", "OvelaCameraPreview", "Record", "VideoDataProcess",
        "PlayFileControl", "ScreenCapture", "KalaOK", "PictureSource", "AudioHandle", "CameraMainUI"};
    const auto lines = journal.take();
    EXPECT_EQ(constructions(lines), expected);
    const std::vector<std::string> wiring {"RealCamera::setDataCallback", "PlayFileControl::setDataCallback",
        "ScreenCapture::setDataCallback", "KalaOK::setDataCallback", "PictureSource::setDataCallback"};
    std::vector<std::string> seen;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(seen),
        [](const std::string& l) { return l.find("setDataCallback") != std::string::npos; });
    EXPECT_EQ(seen, wiring);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "PlayFileControl::start"), 1);

    EXPECT_EQ(holder.mode(), 1);
    ASSERT_TRUE(holder.videoDataProcess());
    EXPECT_EQ(holder.videoDataProcess()->mixer, holder.audioHandle());
    // Pipeline and mixer hold the recorder weakly, hence lock(), so neither keeps it alive once
    // the holder lets go.
    EXPECT_EQ(holder.videoDataProcess()->recorder.lock(), holder.record());
    EXPECT_EQ(holder.audioHandle()->recorder.lock(), holder.record());
    EXPECT_EQ(holder.videoDataProcess()->logo, ":/Resources/webURL.png");
    EXPECT_TRUE(holder.mainUi());
}

TEST_F(EngineHolderTest, SecondInitBuildsNothing)
{
    holder.init(1);
    // Drops the lines of the first init(), so an empty journal at the end means that neither the
    // second init() nor a switch to the current mode built, wired or destroyed anything.
    journal.take();
    holder.init(1);
    holder.switchMode(1);
    EXPECT_TRUE(journal.take().empty());
}

TEST_F(EngineHolderTest, VideoReachesThePipelineOnlyInCameraModeAndSoundAlways)
{
    struct Case {
        int mode;
        int framesAtPipeline;
        bool pipelineExists;
    };
    // Mode 2 has no pipeline, so its frame count of 0 is not compared; the frame must simply be
    // accepted without one. The sound block has to reach the mixer in both modes.
    for (const Case c : {Case {1, 1, true}, Case {2, 0, false}}) {
        Holder h;
        h.init(c.mode);
        auto sink = h.dataCallback();
        auto f = frame();
        auto b = block();
        sink->onVideoSource(f);
        sink->onAudioSource(b);
        EXPECT_EQ(static_cast<bool>(h.videoDataProcess()), c.pipelineExists) << "mode " << c.mode;
        if (h.videoDataProcess()) {
            EXPECT_EQ(h.videoDataProcess()->frames, c.framesAtPipeline);
        }
        EXPECT_EQ(h.audioHandle()->blocks, 1) << "mode " << c.mode;
    }
}

TEST_F(EngineHolderTest, StopAllKeepsMixerRecorderAndCallbackAndDropsFrames)
{
    holder.init(1);
    // Holding the pipeline here keeps it alive past stopAll(), so that its frame count can still
    // be read at the end.
    auto pipeline = holder.videoDataProcess();
    auto mixer = holder.audioHandle();
    auto recorder = holder.record();
    auto sink = holder.dataCallback();
    journal.take();

    holder.stopAll();
    const auto lines = journal.take();
    EXPECT_FALSE(holder.realCamera());
    EXPECT_FALSE(holder.preview());
    EXPECT_FALSE(holder.videoDataProcess());
    EXPECT_FALSE(holder.playFileControl());
    EXPECT_FALSE(holder.screenCapture());
    EXPECT_FALSE(holder.kalaOK());
    EXPECT_FALSE(holder.pictureSource());
    EXPECT_FALSE(holder.mainUi());
    EXPECT_EQ(holder.audioHandle(), mixer);
    EXPECT_EQ(holder.record(), recorder);
    EXPECT_EQ(holder.dataCallback(), sink);
    EXPECT_EQ(holder.mode(), 0);
    // This test leaves the fake player's state as it was; the recording test below sets it to 0
    // and does expect a stopPlay.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "PlayFileControl::stopPlay"), 0) << "the player was stopped";
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "~CameraMainUI"), 1);

    auto f = frame();
    auto b = block();
    sink->onVideoSource(f);
    sink->onAudioSource(b);
    // The pipeline still exists through the pointer above, so 0 means the frame was turned away,
    // not that there was nothing to receive it.
    EXPECT_EQ(pipeline->frames, 0);
    EXPECT_EQ(mixer->blocks, 1) << "sound in flight still reaches a live mixer";
}

// The recording and the push are stopped first, and the sources only once
// the file has its last sound: the microphone still runs while it comes,
// also when it comes two seconds late (a busy machine).
TEST_F(EngineHolderTest, StopAllFinishesARecordingAndPushBeforeItStopsTheSources)
{
    holder.init(1);
    // With this state stopAll() has to stop the player, which puts stopPlay in the expected order.
    holder.playFileControl()->state = 0;
    holder.record()->recording = true;
    holder.record()->pushing = true;
    holder.record()->finishingFor = std::chrono::seconds(2);
    journal.take();
    holder.stopAll();
    const auto lines = journal.take();
    // Only the first eight lines are compared. "Record::finished" must come third, after both stop
    // requests and before the first source is stopped, so stopAll() has to wait out the two
    // seconds.
    const std::vector<std::string> stops(lines.begin(), lines.begin() + 8);
    const std::vector<std::string> expected {"Record::stop_record", "Record::stop_rtmp_push", "Record::finished",
        "PlayFileControl::stopPlay", "KalaOK::stopCapture", "RealCamera::stopCamera",
        "PictureSource::stopPictureSource", "ScreenCapture::stopCapture"};
    EXPECT_EQ(stops, expected);
}

// At the program's end the recorder goes as well (its thread with it), after
// its recording has been finished.
TEST_F(EngineHolderTest, EndFinishesTheRecordingThenReleasesTheRecorder)
{
    holder.init(1);
    holder.record()->recording = true;
    // A weak pointer, because a shared one would itself keep the recorder alive and expired()
    // could not show that it was released.
    const boost::weak_ptr<fake::Recorder> recorder = holder.record();
    journal.take();
    holder.end();
    const auto lines = journal.take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Record::stop_record"), 1);
    EXPECT_TRUE(recorder.expired());
    EXPECT_FALSE(holder.record());
    EXPECT_FALSE(holder.initialised());
}

TEST_F(EngineHolderTest, SwitchToLiveModeRebuildsWithoutAPipeline)
{
    holder.init(1);
    auto oldScreen = holder.mainUi().get();
    journal.take();
    holder.switchMode(2);
    const auto lines = journal.take();
    EXPECT_EQ(holder.mode(), 2);
    EXPECT_FALSE(holder.videoDataProcess());
    EXPECT_TRUE(holder.mainUi());
    // The switch must tear down the old screen and the pipeline; the screen found above is
    // therefore a newly built one.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "~CameraMainUI"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "~VideoDataProcess"), lines.end());
    (void)oldScreen;
}

TEST_F(EngineHolderTest, FramesArrivingBeforeInitEndsAreDropped)
{
    // The link opens for video only as the last step of init.
    auto link = holder.link();
    auto f = frame();
    // The link can be used before init(), when there is no pipeline yet. The frame is dropped
    // rather than kept for later: the count is 0 after init() and becomes 1 only when the frame is
    // sent again.
    link->forwardVideo(f);
    holder.init(1);
    EXPECT_EQ(holder.videoDataProcess()->frames, 0);
    link->forwardVideo(f);
    EXPECT_EQ(holder.videoDataProcess()->frames, 1);
}
