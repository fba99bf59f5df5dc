// Overlays and the background video as a camera client in another process
// receives them: the pipeline here, vcam-probe beside it.
#include "src/audio/AudioHandle.h"
#include "platform/win32/NamedMutex.h"
#include "tests/support/ChildProcess.h"
#include "src/media/PlayFileControl.h"
#include "src/recorder/Record.h"
#include "tests/support/ProgramFrameArea.h"
#include "tests/support/TempXdgEnv.h"
#include "src/pipeline/VideoDataProcess.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <boost/make_shared.hpp>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

std::int64_t clockTicks()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
               .count()
        / 100;
}

// Counts the frames the pipeline has finished (its preview callback).
class FinishedFrames {
public:
    void add()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++count_;
        changed_.notify_all();
    }
    // Waits for a frame after `seen`; a bound only so a stalled pipeline cannot hang the run.
    int waitAfter(int seen)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, 5s, [&] { return count_ > seen; });
        return count_;
    }
    int count()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return count_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;
};

// Posts one picture at up to 30 frames per second until stopped, as a capture
// source does. With `finished`, each frame waits until the pipeline is done
// with the one before: a frame that waits in the queue is too old for the
// pipeline's age test, and the effect pass may take longer than a frame time.
class TestSource {
public:
    TestSource(VideoDataProcess& pipeline, QImage picture, int type, FinishedFrames* finished = nullptr)
        : thread_([this, &pipeline, picture, type, finished] {
            std::int64_t sample = 0;
            while (!stop_) {
                const int seen = finished ? finished->count() : 0;
                auto frame = boost::make_shared<VideoData>();
                frame->image = picture;
                frame->sourceType = type;
                frame->sampleTime = sample;
                sample += 333333;
                frame->captureTime = clockTicks();
                pipeline.onVideoSource(frame);
                if (finished)
                    finished->waitAfter(seen);
                std::this_thread::sleep_for(33ms);
            }
        })
    {
    }
    ~TestSource()
    {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_ {false};
    std::thread thread_;
};

// A recording that keeps its sound track.
class SoundRecord : public Record {
public:
    bool is_recording() override { return true; }
    bool is_record_pause() override { return false; }
    bool is_rtmp_pusing() override { return false; }
    void add_video_data(QImage&, std::int64_t) override { }
    void add_audio_data(void* pcm, int length, std::int64_t) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto* s = static_cast<const std::int16_t*>(pcm);
        track.insert(track.end(), s, s + length / 2);
        grown.notify_all();
    }
    // Waits until the track holds `count` samples; a bound only so that a
    // broken path cannot hang the run.
    std::vector<std::int16_t> waitForSamples(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        grown.wait_for(lock, 20s, [&] { return track.size() >= count; });
        return track;
    }
    std::mutex mutex;
    std::condition_variable grown;
    std::vector<std::int16_t> track; // 2 channels, 32000 Hz
};

