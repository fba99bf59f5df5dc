#include "src/media/PlayFileControl.h"
#include "src/base/SourceDataCallBack.h"
#include "src/base/VideoData.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempXdgEnv.h"

#include <pulse/simple.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include <csignal>
#include <cstdlib>

namespace {

int largestSampleOf(const std::vector<std::int16_t>& samples)
{
    int loudest = 0;
    for (std::int16_t v : samples)
        loudest = std::max(loudest, std::abs(int(v)));
    return loudest;
}

// The player is a widget: each test holds an application for its life.
std::unique_ptr<QApplication> makeApp()
{
    static int argc = 1;
    static char name[] = "media_tests";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QApplication>(argc, argv);
}

class FakeSink : public SourceDataCallBack {
public:
    void onVideoSource(boost::shared_ptr<VideoData>& data) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (frames++ == 0)
            firstStamp = data->sampleTime;
        last = data;
        cv.notify_all();
    }
    void onAudioSource(boost::shared_ptr<AudioData>&) override { }

    // Waits for `count` frames in all; a bound only so a broken player cannot hang the run.
    bool waitFrames(int count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, std::chrono::seconds(20), [&] { return frames >= count; });
    }
    // Waits for a frame stamped `after` (100-ns units) or later.
    bool waitStamp(std::int64_t after)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, std::chrono::seconds(30), [&] { return last && last->sampleTime >= after; });
    }

    std::mutex mutex;
    std::condition_variable cv;
    int frames = 0;
    std::int64_t firstStamp = -1;
    boost::shared_ptr<VideoData> last;
};

// What the player reports through a callback.
struct Events {
    void record(playfile_event event, const boost::any& payload)
    {
        std::lock_guard<std::mutex> lock(mutex);
        seen.emplace_back(event, payload);
        cv.notify_all();
    }
    bool waitCount(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Generous: thumbnails start a player each, slow on a busy machine
        // and many times slower in the race detector's build.
        return cv.wait_for(lock, std::chrono::seconds(300), [&] { return seen.size() >= count; });
    }
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::pair<playfile_event, boost::any>> seen;
};

class PlayFileControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = env.root() + "/media";
        std::filesystem::create_directories(folder);
        player.start();
        weakSink = sink;
        player.setDataCallback(weakSink);
        player.setFrameRate(100);
    }

    // A 320x240 picture, black with a white band over its top 60 rows, and a tone.
    std::wstring makeVideo(const std::string& name, double seconds, int audioTracks = 1)
    {
        const std::string out = folder + "/" + name;
        const std::string d = std::to_string(seconds);
        std::vector<std::string> args {"-v", "error", "-y", "-f", "lavfi", "-i",
            "color=c=black:s=320x240:r=25:d=" + d + ",drawbox=x=0:y=0:w=320:h=60:color=white:t=fill"};
        for (int i = 0; i < audioTracks; ++i)
            args.insert(
                args.end(), {"-f", "lavfi", "-i", "sine=frequency=" + std::to_string(440 * (i + 1)) + ":d=" + d});
        args.insert(args.end(), {"-map", "0:v"});
        for (int i = 0; i < audioTracks; ++i)
            args.insert(args.end(), {"-map", std::to_string(i + 1) + ":a"});
        args.insert(args.end(),
            {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-t", d, out});
        std::string log;
        EXPECT_EQ(ChildProcess::run("/usr/bin/ffmpeg", args, &log), 0) << log;
        return std::filesystem::path(out).wstring();
    }

    std::wstring makeSound(const std::string& name)
    {
        const std::string out = folder + "/" + name;
        std::string log;
        EXPECT_EQ(ChildProcess::run("/usr/bin/ffmpeg",
                      {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:d=1", "-c:a", "aac", out}, &log),
            0)
            << log;
        return std::filesystem::path(out).wstring();
    }

    bool play(const std::wstring& path) { return player.playVideoFile(path, nullptr, RECT {}, std::wstring()); }

    TempXdgEnv env;
    std::unique_ptr<QApplication> app = makeApp();
    std::string folder;
    // What the player reports; made before the player, so its threads never
    // report to one that is gone (after a failed wait, too).
    Events events;
    Events images;
    PlayFileControl player;
    boost::shared_ptr<FakeSink> sink = boost::make_shared<FakeSink>();
    boost::weak_ptr<SourceDataCallBack> weakSink;
};

} // namespace

TEST_F(PlayFileControlTest, NothingLoadedAnswersAsIdle)
{
    EXPECT_EQ(player.playState(), PlayFileControl::eStopped);
    EXPECT_EQ(player.getDuration(), 0);
    EXPECT_EQ(player.getCurrentPosition(), 0);
    EXPECT_FALSE(player.setCurrentPosition(1));
    EXPECT_FALSE(player.setCurrentTrackIndex(1));
    player.pausePlay();
    EXPECT_EQ(player.playState(), PlayFileControl::eStopped);
    player.startPlay();
    EXPECT_EQ(player.playState(), PlayFileControl::eStopped);

    // Volumes: clamped, stored before any playback; an unchanged one is accepted at once.
    EXPECT_TRUE(player.setSoundLevel(150));
    EXPECT_EQ(player.getSoundLevel(), 100);
    EXPECT_FALSE(player.setSoundLevel(40));
    EXPECT_EQ(player.getSoundLevel(), 40);
    EXPECT_FALSE(player.setSceneSoundLevel(-3));
    EXPECT_EQ(player.getSceneSoundLevel(), 0);

    player.SetAudioChannel(PlayFileControl::eChannelLeft);
    EXPECT_EQ(player.GetAudioChannel(), 2);
    EXPECT_EQ(player.getCurrentTrackIndex(), 0);
    QSize size(5, 5);
    int value = 7;
    player.getOutMsg(size, value);
    EXPECT_EQ(size, QSize(0, 0));
    EXPECT_EQ(value, 0);
    player.SetAudioTone(3); // no tone filter here: nothing happens

    // Copies share the player.
    PlayFileControl copy(player);
    copy.setSoundLevel(70);
    EXPECT_EQ(player.getSoundLevel(), 70);
}

TEST_F(PlayFileControlTest, PlaysFramesBottomRowFirstAndFollowsPauseSeekStop)
{
    const auto path = makeVideo("clip.mp4", 3);
    EXPECT_EQ(player.getMediaFileTime(path), 3);
    player.setDataType(1);
    ASSERT_TRUE(play(path));
    EXPECT_EQ(player.playState(), PlayFileControl::ePlaying);
    ASSERT_TRUE(sink->waitFrames(3));
    boost::shared_ptr<VideoData> frame;
    {
        std::lock_guard<std::mutex> lock(sink->mutex);
        frame = sink->last;
    }
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->sourceType, 1);
    EXPECT_EQ(frame->image.format(), QImage::Format_ARGB32);
    EXPECT_EQ(frame->image.size(), QSize(320, 240));
    EXPECT_GT(frame->sampleTime, 0);
    // The white band is the picture's top: the image's last rows.
    EXPECT_LT(qGray(frame->image.pixel(160, 5)), 60);
    EXPECT_GT(qGray(frame->image.pixel(160, 235)), 200);
    EXPECT_EQ(qAlpha(frame->image.pixel(160, 5)), 255);
    EXPECT_EQ(player.getCurrentTracks().size(), 1u);
    EXPECT_EQ(player.getDuration(), 3);

    player.startPlay(); // already playing: nothing changes
    EXPECT_EQ(player.playState(), PlayFileControl::ePlaying);
    player.pausePlay();
    EXPECT_EQ(player.playState(), PlayFileControl::ePaused);
    player.startPlay();
    EXPECT_EQ(player.playState(), PlayFileControl::ePlaying);
    // A seek lands where asked; the bound only keeps a broken player from hanging the run.
    ASSERT_TRUE(player.setCurrentPosition(2));
    for (int i = 0; i < 500 && player.getCurrentPosition() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(player.getCurrentPosition(), 2);
    EXPECT_TRUE(player.setSoundLevel(150));
    EXPECT_EQ(player.getSoundLevel(), 100);

    // A new source type is stamped into later frames.
    player.setDataType(5);
    int seen = 0;
    {
        std::lock_guard<std::mutex> lock(sink->mutex);
        seen = sink->frames;
    }
    ASSERT_TRUE(sink->waitFrames(seen + 3));
    {
        std::lock_guard<std::mutex> lock(sink->mutex);
        EXPECT_EQ(sink->last->sourceType, 5);
    }

    player.stopPlay();
    EXPECT_EQ(player.playState(), PlayFileControl::eStopped);
    EXPECT_EQ(player.getCurrentPosition(), 0);
    EXPECT_FALSE(player.setCurrentTrackIndex(1));
}

// A paused player shows its still picture again and again (a few times a
// second): the picture stays in the preview, and the log does not take the
// repeats for the file's pictures shown late and say that the player fell
// behind on a busy machine (a user who paused by a second click on the
// clip's row was told so every 5 s, of some 80 pictures each time). What it
// says of pictures a busy machine did leave out before the pause may come
// during it: no more of them than the file had until then.
TEST_F(PlayFileControlTest, APausedFileKeepsItsPictureWithoutClaimingItFellBehind)
{
    constexpr std::int64_t kPeriod = 400000; // the file's 25 pictures a second, in 100-ns units
    const auto path = makeVideo("paused.mp4", 20);
    LogCapture log;
    ASSERT_TRUE(play(path));
    ASSERT_TRUE(sink->waitFrames(3));
    player.pausePlay();
    int seen = 0;
    {
        std::lock_guard<std::mutex> lock(sink->mutex);
        seen = sink->frames;
    }
    // Pictures that come now lie where they are shown: the second one lies
    // after every picture the player showed before the pause took.
    ASSERT_TRUE(sink->waitFrames(seen + 2));
    std::int64_t played = 0;
    std::int64_t pausedAt = 0;
    {
        std::lock_guard<std::mutex> lock(sink->mutex);
        pausedAt = sink->last->sampleTime;
        played = pausedAt - sink->firstStamp;
    }
    // Longer than the log waits between two reports of pictures left out.
    ASSERT_TRUE(sink->waitStamp(pausedAt + 60000000)) << "the still picture does not come again";
    std::int64_t said = 0;
    const std::string words = "of its pictures left out";
    for (const std::string& line : log.lines())
        if (const std::size_t at = line.find(words);
            line.find("fell behind") != std::string::npos && at != std::string::npos)
            said += std::stoll(line.substr(line.rfind(": ", at) + 2));
    EXPECT_LE(said, played / kPeriod + 2) << "played for " << played / 10000 << " ms before the pause";
    player.stopPlay();
}

TEST_F(PlayFileControlTest, EndOfMediaIsReportedAndLeavesTheStatePlaying)
{
    const auto path = makeVideo("short.mp4", 0.6);
    PlayFileControl::Callback callback = [&](playfile_event e, boost::any p) { events.record(e, p); };
    player.setEventCallback(callback);
    ASSERT_TRUE(play(path));
    ASSERT_TRUE(events.waitCount(1));
    std::lock_guard<std::mutex> lock(events.mutex);
    EXPECT_EQ(events.seen[0].first, playfile_end_reached);
    EXPECT_EQ(boost::any_cast<int>(events.seen[0].second), 0);
    EXPECT_EQ(player.playState(), PlayFileControl::ePlaying);
}

TEST_F(PlayFileControlTest, ListsEveryAudioTrackOfTheFile)
{
    const auto path = makeVideo("two.mkv", 2, 2);
    ASSERT_TRUE(play(path));
    const auto& tracks = player.getCurrentTracks();
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_TRUE(tracks[0].startsWith(QString::fromUtf8("音轨1,id:")));
    EXPECT_TRUE(tracks[1].startsWith(QString::fromUtf8("音轨2,id:")));
    const int id = tracks[1].section(':', 1).toInt();
    EXPECT_TRUE(player.setCurrentTrackIndex(id));
    EXPECT_FALSE(player.setCurrentTrackIndex(9999));
    // A later file that cannot play clears the list.
    player.playAudioFile(path);
    EXPECT_TRUE(player.getCurrentTracks().empty());
}

TEST_F(PlayFileControlTest, FilesThatCannotPlayGiveFalse)
{
    // A missing file: the error box (closed here), then false.
    QString caption;
    QString text;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            caption = box->windowTitle();
            text = box->text();
            box->accept();
        }
    });
    closer.start(20);
    EXPECT_FALSE(play(std::filesystem::path(folder + "/missing.mp4").wstring()));
    closer.stop();
    EXPECT_EQ(caption, QString::fromUtf8("错误提示"));
    EXPECT_EQ(text, QString::fromUtf8("文件不存在或已经被修改，请检查原文件目录，或者删除重新添加"));
    EXPECT_EQ(player.playState(), PlayFileControl::eStopped);

    // Bytes that are no media, and a sound-only file: no picture size, false, no box.
    const std::string broken = folder + "/broken.mp4";
    writeWholeFile(broken, std::string(4096, '\x5a'));
    caption.clear();
    struct Case {
        std::wstring path;
    };
    const Case cases[] = {{std::filesystem::path(broken).wstring()}, {makeSound("tone.m4a")}};
    for (const auto& c : cases) {
        EXPECT_FALSE(play(c.path));
        EXPECT_EQ(player.playState(), PlayFileControl::eStopped);
        EXPECT_TRUE(caption.isEmpty());
    }
    EXPECT_EQ(player.getMediaFileTime(std::filesystem::path(folder + "/missing.mp4").wstring()), 0);

    // The sound-only file plays as scene sound.
    player.playSceneAudio(cases[1].path, std::wstring());
    player.stopPlaySceneAudio();
}

