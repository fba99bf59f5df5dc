// The world around the camera fails while the user works: the webcam is
// unplugged and plugged in again, or the PipeWire server restarts. The
// program says so, camera programs get the standby picture meanwhile, and
// the live picture comes back by itself.
#include "tests/journeys/ClientPicture.h"
#include "tests/journeys/PlayedClip.h"
#include "tests/support/NumberedMedia.h"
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
using namespace client_picture;

// The camera's cable: the fake webcam is away while this file exists. It is
// put back (the file removed) when the test ends, however it ends.
struct Cable {
    explicit Cable(const std::string& name)
        : path(std::filesystem::temp_directory_path().string() + "/vantiro-journey-" + name + "-"
              + std::to_string(getpid()))
    {
        std::filesystem::remove(path);
    }
    ~Cable() { std::filesystem::remove(path); }
    Cable(const Cable&) = delete;
    Cable& operator=(const Cable&) = delete;
    std::string path;
};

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
    // The test pulls the cable and puts it back once it has seen each
    // state, so a slow machine lengthens the states rather than missing one.
    const Cable cable("cable");
    JourneyProgram program(JourneyProgram::Options {"Desk Cam=YUYV 1280x720@30,unplugged while " + cable.path, "English"});
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    program.clickScreen(kOpenCameraButton);
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return previewShowsWebcam(program); }, 30s)) << program.output();
    EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return isWebcamPicture(clientPicture(program)); }, 60s));

    writeWholeFile(cable.path, "");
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
    std::filesystem::remove(cable.path);
    EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return isWebcamPicture(clientPicture(program)); }, 60s))
        << program.output();
    EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return previewShowsWebcam(program); }, 20s));
    EXPECT_NE(programLog(program).find("the camera is back"), std::string::npos);
    // The tip that told of the disconnection closed with it.
    EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return !program.display().shown(tip.id); }, 20s));
    program.keepScreenshot("camera-back", program.waitForScreen().rect);
    EXPECT_TRUE(program.running());
}

// The webcam is unplugged while the user records, and plugged in again: for
// the whole gap the recording holds what camera programs were shown (the
// standby picture), at the recording's own rate, not the camera's last
// picture.
TEST(CameraGoesAway, AnUnpluggedCamerasGapShowsTheStandbyPictureInTheRecording)
{
    const Cable cable("cable-rec");
    JourneyProgram program(JourneyProgram::Options {"Desk Cam=YUYV 1280x720@30,unplugged while " + cable.path, "English"});
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    program.clickScreen(kOpenCameraButton);
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return previewShowsWebcam(program); }, 30s)) << program.output();
    program.clickScreen(played_clip::kRecordButton);
    const std::string folder = program.profile().dataHome() + "/vantiro/UserRecord";
    std::filesystem::path file;
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return !(file = played_clip::onlyFileIn(folder)).empty(); }, 60s))
        << program.output();
    const auto wait = [](std::chrono::milliseconds time) {
        const auto until = Clock::now() + time;
        JourneyDisplay::waitUntil([&] { return Clock::now() >= until; }, time + 10s);
    };
    wait(2s);
    writeWholeFile(cable.path, "");
    const JourneyDisplay::Window tip = program.display().waitFor(
        [](const JourneyDisplay::Window& w) { return w.title == QLatin1String("Tip"); }, 30s);
    ASSERT_NE(tip.id, 0u) << program.output();
    // Long enough for camera programs to get the standby picture.
    const QImage standby = standbyPicture(1280, 720);
    EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return samePicture(clientPicture(program), standby); }, 60s));
    wait(3s);
    std::filesystem::remove(cable.path);
    EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return previewShowsWebcam(program); }, 60s)) << program.output();
    wait(2s);
    program.clickScreen(played_clip::kRecordButton);

    // The file once finished: its pictures are the webcam's, then the
    // standby picture's, then the webcam's again.
    DecodedMedia media;
    std::size_t before = 0;
    auto nextLook = Clock::now();
    ASSERT_TRUE(JourneyDisplay::waitUntil(
        [&] {
            if (Clock::now() < nextLook)
                return false;
            nextLook = Clock::now() + 1500ms;
            media = decodeMedia(file.string());
            const bool still = media.pictures.size() > 150 && media.pictures.size() == before;
            before = media.pictures.size();
            return still;
        },
        90s));
    // The standby picture's and the webcam's brightness, as the decoded
    // pictures give it (the webcam's from the recording's first picture).
    const double standbyLuma = client_picture::standbyLuma(640, 480);
    const double webcamLuma = media.pictures.front().luma;
    ASSERT_GT(std::abs(standbyLuma - webcamLuma), 10) << "the two pictures tell apart";
    // The longest run of standby pictures: the gap, at about 30 a second.
    int run = 0, longest = 0;
    double runStart = 0, runEnd = 0, longestSpan = 0;
    for (const auto& p : media.pictures) {
        if (std::abs(p.luma - standbyLuma) <= 4) {
            if (run++ == 0)
                runStart = p.time;
            runEnd = p.time;
            if (run > longest) {
                longest = run;
                longestSpan = runEnd - runStart;
            }
        } else {
            run = 0;
        }
    }
    EXPECT_GE(longestSpan, 2.0) << "the standby picture for the gap";
    // (The recording's rate, not one picture every two seconds; a busy
    // machine may make it less than the 30 asked for.)
    EXPECT_GE(longest, int(longestSpan * 10)) << "at the recording's rate over " << longestSpan << " s";
    int webcamAfter = 0;
    for (const auto& p : media.pictures)
        webcamAfter += p.time > runEnd && std::abs(p.luma - webcamLuma) <= 4;
    EXPECT_GE(webcamAfter, 5) << "the webcam again once it was back";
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