// Relative strength of one frequency in the left channel (Goertzel), averaged
// over the 50 ms blocks that carry sound: the mixer may leave gaps between
// blocks when the machine is busy, and a gap breaks the tone's phase.
double toneStrength(const std::vector<std::int16_t>& stereo, double hz, double rate)
{
    const std::size_t blockFrames = std::size_t(rate / 20);
    const double w = 2 * M_PI * hz / rate;
    double sum = 0;
    int blocks = 0;
    for (std::size_t start = 0; start + blockFrames * 2 <= stereo.size(); start += blockFrames * 2) {
        double s1 = 0, s2 = 0, energy = 0;
        for (std::size_t i = 0; i < blockFrames; ++i) {
            const double x = stereo[start + i * 2] / 32768.0;
            energy += x * x;
            const double s = x + 2 * std::cos(w) * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        if (energy < 1e-3)
            continue;
        const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
        sum += power / (energy * double(blockFrames) / 2);
        ++blocks;
    }
    return blocks ? sum / blocks : 0;
}

class OverlayEndToEnd : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(programArea);
        static int argc = 1;
        static char name[] = "pipeline_overlay_e2e_tests";
        static char* argv[] = {name, nullptr};
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
        ASSERT_EQ(ChildProcess::run(versionDir + "/regsvr", {"/s", versionDir + "/libSorvex.so"}), 0);
    }
    // The last of `frames` pictures the client received, upright.
    QImage probe(const std::string& out, int frames)
    {
        ChildProcess client;
        EXPECT_TRUE(client.start(versionDir + "/vcam-probe",
            {"--size", "1280x720", "--format", "RGB32", "--frames", std::to_string(frames), "--out", out}));
        EXPECT_EQ(client.wait(60s), 0) << client.output();
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%04d.png", frames - 1);
        return QImage(QString::fromStdString(out + name)).convertToFormat(QImage::Format_RGB32);
    }

    // Looks again and again, each look a fresh client, until the last picture
    // it received passes `seen` or a generous bound has passed; returns the
    // last look. On a busy machine the pipeline drops the frames that waited
    // too long for it, and a client finds the camera's splash picture until
    // fresh frames come again.
    template <typename Seen> QImage probeUntil(const std::string& out, int frames, Seen seen)
    {
        const auto deadline = std::chrono::steady_clock::now() + 120s;
        for (int look = 0;; ++look) {
            const QImage last = probe(out + "-" + std::to_string(look), frames);
            if ((!last.isNull() && seen(last)) || std::chrono::steady_clock::now() > deadline)
                return last;
        }
    }

    TempXdgEnv env;
    // The filter module stays loaded between the tests and keeps the frame
    // area it opened: one area for the whole program.
    bool programArea = ProgramFrameArea::use();
    // The client's connection starts the program; with its instance lock held
    // here that start ends at once instead of opening a whole program that no
    // test would end.
    NamedMutex instance {"OvVCamRun"};
    const std::string versionDir = VANTIRO_VERSION_DIR;
    std::unique_ptr<QApplication> app;
};

} // namespace

TEST_F(OverlayEndToEnd, StickerCaptionAndClockArriveUpright)
{
    VideoDataProcess pipeline;
    pipeline.setVideoDataCallback([](boost::shared_ptr<CallbackImg>) {});
    pipeline.setUsedApplistCallBack([](boost::shared_ptr<QList<QString>>) {});
    pipeline.setd3dFaildCallBack([](boost::shared_ptr<bool>) {});

    // The sticker: red over blue as the user sees it.
    QImage sticker(200, 100, QImage::Format_ARGB32);
    sticker.fill(qRgb(0, 0, 255));
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 200; ++x)
            sticker.setPixel(x, y, qRgb(255, 0, 0));
    std::promise<void> added;
    VideoDataProcess::ImageInfo placed;
    placed.fullFrame = false;
    placed.x = 100;
    placed.y = 50;
    pipeline.addOverImage([&](int) {}, placed, sticker, false);

    // The clock: a white face read from its file, the time drawn near its top.
    const std::string clockFolder = env.root() + "/clocks";
    std::filesystem::create_directories(clockFolder);
    QImage face(100, 100, QImage::Format_RGB32);
    face.fill(Qt::white);
    ASSERT_TRUE(face.save(QString::fromStdString(clockFolder + "/time.wow"), "PNG"));
    VideoDataProcess::ImageInfo clock;
    clock.path = QString::fromStdString(clockFolder + "/time.wow");
    clock.fullFrame = false;
    clock.x = 900;
    clock.y = 50;
    clock.width = 200;
    clock.height = 200;
    pipeline.addOverImage([&](int) { added.set_value(); }, clock, QImage(), false);
    ASSERT_EQ(added.get_future().wait_for(60s), std::future_status::ready);

    VideoDataProcess::TextInfo caption;
    caption.text = QStringLiteral("CAPTION");
    caption.textColor = Qt::white;
    caption.y = 120; // 540 rows from the top at 1280 x 720
    pipeline.setTextInfo(caption);
    pipeline.setShowText(true);

    QImage black(1280, 720, QImage::Format_ARGB32);
    black.fill(qRgb(0, 0, 0));
    auto near = [](QRgb p, int r, int g, int b) {
        return std::abs(qRed(p) - r) < 40 && std::abs(qGreen(p) - g) < 40 && std::abs(qBlue(p) - b) < 40;
    };
    QImage last;
    {
        TestSource source(pipeline, black, 1);
        // A picture the pipeline made: black where nothing is drawn.
        last = probeUntil(env.root() + "/frames", 10, [&](const QImage& seen) {
            return seen.size() == QSize(1280, 720) && near(seen.pixel(200, 40), 0, 0, 0);
        });
    }
    ASSERT_EQ(last.size(), QSize(1280, 720));
    // Sticker: red above blue, 50 rows below the top edge.
    EXPECT_TRUE(near(last.pixel(200, 60), 255, 0, 0));
    EXPECT_TRUE(near(last.pixel(200, 140), 0, 0, 255));
    EXPECT_TRUE(near(last.pixel(200, 40), 0, 0, 0));
    // Clock: white from row 50, with no digits in its top band and digits
    // where the time is drawn (rows 68 to 168 of the face).
    EXPECT_TRUE(near(last.pixel(905, 55), 255, 255, 255));
    int darkTop = 0, darkText = 0;
    for (int y = 50; y < 50 + 60; ++y)
        for (int x = 900; x < 1100; ++x)
            darkTop += qGray(last.pixel(x, y)) < 128;
    for (int y = 50 + 68; y < 50 + 168; ++y)
        for (int x = 900; x < 1100; ++x)
            darkText += qGray(last.pixel(x, y)) < 128;
    EXPECT_EQ(darkTop, 0);
    EXPECT_GT(darkText, 50);
    // Caption: white text in the band of rows below its top at row 540.
    int white = 0;
    for (int y = 540; y < 640; ++y)
        for (int x = 0; x < 600; ++x)
            white += qGray(last.pixel(x, y)) > 200;
    EXPECT_GT(white, 50);
    int whiteAbove = 0;
    for (int y = 400; y < 530; ++y)
        for (int x = 0; x < 600; ++x)
            whiteAbove += qGray(last.pixel(x, y)) > 200;
    EXPECT_EQ(whiteAbove, 0);
}

