// The camera as PipeWire programs see it: a private PipeWire server and
// WirePlumber, the engine or vantiro-camera making the node, and GStreamer's
// pipewiresrc, a consumer written elsewhere, receiving its pictures.
#include "filter/CameraName.h"
#include "filter/CameraNode.h"
#include "tests/support/EngineFrameFeeder.h"
#include "tests/support/QuadrantPicture.h"
#include "tests/support/ChildProcess.h"
#include "filter/FrameDelivery.h"
#include "filter/SharedAreaAccess.h"
#include "tests/support/PrivatePipeWire.h"
#include "tests/support/ProgramFrameArea.h"
#include "platform/shm/SharedSection.h"
#include "tests/support/TempXdgEnv.h"
#include "platform/basekit/TextCodec.h"
#include "src/pipeline/EffectPassAdapter.h"
#include "src/pipeline/VideoDataProcess.h"
#include "src/pipeline/VideoDataProcessImpl.h"

#include "platform/tracewell/Logger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern "C" char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kVersionDir = VANTIRO_VERSION_DIR;

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = 15s)
{
    const auto deadline = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// One received picture: RGBx, top row first, and when it arrived.
struct Picture {
    std::string bytes;
    Clock::time_point arrived;
    int at(int x, int y, int channel, int width) const
    {
        return static_cast<unsigned char>(bytes[(std::size_t(y) * width + x) * 4 + channel]);
    }
};

// The quadrant picture the engine gets from the test source.
bool isEnginePicture(const Picture& p, int width, int height)
{
    // The quadrants' four greys (the splash has a white logo and dark blue).
    const int topRight = p.at(width * 3 / 4, height / 4, 0, width);
    const int bottomLeft = p.at(width / 4, height * 3 / 4, 0, width);
    return p.at(width / 4, height / 4, 0, width) > 200 && topRight > 100 && topRight < 156 && bottomLeft > 40
        && bottomLeft < 90 && p.at(width * 3 / 4, height * 3 / 4, 0, width) < 30;
}

// gst-launch with pipewiresrc on the camera node, the pictures converted to
// RGBx and read from its standard output as they come. Keeps the first and
// the last picture, the first one that follows an engine picture without
// being one, and when each arrived.
class GstConsumer {
public:
    struct Seen {
        Clock::time_point arrived;
        bool engine;
    };

    // `look` sees every picture as it arrives, on the reading thread.
    GstConsumer(std::uint32_t node, const std::string& format, int width, int height, int buffers = 0,
        std::function<void(const Picture&)> look = {})
        : width_(width)
        , height_(height)
        , look_(std::move(look))
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        std::vector<std::string> args {"gst-launch-1.0", "-q", "pipewiresrc", "path=" + std::to_string(node),
            "always-copy=true"};
        if (buffers > 0)
            args.push_back("num-buffers=" + std::to_string(buffers));
        const std::string caps
            = "video/x-raw,format=" + format + ",width=" + std::to_string(width) + ",height=" + std::to_string(height);
        for (const char* part : {"!", caps.c_str(), "!", "videoconvert", "!", "video/x-raw,format=RGBx", "!",
                 "fdsink", "fd=1"})
            args.push_back(part);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        if (posix_spawnp(&pid_, "gst-launch-1.0", &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        reader_ = std::thread([this, fd = fds[0]] { readPictures(fd); });
    }
    ~GstConsumer() { stop(); }

    // Ends the consumer (if still running) and waits for its last picture.
    void stop()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        if (reader_.joinable())
            reader_.join();
    }
    // Waits for the consumer to end by itself (num-buffers reached).
    bool finish(std::chrono::milliseconds timeout = 20s)
    {
        const bool ended = waitFor([&] { return ended_.load(); }, timeout);
        stop();
        return ended;
    }

    std::size_t count() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_.size();
    }
    bool lastIsEngine() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return !seen_.empty() && seen_.back().engine;
    }
    Picture first() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return first_;
    }
    Picture last() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return last_;
    }
    std::optional<Picture> firstAfterEngine() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return firstAfterEngine_;
    }
    std::optional<Picture> lastEngine() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return lastEngine_;
    }

