// A user starts the push before turning the camera on: viewers see the
// standby picture from the stream's first second, as camera programs do,
// then the camera's picture once it is on.
#include "tests/journeys/ClientPicture.h"
#include "tests/journeys/PanelPlaces.h"
#include "tests/journeys/support/JourneyProgram.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/NumberedMedia.h"
#include "tests/support/RtmpTestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Polls the clock through waitUntil until the given time has passed. The limit lies 10 s beyond
// it, so the clock check ends the wait and not the timeout; the result is therefore dropped.
void letRun(std::chrono::milliseconds time)
{
    const auto until = std::chrono::steady_clock::now() + time;
    JourneyDisplay::waitUntil([&] { return std::chrono::steady_clock::now() >= until; }, time + 10s);
}

} // namespace

TEST(PushBeforeTheCamera, ViewersSeeTheStandbyPictureFromTheFirstSecondThenTheCamera)
{
    JourneyProgram program;
    RtmpTestServer server(program.profile().root() + "/rtmp");
    ASSERT_TRUE(server.ready());
    // Appended, so settings already in the file stay, and written before the program starts. The
    // address comes from the server, which has to be ready by then.
    std::ofstream(program.configDir() + "/settingConfig.ini", std::ios::app)
        << "[PushStream]\ncodeRate=800\nresolution=12\nstreamUrl=" << server.url("early") << "\n";
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();

    // Live › Start push, with nothing in the preview yet.
    ASSERT_TRUE(panels::showLivePage(program));
    program.clickScreen(panels::kStartPushButton);
    const std::string copy = server.recording("early");
    ASSERT_TRUE(panels::serverCopyGrows(copy)) << program.output();
    letRun(3s);
    // The camera goes on while the push runs.
    program.clickScreen(panels::kOpenCamera);
    ASSERT_TRUE(JourneyDisplay::waitUntil(
        [&] { return nearColour(program.display().pixel(program.onScreen(panels::kPreviewUpper)), 220, 40, 40); }, 60s))
        << program.output();
    letRun(3s);
    program.clickScreen(panels::kLiveTab);
    program.clickScreen(panels::kStartPushButton);
    // The copy is probed and decoded only once the server has stopped writing it, so the counts
    // below cover the whole push.
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return !server.writing("early"); }, 60s)) << "the server ends its copy";

    const MediaProbe probe = probeMedia(copy, "v:0");
    ASSERT_GT(probe.width, 0) << "the copy has pictures";
    // The expected brightness depends on the picture size, so it is worked out for the size the
    // copy really has.
    const double standby = client_picture::standbyLuma(probe.width, probe.height);
    const DecodedMedia media = decodeMedia(copy);
    ASSERT_FALSE(media.pictures.empty());
    int standbyPictures = 0, cameraPictures = 0, standbyAfterCamera = 0;
    double cameraFrom = -1;
    // Sorts pictures by brightness alone: within 4 of the standby picture's is standby, anything
    // else counts as the camera's. Two standby pictures, one other at 3.2 s and one more standby
    // give 3, 1, cameraFrom 3.2 and standbyAfterCamera 1, which fails the check for 0 below.
    for (const auto& p : media.pictures) {
        if (std::abs(p.luma - standby) <= 4) {
            ++standbyPictures;
            standbyAfterCamera += cameraFrom >= 0;
        } else if (++cameraPictures == 1) {
            cameraFrom = p.time;
        }
    }
    std::cout << media.pictures.size() << " pictures from " << media.pictures.front().time << " s: " << standbyPictures
              << " standby, then the camera's from " << cameraFrom << " s\n";
    EXPECT_LE(media.pictures.front().time, 1.0) << "a picture in the stream's first second";
    // The push ran at least 3 s before the camera was clicked, so 20 pictures ask for fewer than 7
    // a second.
    EXPECT_GE(standbyPictures, 20) << "the standby picture while no source showed";
#ifdef VANTIRO_ADDRESS_SANITIZER
    constexpr int kCameraPictures = 8; // an instrumented encoder keeps a third of the pace
#else
    // Over the 3 s the camera is left on, this is 10 pictures a second.
    constexpr int kCameraPictures = 30;
#endif
    EXPECT_GE(cameraPictures, kCameraPictures) << "the camera's picture once it is on";
    EXPECT_EQ(standbyAfterCamera, 0);
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(60s), 0) << program.output();
}
