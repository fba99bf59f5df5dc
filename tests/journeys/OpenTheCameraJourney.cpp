// A new user starts the program, clicks the big open-camera button and sees
// the webcam's picture upright in the preview; a chat program that opens the
// virtual camera receives the same picture at the size it asks for, and so
// does a program that finds cameras through PipeWire, at every size and in
// every format the camera offers there.
#include "tests/journeys/support/JourneyProgram.h"
#include "tests/journeys/support/PipeWireCameraClient.h"
#include "tests/support/PrivatePipeWire.h"

#include <QImage>

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <utility>

namespace {

using namespace std::chrono_literals;

// The preview's place in the main screen, and the big button at its centre.
constexpr QPoint kPreview(6, 96);
constexpr QPoint kOpenCameraButton = kPreview + QPoint(229 + 91, 220 + 20);

// The fake webcam's picture (red above, blue below), at any size and shape
// the camera fits it to.
bool isWebcamPicture(const QImage& picture)
{
    const int w = picture.width(), h = picture.height();
    return !picture.isNull() && nearColour(picture.pixel(w / 2, h / 4), 220, 40, 40)
        && nearColour(picture.pixel(w / 2, h * 3 / 4), 40, 40, 220);
}

} // namespace

TEST(OpenTheCamera, TheWebcamShowsUprightInThePreviewAndInAChatProgram)
{
    JourneyProgram program;
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    program.clickScreen(kOpenCameraButton);

    // The fake webcam's 1280 x 720 picture (red above, blue below) is
    // letterboxed in the 640 x 480 preview.
    const JourneyDisplay& display = program.display();
    const QPoint upper = program.onScreen(kPreview + QPoint(320, 150));
    const QPoint lower = program.onScreen(kPreview + QPoint(320, 330));
    EXPECT_TRUE(JourneyDisplay::waitUntil(
        [&] { return nearColour(display.pixel(upper), 220, 40, 40) && nearColour(display.pixel(lower), 40, 40, 220); },
        30s))
        << program.output();
    program.keepScreenshot("open-the-camera");

    const std::string out = program.profile().root() + "/client";
    std::string log;
    ASSERT_EQ(program.runTool("vcam-probe", {"--size", "1280x720", "--format", "RGB32", "--frames", "10", "--out", out},
                  &log),
        0)
        << log;
    const QImage seen(QString::fromStdString(out + "/frame-0009.png"));
    ASSERT_EQ(seen.size(), QSize(1280, 720));
    EXPECT_TRUE(nearColour(seen.pixel(640, 180), 220, 40, 40));
    EXPECT_TRUE(nearColour(seen.pixel(640, 540), 40, 40, 220));
    EXPECT_TRUE(program.running()) << "the camera client leaves the program running";
}

TEST(OpenTheCamera, AProgramThatFindsCamerasThroughPipeWireGetsTheWebcamAtEverySizeAndFormatOffered)
{
    PrivatePipeWire graph;
    ASSERT_TRUE(graph.ready()) << graph.error();
    JourneyProgram program;
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    program.clickScreen(kOpenCameraButton);
    const JourneyDisplay& display = program.display();
    ASSERT_TRUE(JourneyDisplay::waitUntil(
        [&] {
            return nearColour(display.pixel(program.onScreen(kPreview + QPoint(320, 150))), 220, 40, 40)
                && nearColour(display.pixel(program.onScreen(kPreview + QPoint(320, 330))), 40, 40, 220);
        },
        30s))
        << program.output();

    std::optional<PipeWireCameraClient> camera;
    ASSERT_TRUE(JourneyDisplay::waitUntil(
        [&] { return (camera = PipeWireCameraClient::find(graph, "Vantiro")).has_value(); }, 30s))
        << graph.dump();
    // The client pin's 15 sizes, each in I420 and in BGRx.
    std::set<std::pair<int, int>> sizes;
    std::set<std::string> formats;
    for (const PipeWireCameraClient::Offer& offer : camera->offers()) {
        sizes.insert({offer.width, offer.height});
        formats.insert(offer.format);
    }
    EXPECT_EQ(camera->offers().size(), 30u);
    EXPECT_EQ(sizes.size(), 15u);
    EXPECT_EQ(formats, (std::set<std::string> {"BGRx", "I420"}));
    EXPECT_TRUE(sizes.count({1280, 720}) && sizes.count({1080, 1920}) && sizes.count({720, 405}));

    // The program asks for each in turn, as a user's programs would; the
    // engine changes its size for each, and the picture stays upright.
    const std::string folder = program.profile().root();
    for (const PipeWireCameraClient::Offer& offer : camera->offers()) {
        SCOPED_TRACE(offer.format + " " + std::to_string(offer.width) + "x" + std::to_string(offer.height));
        std::string log;
        const QImage seen = camera->picture(offer, folder, 3, &log);
        ASSERT_FALSE(seen.isNull()) << log;
        EXPECT_TRUE(isWebcamPicture(seen));
    }
    EXPECT_TRUE(program.running()) << "the PipeWire programs leave the program running";
}