private:
    void readPictures(int fd)
    {
        const std::size_t size = std::size_t(width_) * height_ * 4;
        Picture picture {std::string(size, '\0'), {}};
        std::size_t have = 0;
        for (;;) {
            const ssize_t n = read(fd, picture.bytes.data() + have, size - have);
            if (n <= 0)
                break;
            have += std::size_t(n);
            if (have < size)
                continue;
            have = 0;
            picture.arrived = Clock::now();
            if (look_)
                look_(picture);
            const bool engine = isEnginePicture(picture, width_, height_);
            std::lock_guard<std::mutex> lock(mutex_);
            if (seen_.empty())
                first_ = picture;
            if (!engine && !seen_.empty() && seen_.back().engine && !firstAfterEngine_)
                firstAfterEngine_ = picture;
            seen_.push_back({picture.arrived, engine});
            if (engine)
                lastEngine_ = picture;
            last_ = picture;
        }
        close(fd);
        ended_ = true;
    }

    int width_, height_;
    std::function<void(const Picture&)> look_;
    pid_t pid_ = -1;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::vector<Seen> seen_;
    Picture first_, last_;
    std::optional<Picture> firstAfterEngine_;
    std::optional<Picture> lastEngine_;
    std::atomic<bool> ended_ {false};
};

struct NodeFormat {
    std::string format;
    int width, height;
    bool operator==(const NodeFormat&) const = default;
};

struct NodeInfo {
    std::uint32_t id = 0;
    std::vector<NodeFormat> formats;
};

// The "Video/Source" node with the given description in pw-dump's listing.
std::optional<NodeInfo> findCamera(const std::string& dump, const std::string& description)
{
    const auto start = dump.find('[');
    if (start == std::string::npos)
        return std::nullopt;
    const QJsonArray objects = QJsonDocument::fromJson(QByteArray::fromStdString(dump.substr(start))).array();
    for (const QJsonValue& value : objects) {
        const QJsonObject object = value.toObject();
        const QJsonObject info = object["info"].toObject();
        const QJsonObject props = info["props"].toObject();
        if (props["media.class"].toString() != "Video/Source"
            || props["node.description"].toString().toStdString() != description)
            continue;
        NodeInfo node;
        node.id = std::uint32_t(object["id"].toInt());
        for (const QJsonValue& param : info["params"].toObject()["EnumFormat"].toArray()) {
            const QJsonObject f = param.toObject();
            node.formats.push_back({f["format"].toString().toStdString(), f["size"].toObject()["width"].toInt(),
                f["size"].toObject()["height"].toInt()});
        }
        return node;
    }
    return std::nullopt;
}

// The quadrants, upright, in a received 1280 × 720 picture (red channel).
void expectQuadrants(const Picture& p, int width, int height)
{
    auto level = [&](int x, int y) { return p.at(x, y, 0, width); };
    const int topLeft = level(width / 4, height / 4), topRight = level(width * 3 / 4, height / 4);
    const int bottomLeft = level(width / 4, height * 3 / 4), bottomRight = level(width * 3 / 4, height * 3 / 4);
    EXPECT_NEAR(topLeft, 230, 8);
    EXPECT_NEAR(topRight, 128, 8);
    EXPECT_NEAR(bottomLeft, 64, 8);
    EXPECT_LE(bottomRight, 8);
}

