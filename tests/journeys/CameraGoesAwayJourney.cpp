// The world around the camera fails while the user works: the webcam is
// unplugged and plugged in again, or the PipeWire server restarts. The
// program says so, camera programs get the standby picture meanwhile, and
// the live picture comes back by itself.
#include "filter/FrameDelivery.h"
#include "tests/journeys/support/JourneyProgram.h"
#include "tests/journeys/support/PipeWireCameraClient.h"
#include "tests/support/PrivatePipeWire.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The preview's place in the main screen, and the big button at its centre.
constexpr QPoint kPreview(6, 96);
constexpr QPoint kOpenCameraButton = kPreview + QPoint(229 + 91, 220 + 20);

// The fake webcam's picture: red above, blue below.
bool isWebcamPicture(const QImage& picture)
{
    const int w = picture.width(), h = picture.height();
    return !picture.isNull() && nearColour(picture.pixel(w / 2, h / 4), 220, 40, 40)
        && nearColour(picture.pixel(w / 2, h * 3 / 4), 40, 40, 220);
}

bool previewShowsWebcam(const JourneyProgram& program)
{
    const JourneyDisplay& display = program.display();
    return nearColour(display.pixel(program.onScreen(kPreview + QPoint(320, 150))), 220, 40, 40)
        && nearColour(display.pixel(program.onScreen(kPreview + QPoint(320, 330))), 40, 40, 220);
}

// The standby picture as a camera program receives it, upright.
QImage standbyPicture(int width, int height)
{
    std::vector<std::uint8_t> bottomUp(std::size_t(width) * height * 4);
    FrameDelivery(nullptr).fill(bottomUp.data(), bottomUp.size(), width, height, FrameFitter::Format::Rgb32);
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        std::memcpy(picture.scanLine(y), bottomUp.data() + std::size_t(height - 1 - y) * width * 4, width * 4);
    return picture;
}

bool samePicture(const QImage& a, const QImage& b)
{
    if (a.isNull() || a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); y += 7)
        for (int x = 0; x < a.width(); x += 7)
            if (!nearColour(a.pixel(x, y), qRed(b.pixel(x, y)), qGreen(b.pixel(x, y)), qBlue(b.pixel(x, y)), 2))
                return false;
    return true;
}

// The last of a few pictures a camera program (vcam-probe) receives now.
QImage clientPicture(const JourneyProgram& program)
{
    static int run = 0;
    const std::string out = program.profile().root() + "/client-" + std::to_string(++run);
    if (program.runTool("vcam-probe", {"--size", "1280x720", "--format", "RGB32", "--frames", "3", "--out", out}) != 0)
        return {};
    return QImage(QString::fromStdString(out + "/frame-0002.png"));
}

std::string programLog(const JourneyProgram& program)
{
    std::string text;
    std::error_code ec;
    for (const auto& entry :
        std::filesystem::recursive_directory_iterator(program.profile().stateHome() + "/vantiro", ec))
        if (entry.is_regular_file() && entry.path().filename().string().find("vantirolog") != std::string::npos)
            text += readWholeFile(entry.path().string());
    return text;
}

// A few pictures that a PipeWire program reads from the node; the last of
// them, upright.
QImage pipeWirePicture(const PipeWireCameraClient& camera, const std::string& folder)
{
    return camera.picture({"BGRx", 1280, 720}, folder);
}

} // namespace

// The webcam is unplugged while the user works and plugged in again.
TEST(CameraGoesAway, AnUnpluggedCameraIsToldOfShowsTheStandbyPictureAndComesBackLive)
{
    // The camera's cable: the fake webcam is away while this file exists.
    // The test pulls it and puts it back once it has seen each state, so a
    // slow machine lengthens the states rather than missing one.
    const std::string cable
        = std::filesystem::temp_directory_path().string() + "/vantiro-journey-cable-" + std::to_string(getpid());
    std::filesystem::remove(cable);
    struct PutBack {
        std::string path;
        ~PutBack() { std::filesystem::remove(path); }
    } putBack {cable};
    JourneyProgram program(JourneyProgram::Options {"Desk Cam=YUYV 1280x720@30,unplugged while " + cable, "English"});
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    program.clickScreen(kOpenCameraButton);
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return previewShowsWebcam(program); }, 30s)) << program.output();
    EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return isWebcamPicture(clientPicture(program)); }, 60s));

    writeWholeFile(cable, "");
    // The tip says what happened.
    const JourneyDisplay::Window tip = program.display().waitFor(
        [](const JourneyDisplay::Window& w) { return w.title == QLatin1String("Tip"); }, 30s);
    ASSERT_NE(tip.id, 0u) << program.output();
    program.keepScreenshot("camera-disconnected-tip", tip.rect);
    EXPECT_NE(programLog(program).find("the camera's stream ended"), std::string::npos);

    // Camera programs get the standby picture once the last frame is stale.
    const QImage standby = standbyPicture(1280, 720);
    EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return samePicture(clientPicture(program), standby); }, 60s));

    // Plugged in again: the program takes the camera back by itself.
    std::filesystem::remove(cable);
    EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return isWebcamPicture(clientPicture(program)); }, 60s))
        << program.output();
    EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return previewShowsWebcam(program); }, 20s));
    EXPECT_NE(programLog(program).find("the camera is back"), std::string::npos);
    // The tip that told of the disconnection closed with it.
    EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return !program.display().shown(tip.id); }, 20s));
    program.keepScreenshot("camera-back", program.waitForScreen().rect);
    EXPECT_TRUE(program.running());
}

// The user's PipeWire restarts (an update, a crash of the session): the
// camera node is back within seconds and PipeWire programs read it again.
TEST(CameraGoesAway, APipeWireRestartOffersTheCameraNodeAgain)
{
    PrivatePipeWire graph;
    ASSERT_TRUE(graph.ready()) << graph.error();
    JourneyProgram program;
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    program.clickScreen(kOpenCameraButton);
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return previewShowsWebcam(program); }, 30s)) << program.output();

    std::optional<PipeWireCameraClient> node;
    ASSERT_TRUE(JourneyDisplay::waitUntil(
        [&] { return (node = PipeWireCameraClient::find(graph, "Vantiro")).has_value(); }, 30s))
        << graph.dump();
    const std::string folder = program.profile().root();
    EXPECT_TRUE(isWebcamPicture(pipeWirePicture(*node, folder)));

    ASSERT_TRUE(graph.restart()) << graph.error();
    const auto restarted = Clock::now();
    ASSERT_TRUE(JourneyDisplay::waitUntil(
        [&] { return (node = PipeWireCameraClient::find(graph, "Vantiro")).has_value(); }, 30s))
        << programLog(program);
    EXPECT_LE(Clock::now() - restarted, 5s);
    EXPECT_TRUE(isWebcamPicture(pipeWirePicture(*node, folder)));

    const std::string log = programLog(program);
    EXPECT_NE(log.find("camera node gone: the PipeWire server went away"), std::string::npos) << log;
    EXPECT_NE(log.find("offered again"), std::string::npos) << log;
    EXPECT_TRUE(program.running());
}