// A camera picture letterboxed to 16:9: a caption at the picture's foot, on
// its band, lies on the picture, and the black bars above and below stay black.
TEST_F(OverlayEndToEnd, TheCaptionOfALetterboxedPictureStaysOnThePicture)
{
    VideoDataProcess pipeline;
    pipeline.setVideoDataCallback([](boost::shared_ptr<CallbackImg>) {});
    pipeline.setUsedApplistCallBack([](boost::shared_ptr<QList<QString>>) {});
    pipeline.setd3dFaildCallBack([](boost::shared_ptr<bool>) {});
    pipeline.Set16To9(true);
    VideoDataProcess::TextInfo caption;
    caption.text = QStringLiteral("CAPTION AT THE FOOT");
    caption.textColor = Qt::white;
    caption.backColor = Qt::blue;
    caption.showBand = true;
    caption.y = 160; // the Text tab's lowest place
    pipeline.setTextInfo(caption);
    pipeline.setShowText(true);

    QImage grey(1280, 720, QImage::Format_ARGB32);
    grey.fill(qRgb(128, 128, 128));
    QImage last;
    {
        TestSource source(pipeline, grey, 0);
        last = probe(env.root() + "/frames", 10);
    }
    ASSERT_EQ(last.size(), QSize(1280, 720));
    // The picture fills rows 90 to 629; its band and text are in its last rows.
    int onBars = 0;
    for (int y : {0, 45, 89, 630, 680, 719})
        for (int x = 0; x < 1280; x += 8)
            onBars += qGray(last.pixel(x, y)) > 24 || qBlue(last.pixel(x, y)) > 24;
    EXPECT_EQ(onBars, 0) << "the bars stay black";
    int text = 0, band = 0;
    for (int y = 540; y < 630; ++y)
        for (int x = 0; x < 1280; x += 2) {
            const QRgb p = last.pixel(x, y);
            text += qGray(p) > 200;
            band += qBlue(p) > qRed(p) + 30;
        }
    EXPECT_GT(text, 100);
    EXPECT_GT(band, 1000);
}