// The splash picture as the pin's delivery makes it, in RGBx top row first.
std::string expectedSplash(int width, int height)
{
    FrameDelivery delivery(nullptr);
    std::string bottomUp(std::size_t(width) * height * 4, '\0');
    delivery.fill(reinterpret_cast<std::uint8_t*>(bottomUp.data()), bottomUp.size(), width, height,
        FrameFitter::Format::Rgb32);
    std::string rgbx(bottomUp.size(), '\0');
    for (int y = 0; y < height; ++y) {
        const char* src = bottomUp.data() + std::size_t(height - 1 - y) * width * 4;
        char* dst = rgbx.data() + std::size_t(y) * width * 4;
        for (int x = 0; x < width; ++x) {
            dst[x * 4 + 0] = src[x * 4 + 2];
            dst[x * 4 + 1] = src[x * 4 + 1];
            dst[x * 4 + 2] = src[x * 4 + 0];
            dst[x * 4 + 3] = src[x * 4 + 3];
        }
    }
    return rgbx;
}

bool samePixels(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); i += 4)
        if (std::memcmp(a.data() + i, b.data() + i, 3) != 0)
            return false;
    return true;
}

class CameraNodeTest : public testing::Test {
protected:
    void SetUp() override
    {
        // One area for the whole test program: the filter module maps it
        // once per process. env_ puts back the runtime folder when it goes.
        ASSERT_TRUE(ProgramFrameArea::use());
        ov::logger::init_log4plus_logger(env_.root(), "engine", true, "logs", "", false);
    }
    void TearDown() override { unsetenv("VANTIRO_SHM_NAME"); }
    void registerFilter()
    {
        ASSERT_EQ(ChildProcess::run(kVersionDir + "/regsvr", {"/s", kVersionDir + "/libSorvex.so"}), 0);
    }
    std::string logText() const
    {
        std::string text;
        for (const auto& entry : std::filesystem::directory_iterator(env_.root() + "/logs"))
            text += readWholeFile(entry.path().string());
        return text;
    }
    std::optional<NodeInfo> waitForCamera(const PrivatePipeWire& graph, const std::string& description)
    {
        std::optional<NodeInfo> node;
        waitFor([&] { return (node = findCamera(graph.dump(), description)).has_value(); });
        return node;
    }

    TempXdgEnv env_;
};

} // namespace

// The engine's parts that matter here: the filter, the clock, the effect
// pass and, unless a test runs a node of its own, the camera node.
PipelineParts engineParts(bool withNode)
{
    PipelineParts parts;
    parts.connector = connectToFilter;
    parts.clock = PipelineParts::systemClock;
    parts.effectPass = std::make_shared<EffectPassAdapter>();
    if (withNode)
        parts.cameraNode = &CameraNode::start;
    return parts;
}

// A pipeline whose reports nobody reads.
void ignoreCallbacks(VideoDataProcess& pipeline)
{
    pipeline.setVideoDataCallback([](boost::shared_ptr<CallbackImg>) {});
    pipeline.setUsedApplistCallBack([](boost::shared_ptr<QList<QString>>) {});
    pipeline.setd3dFaildCallBack([](boost::shared_ptr<bool>) {});
}