TEST_F(PlayFileControlTest, ThumbnailsArriveInOrderThroughTheNamedCallback)
{
    const auto first = makeVideo("a.mp4", 2, 0);
    const auto second = makeVideo("b.mp4", 2, 0);
    PlayFileControl::Callback onEvent = [&](playfile_event e, boost::any p) { events.record(e, p); };
    player.setEventCallback(onEvent);

    // No image callback yet: this request runs and reports nothing.
    player.GetVideoFileImage(first, eThumbnailToImage);
    player.GetVideoFileImage(first, eThumbnailToEvent);
    player.GetVideoFileImage(second, eThumbnailToEvent);
    ASSERT_TRUE(events.waitCount(2));
    PlayFileControl::Callback onImage = [&](playfile_event e, boost::any p) { images.record(e, p); };
    player.setImageCallback(onImage);
    player.GetVideoFileImage(second, eThumbnailToImage);
    ASSERT_TRUE(images.waitCount(1));

    std::lock_guard<std::mutex> lock(events.mutex);
    ASSERT_EQ(events.seen.size(), 2u);
    const std::wstring expected[] = {first, second};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(events.seen[i].first, playfile_thumbnail_ready);
        const auto record = boost::any_cast<boost::shared_ptr<imageCallback>>(events.seen[i].second);
        EXPECT_EQ(record->path, expected[i]);
        EXPECT_EQ(record->image.size(), QSize(320, 240));
    }
    const auto image = boost::any_cast<boost::shared_ptr<imageCallback>>(images.seen[0].second);
    EXPECT_EQ(image->path, second);
    EXPECT_FALSE(std::filesystem::exists(env.dataHome() + "/vantiro/cache/cacheVideoPic.png"));
}

