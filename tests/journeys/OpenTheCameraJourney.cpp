// A new user starts the program, clicks the big open-camera button and sees
// the webcam's picture upright in the preview; a chat program that opens the
// virtual camera receives the same picture at the size it asks for.
#include "tests/journeys/support/JourneyProgram.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// The preview's place in the main screen, and the big button at its centre.
constexpr QPoint kPreview(6, 96);
constexpr QPoint kOpenCameraButton = kPreview + QPoint(229 + 91, 220 + 20);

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