TEST_F(CameraNodeTest, EngineFramesReachAPipeWireClientUprightAndItsSizeIsProduced)
{
    PrivatePipeWire graph;
    ASSERT_TRUE(graph.ready()) << graph.error();
    registerFilter();
    auto section = SharedSection::attach();
    ASSERT_TRUE(section);
    const SharedFrameArea* area = section->area();

    VideoDataProcess pipeline(boost::make_shared<VideoDataProcess::Impl>(engineParts(true)));
    std::mutex mutex;
    QList<QString> clients;
    pipeline.setVideoDataCallback([](boost::shared_ptr<CallbackImg>) {});
    pipeline.setUsedApplistCallBack([&](boost::shared_ptr<QList<QString>> names) {
        std::lock_guard<std::mutex> lock(mutex);
        clients += *names;
    });
    pipeline.setd3dFaildCallBack([](boost::shared_ptr<bool>) {});
    EngineFrameFeeder<VideoDataProcess> source(pipeline, quadrantPicture(1280, 720));
    // Until the engine's first frame the camera shows the splash.
    ASSERT_TRUE(waitFor([&] { return area->frameValid == 1; })) << logText();

    // Listed under the camera name with the pin's sizes in both formats.
    const std::string name = ov::common::tools::utf16_to_utf8(CameraName::read(false));
    const std::optional<NodeInfo> node = waitForCamera(graph, name);
    ASSERT_TRUE(node) << graph.dump();
    EXPECT_EQ(node->formats.size(), 30u);
    for (const NodeFormat& wanted : {NodeFormat {"I420", 1280, 720}, NodeFormat {"BGRx", 1280, 720},
             NodeFormat {"I420", 640, 480}, NodeFormat {"BGRx", 1080, 1920}})
        EXPECT_NE(std::find(node->formats.begin(), node->formats.end(), wanted), node->formats.end())
            << wanted.format << " " << wanted.width << "x" << wanted.height;

    for (const char* format : {"I420", "BGRx"}) {
        SCOPED_TRACE(format);
        GstConsumer consumer(node->id, format, 1280, 720);
        EXPECT_TRUE(waitFor([&] { return area->requestedWidth == 1280 && area->requestedHeight == 720; }));
        // An engine that stalls for its frames' 2 s of freshness (a loaded
        // machine, an instrumented engine) gives the splash in between, for
        // as long as the stall lasts: the consumer reads on until it has
        // twenty pictures and the engine's among them, and the engine's
        // pictures are judged, whichever came last.
        const bool engineSeen = waitFor([&] { return consumer.count() >= 20 && consumer.lastEngine(); }, 60s);
        consumer.stop();
        const std::optional<Picture> engine = consumer.lastEngine();
        expectQuadrants(engine ? *engine : consumer.last(), 1280, 720);
        EXPECT_TRUE(engineSeen && engine) << "none of the " << consumer.count()
                                          << " pictures was the engine's, upright (the last one's levels above)";
    }
    EXPECT_TRUE(waitFor([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return clients.contains("gst-launch-1.0");
    })) << clients.join(",").toStdString();

    // A consumer asking for 640 × 480 makes the engine produce 640 × 480.
    GstConsumer small(node->id, "BGRx", 640, 480, 10);
    EXPECT_TRUE(waitFor([&] { return area->requestedWidth == 640 && area->requestedHeight == 480; }));
    EXPECT_TRUE(waitFor([&] { return area->header.width == 640 && area->header.height == 480; }));
    ASSERT_TRUE(small.finish());
    ASSERT_EQ(small.count(), 10u);
}

// A program asked for 1280 × 720 and left: the engine goes back to the size
// the program itself asked for, and a new consumer gets its size again.
TEST_F(CameraNodeTest, WhenTheLastConsumerLeavesTheEngineReturnsToItsOwnSize)
{
    PrivatePipeWire graph;
    ASSERT_TRUE(graph.ready()) << graph.error();
    registerFilter();
    auto section = SharedSection::attach();
    ASSERT_TRUE(section);
    const SharedFrameArea* area = section->area();

    VideoDataProcess pipeline(boost::make_shared<VideoDataProcess::Impl>(engineParts(true)));
    ignoreCallbacks(pipeline);
    EngineFrameFeeder<VideoDataProcess> source(pipeline, quadrantPicture(1280, 720));
    ASSERT_TRUE(waitFor([&] { return area->frameValid == 1; })) << logText();
    pipeline.setDefaultResolution(640, 480);
    ASSERT_TRUE(waitFor([&] { return area->header.width == 640 && area->header.height == 480; }))
        << "the program's own size";
    const std::string name = ov::common::tools::utf16_to_utf8(CameraName::read(false));
    const std::optional<NodeInfo> node = waitForCamera(graph, name);
    ASSERT_TRUE(node) << graph.dump();

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        GstConsumer consumer(node->id, "I420", 1280, 720, 10);
        ASSERT_TRUE(waitFor([&] { return area->header.width == 1280 && area->header.height == 720; }));
        ASSERT_TRUE(consumer.finish());
        const auto left = Clock::now();
        ASSERT_TRUE(waitFor([&] { return area->header.width == 640 && area->header.height == 480; }, 10s));
        EXPECT_LE(Clock::now() - left, 2s);
        EXPECT_EQ(area->requestedWidth, 640);
        EXPECT_EQ(area->requestedHeight, 480);
    }
}