TEST_F(PlayFileControlTest, OutputDevicesAppendToTheCallersList)
{
    std::vector<PlayFileControl::DeviceMsg> devices {{L"kept", L"kept"}};
    const long hr = player.EnumAudioRendererDevice(devices);
    ASSERT_FALSE(devices.empty());
    EXPECT_EQ(devices[0].friendlyName, L"kept");
    if (hr == 0) {
        // A sound server answered: its default output leads the list.
        ASSERT_GE(devices.size(), 2u);
        EXPECT_EQ(devices[1].friendlyName, L"\u9ed8\u8ba4\u8bbe\u5907");
    } else {
        EXPECT_EQ(hr, 1); // an empty category
        EXPECT_EQ(devices.size(), 1u);
    }
}

// With a sound server of our own holding two null sinks, the default one and
// TestSink: TestSink is listed, and a file named to play on it plays there,
// not on the default output.
TEST_F(PlayFileControlTest, PlaysOnANamedOutputOfASoundServer)
{
    if (!std::filesystem::exists("/usr/bin/pulseaudio") || !std::filesystem::exists("/usr/bin/pactl"))
        GTEST_SKIP() << "no sound server here";
    std::string log;
    const int rc = ChildProcess::run("/usr/bin/pulseaudio",
        {"--daemonize=yes", "--exit-idle-time=-1", "-n", "--load=module-native-protocol-unix auth-anonymous=1",
            "--load=module-null-sink sink_name=default_sink rate=48000 sink_properties=device.description=DefaultSink",
            "--load=module-null-sink sink_name=test_sink rate=48000 sink_properties=device.description=TestSink",
            "--load=module-always-sink"},
        &log);
    if (rc != 0)
        GTEST_SKIP() << "sound server did not start: " << log;
    struct Server {
        std::string pidFile;
        ~Server()
        {
            const std::string pid = readWholeFile(pidFile);
            if (const int p = std::atoi(pid.c_str()); p > 0)
                ::kill(p, SIGTERM);
        }
    } server {env.runtimeDir() + "/pulse/pid"};
    ASSERT_EQ(ChildProcess::run("/usr/bin/pactl", {"set-default-sink", "default_sink"}, &log), 0) << log;

    std::vector<PlayFileControl::DeviceMsg> devices;
    ASSERT_EQ(player.EnumAudioRendererDevice(devices), 0);
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0].friendlyName, L"\u9ed8\u8ba4\u8bbe\u5907");
    const auto chosen = std::find_if(
        devices.begin(), devices.end(), [](const auto& d) { return d.friendlyName == L"TestSink"; });
    ASSERT_NE(chosen, devices.end());
    // Named as the sound server names the sink, the default by its own name.
    EXPECT_EQ(devices[0].displayName, L"@device:pulse:@DEFAULT_SINK@");
    EXPECT_EQ(chosen->displayName, L"@device:pulse:test_sink");

    // The sink each playing stream is on, by name, as the server reports it.
    const auto streamSinks = [] {
        std::string sinks, inputs;
        ChildProcess::run("/usr/bin/pactl", {"list", "short", "sinks"}, &sinks);
        ChildProcess::run("/usr/bin/pactl", {"list", "short", "sink-inputs"}, &inputs);
        std::map<std::string, std::string> names; // index -> name
        std::istringstream sinkLines(sinks);
        for (std::string index, name, rest; sinkLines >> index >> name && std::getline(sinkLines, rest);)
            names[index] = name;
        std::vector<std::string> out;
        std::istringstream inputLines(inputs);
        for (std::string index, sink, rest; inputLines >> index >> sink && std::getline(inputLines, rest);)
            out.push_back(names[sink]);
        return out;
    };

    const auto path = makeVideo("sound.mp4", 3);
    ASSERT_TRUE(player.playVideoFile(path, nullptr, RECT {}, chosen->displayName));
    EXPECT_TRUE(sink->waitFrames(2));
    std::vector<std::string> playing;
    for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         playing.empty() && std::chrono::steady_clock::now() < deadline;)
        playing = streamSinks(); // each look is a round trip to the server
    EXPECT_EQ(playing, std::vector<std::string> {"test_sink"});
    // Stopped, the file leaves no stream behind; the next one, on the
    // default device, plays there.
    player.stopPlay();
    for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         !playing.empty() && std::chrono::steady_clock::now() < deadline;)
        playing = streamSinks(); // the server hears of the closed stream in its own time
    EXPECT_EQ(playing, std::vector<std::string> {});
    ASSERT_TRUE(player.playVideoFile(path, nullptr, RECT {}, devices[0].displayName));
    playing.clear();
    for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         playing.empty() && std::chrono::steady_clock::now() < deadline;)
        playing = streamSinks();
    EXPECT_EQ(playing, std::vector<std::string> {"default_sink"});
    player.stopPlay();

    // The stored volume applies from a file's first moment, not only once
    // it is changed during play: the loudest sample heard on the default
    // sink in the half second after the sound starts.
    const auto loudestHeard = [&] {
        pa_sample_spec format {PA_SAMPLE_S16LE, 48000, 2};
        int error = 0;
        pa_simple* monitor = pa_simple_new(
            nullptr, "test", PA_STREAM_RECORD, "default_sink.monitor", "level", &format, nullptr, nullptr, &error);
        if (!monitor)
            return -1;
        EXPECT_TRUE(player.playVideoFile(path, nullptr, RECT {}, devices[0].displayName));
        std::vector<std::int16_t> block(4800 * 2);
        int loudest = 0, blocksAfterStart = -1;
        for (int i = 0; i < 200 && blocksAfterStart < 5; ++i) { // at most 20 s
            if (pa_simple_read(monitor, block.data(), block.size() * 2, &error) < 0)
                break;
            const int here = largestSampleOf(block);
            if (blocksAfterStart < 0 && here > 0)
                blocksAfterStart = 0;
            if (blocksAfterStart >= 0) {
                loudest = std::max(loudest, here);
                ++blocksAfterStart;
            }
        }
        pa_simple_free(monitor);
        player.stopPlay();
        return loudest;
    };
    player.setSoundLevel(20);
    const int quiet = loudestHeard();
    player.setSoundLevel(100);
    const int full = loudestHeard();
    EXPECT_GT(full, 1000);
    EXPECT_GT(quiet, full / 10);
    EXPECT_LT(quiet, full * 3 / 10) << "at 20 %: " << quiet << " of " << full;

    ASSERT_TRUE(player.playVideoFile(path, nullptr, RECT {}, devices[0].displayName));
    player.playSceneAudio(path, devices[0].displayName);
    player.stopPlaySceneAudio();
    player.stopPlay();
}