TEST_F(OverlayEndToEnd, BackgroundVideoStandsBehindTheKeyedPictureAndIsHeard)
{
    // A blue clip with a 440 Hz tone.
    const std::string clip = env.root() + "/background.mp4";
    std::string log;
    ASSERT_EQ(ChildProcess::run("/usr/bin/ffmpeg",
                  {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=blue:s=320x240:r=30:d=20", "-f", "lavfi", "-i",
                      "sine=frequency=440:d=20", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                      "-c:a", "aac", "-t", "20", clip},
                  &log),
        0)
        << log;

    VideoDataProcess pipeline;
    // The preview tells when the background video has reached the frames:
    // the middle of its left edge turns blue.
    auto backgroundShown = std::make_shared<std::promise<void>>();
    auto shownOnce = std::make_shared<std::atomic<bool>>(false);
    FinishedFrames finished;
    pipeline.setVideoDataCallback([backgroundShown, shownOnce, &finished](boost::shared_ptr<CallbackImg> img) {
        finished.add();
        if (img->pixels.size() < 4 || shownOnce->load())
            return;
        const auto* px = reinterpret_cast<const unsigned char*>(img->pixels.data());
        const std::size_t left = (std::size_t(img->previewHeight / 2) * img->previewWidth + 5) * 4;
        if (px[left] > 150 && px[left + 1] < 100 && !shownOnce->exchange(true))
            backgroundShown->set_value();
    });
    pipeline.setUsedApplistCallBack([](boost::shared_ptr<QList<QString>>) {});
    pipeline.setd3dFaildCallBack([](boost::shared_ptr<bool>) {});
    auto recording = boost::make_shared<SoundRecord>();
    boost::weak_ptr<Record> weakRecording = recording;
    auto mixer = boost::make_shared<AudioHandle>();
    mixer->setRecorder(weakRecording);
    pipeline.setAudioHandlePtr(mixer);

    auto* player = static_cast<PlayFileControl*>(pipeline.GetCutoutImgVideoPtr());
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->playVideoFile(std::filesystem::path(clip).wstring(), nullptr, RECT {}, std::wstring()));

    pipeline.setColorValue(QColor(0, 255, 0));
    pipeline.setSimilarityValue(400);
    pipeline.setBlendValue(100);
    pipeline.setIsMat(true);
    pipeline.setMatEffectSource(1);

    // A green screen with a grey person in the middle.
    QImage keyed(1280, 720, QImage::Format_ARGB32);
    keyed.fill(qRgb(0, 255, 0));
    for (int y = 260; y < 460; ++y)
        for (int x = 540; x < 740; ++x)
            keyed.setPixel(x, y, qRgb(128, 128, 128));
    QImage last;
    {
        TestSource source(pipeline, keyed, 0, &finished);
        ASSERT_EQ(backgroundShown->get_future().wait_for(120s), std::future_status::ready);
        // A picture the pipeline made: the blue clip in the keyed corner.
        last = probeUntil(env.root() + "/frames", 30, [](const QImage& seen) {
            return seen.size() == QSize(1280, 720) && qBlue(seen.pixel(100, 100)) > 150
                && qGreen(seen.pixel(100, 100)) < 100;
        });
    }
    ASSERT_EQ(last.size(), QSize(1280, 720));
    const QRgb corner = last.pixel(100, 100);
    EXPECT_GT(qBlue(corner), 150) << std::hex << corner;
    EXPECT_LT(qGreen(corner), 100) << std::hex << corner;
    const QRgb person = last.pixel(640, 360);
    EXPECT_NEAR(qGreen(person), 128, 30) << std::hex << person;
    EXPECT_NEAR(qBlue(person), 128, 30) << std::hex << person;

    // The clip's tone is in the recording's sound track: a second of it.
    const std::vector<std::int16_t> track = recording->waitForSamples(32000 * 2);
    player->stopPlay();
    ASSERT_GE(track.size(), std::size_t(32000 * 2));
    EXPECT_GT(toneStrength(track, 440, 32000), 0.5);
    EXPECT_LT(toneStrength(track, 1000, 32000), 0.05);
}