TEST_F(CameraNodeTest, ToolServesTheSplashAloneAndFallsBackWhenTheEngineStops)
{
    PrivatePipeWire graph;
    ASSERT_TRUE(graph.ready()) << graph.error();
    registerFilter();

    ChildProcess tool;
    ASSERT_TRUE(tool.start(kVersionDir + "/vantiro-camera", {}));
    const std::optional<NodeInfo> node = waitForCamera(graph, "Vantiro");
    ASSERT_TRUE(node) << tool.output();

    GstConsumer consumer(node->id, "BGRx", 1280, 720);
    ASSERT_TRUE(waitFor([&] { return consumer.count() > 0; })) << tool.output();
    EXPECT_TRUE(samePixels(consumer.first().bytes, expectedSplash(1280, 720)));

    // An engine of its own (without a node of its own) writes frames.
    auto section = SharedSection::attach();
    ASSERT_TRUE(section);
    const SharedFrameArea* area = section->area();
    {
        VideoDataProcess pipeline(boost::make_shared<VideoDataProcess::Impl>(engineParts(false)));
        ignoreCallbacks(pipeline);
        EngineFrameFeeder<VideoDataProcess> source(pipeline, quadrantPicture(1280, 720));
        ASSERT_TRUE(waitFor([&] { return consumer.lastIsEngine(); }));
    }
    // When the engine's last frame was written, as the area says (the
    // monotonic clock's nanoseconds, the steady clock's here).
    std::int64_t lastWriteNs = 0;
    std::memcpy(&lastWriteNs, area->header.reserved, sizeof lastWriteNs);
    const Clock::time_point lastWrite {std::chrono::nanoseconds(lastWriteNs)};
    // The last frame stays fresh for 2 s after its write; then the splash.
    // The node marks the frame stale in the area when it first finds it so,
    // and makes the splash from then on: the moment the node turned, apart
    // from how far behind the consumer reads.
    ASSERT_TRUE(waitFor([&] { return area->frameValid == 0; }, 10s)) << consumer.count();
    const Clock::time_point turned = Clock::now();
    ASSERT_TRUE(waitFor([&] { return consumer.firstAfterEngine().has_value(); }, 10s)) << consumer.count();
    const Picture splash = *consumer.firstAfterEngine();
    consumer.stop();
    EXPECT_TRUE(samePixels(splash.bytes, expectedSplash(1280, 720)));
    // Never before the frame's 2 s are over, however far behind the consumer
    // is; the node turns within a second of them, at a picture of its own
    // pace (about 30 a second), and the stale frame never comes back.
    EXPECT_GE(splash.arrived - lastWrite, 2000ms);
    EXPECT_GE(turned - lastWrite, 2000ms);
    EXPECT_LE(turned - lastWrite, 3000ms);
    EXPECT_LT(consumer.lastEngine()->arrived, splash.arrived);
    // A consumer that comes next at a larger size, upright, gets the splash
    // made at its own size.
    {
        GstConsumer tall(node->id, "BGRx", 1080, 1920, 3);
        ASSERT_TRUE(tall.finish()) << tool.output();
        EXPECT_TRUE(samePixels(tall.last().bytes, expectedSplash(1080, 1920)));
    }

    // Renaming through the reset tool makes the running node again under the
    // new name: programs that list cameras from the graph's registry see the
    // new name and no longer the old one, and the node offers what it did.
    ASSERT_EQ(graph.listedCameras(), std::vector<std::string> {"Vantiro"});
    ASSERT_EQ(ChildProcess::run(kVersionDir + "/Pyloner", {"Desk Camera"}), 0);
    const std::optional<NodeInfo> renamed = waitForCamera(graph, "Desk Camera");
    ASSERT_TRUE(renamed) << tool.output();
    EXPECT_TRUE(waitFor([&] { return graph.listedCameras() == std::vector<std::string> {"Desk Camera"}; }))
        << graph.dump();
    EXPECT_EQ(renamed->formats, node->formats);
    {
        GstConsumer again(renamed->id, "BGRx", 1280, 720, 3);
        ASSERT_TRUE(again.finish()) << tool.output();
        EXPECT_TRUE(samePixels(again.last().bytes, expectedSplash(1280, 720)));
    }
    // And a new start takes the stored name.
    tool.wait(0ms);
    ChildProcess again;
    ASSERT_TRUE(again.start(kVersionDir + "/vantiro-camera", {}));
    EXPECT_TRUE(waitForCamera(graph, "Desk Camera")) << again.output();
}

// Another program of the user cuts the shared frame area short while the
// camera serves a consumer (the standalone camera's node reads the area
// all along): the camera process goes on, its consumer gets the splash in
// place of the engine's pictures, and the log says why.
TEST_F(CameraNodeTest, AnAreaCutShortByAnotherProgramCostsTheCameraItsPicturesNotTheProgram)
{
    PrivatePipeWire graph;
    ASSERT_TRUE(graph.ready()) << graph.error();
    // An area of the camera's own: this test program's stays whole.
    const std::string name = "vantiro-cut-" + std::to_string(getpid());
    setenv("VANTIRO_SHM_NAME", name.c_str(), 1);
    ChildProcess tool;
    ASSERT_TRUE(tool.start(kVersionDir + "/vantiro-camera", {}));
    const std::optional<NodeInfo> node = waitForCamera(graph, "Vantiro");
    ASSERT_TRUE(node) << tool.output();
    GstConsumer consumer(node->id, "BGRx", 1280, 720);
    {
        // An engine's frames, until the consumer has them.
        auto section = SharedSection::attach();
        ASSERT_TRUE(section);
        std::mutex frameLock, flagLock;
        SharedAreaAccess writer(*section->area(), frameLock, flagLock);
        const QImage picture = quadrantPicture(1280, 720);
        FrameHeader header {};
        header.width = 1280;
        header.height = 720;
        header.payloadBytes = 1280 * 720 * 4;
        ASSERT_TRUE(waitFor([&] {
            writer.setFrameRows(&header, picture.constBits(), 1280 * 4, 720, 1280 * 4);
            return consumer.lastIsEngine();
        })) << tool.output();
    }
    ASSERT_EQ(ChildProcess::run("/usr/bin/truncate", {"-s", "0", "/dev/shm/" + name}), 0);
    const std::size_t before = consumer.count();
    // The splash in place of the engine's picture, and pictures go on.
    ASSERT_TRUE(waitFor([&] { return consumer.firstAfterEngine().has_value() && consumer.count() > before + 30; }, 20s))
        << tool.output();
    consumer.stop();
    EXPECT_TRUE(samePixels(consumer.firstAfterEngine()->bytes, expectedSplash(1280, 720)));
    ASSERT_TRUE(tool.signal(SIGTERM)) << "the camera process ended\n" << tool.output();
    EXPECT_EQ(tool.wait(), 0) << "signal " << tool.termSignal() << "\n" << tool.output();
    EXPECT_NE(tool.output().find("cut the shared frame area short"), std::string::npos) << tool.output();
    shm_unlink(("/" + name).c_str());
}

// A writer that dies in the middle of a frame leaves the area's write count
// odd and the frame half written over. A program reading the node in the
// node's own layout (BGRx straight from the frame) gets the last whole
// picture while that frame is fresh, then the splash: never the torn frame.
TEST_F(CameraNodeTest, AWriteThatNeverEndsGivesTheLastWholePictureThenTheSplashNeverATornOne)
{
    PrivatePipeWire graph;
    ASSERT_TRUE(graph.ready()) << graph.error();
    auto section = SharedSection::attach();
    ASSERT_TRUE(section);
    SharedFrameArea* area = section->area();
    std::mutex frameLock, flagLock;
    SharedAreaAccess writer(*area, frameLock, flagLock);
    constexpr int kWidth = 1280, kHeight = 720;
    const QImage picture = quadrantPicture(kWidth, kHeight);
    FrameHeader header {};
    header.width = kWidth;
    header.height = kHeight;
    header.payloadBytes = kWidth * kHeight * 4;
    auto writeWhole
        = [&] { ASSERT_EQ(writer.setFrameRows(&header, picture.constBits(), kWidth * 4, kHeight, kWidth * 4), S_OK); };
    writeWhole();

    std::unique_ptr<CameraNode> node = CameraNode::start();
    ASSERT_TRUE(node);
    const std::string splash = expectedSplash(kWidth, kHeight);
    std::atomic<bool> torn {false};
    std::atomic<int> whole {0}, splashes {0}, mixed {0};
    GstConsumer consumer(node->nodeId(), "BGRx", kWidth, kHeight, 0, [&](const Picture& p) {
        if (!torn)
            return;
        if (isEnginePicture(p, kWidth, kHeight))
            ++whole;
        else if (samePixels(p.bytes, splash))
            ++splashes;
        else
            ++mixed;
    });
    ASSERT_TRUE(waitFor([&] {
        writeWhole(); // kept fresh until the consumer has it
        return consumer.lastIsEngine();
    })) << graph.dump();

    // The writer dies after writing the top half of its next frame (black).
    writeWhole();
    std::uint64_t count = 0;
    std::memcpy(&count, area->header.reserved + 8, sizeof count);
    count += 1;
    std::memcpy(area->header.reserved + 8, &count, sizeof count);
    std::memset(area->pixels + std::size_t(kHeight / 2) * kWidth * 4, 0, std::size_t(kHeight / 2) * kWidth * 4);
    torn = true;
    // The whole frame goes stale 2 s after its write.
    ASSERT_TRUE(waitFor([&] { return splashes > 0; }, 10s));
    consumer.stop();
    EXPECT_EQ(mixed, 0) << whole << " whole pictures, " << splashes << " splash pictures";
    EXPECT_GT(whole, 0);
}

TEST_F(CameraNodeTest, WithoutAServerNoNodeIsMadeOneLineIsLoggedAndFramesStillFlow)
{
    // A runtime folder where no server listens.
    setenv("PIPEWIRE_RUNTIME_DIR", env_.runtimeDir().c_str(), 1);
    std::string out;
    EXPECT_EQ(ChildProcess::run(kVersionDir + "/vantiro-camera", {}, &out, 10s), 1);
    EXPECT_NE(out.find("camera node not created: no PipeWire server"), std::string::npos) << out;

    registerFilter();
    auto section = SharedSection::attach();
    ASSERT_TRUE(section);
    {
        VideoDataProcess pipeline(boost::make_shared<VideoDataProcess::Impl>(engineParts(true)));
        ignoreCallbacks(pipeline);
        EngineFrameFeeder<VideoDataProcess> source(pipeline, quadrantPicture(1280, 720));
        EXPECT_TRUE(waitFor([&] { return section->area()->frameValid == 1 && section->area()->header.width > 0; }));
    }
    unsetenv("PIPEWIRE_RUNTIME_DIR");
    const std::string text = logText();
    const auto first = text.find("camera node not created");
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find("camera node not created", first + 1), std::string::npos) << text;
}
