#pragma once

// A clip of the user's own played from the Media tab, and the recording
// made of it: helpers the recording journeys share.
#include "tests/journeys/PanelPlaces.h"
#include "tests/journeys/support/JourneyProgram.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace played_clip {

using namespace std::chrono_literals;

// The play button on the thumbnail of the first row of the Media tab's
// video list (below the tab's own menu and the page's buttons), and a point
// of the row beside the thumbnail.
constexpr QPoint kFirstVideo = panels::kPage + QPoint(5 + 100, 46 + 56 + 40);
constexpr QPoint kBesideIt = kFirstVideo + QPoint(150, 0);
// The Media tab's own "Video list" tab (a recording under way shows its
// "Record" tab instead).
constexpr QPoint kVideoListTab = panels::kPage + QPoint(54, 21);
// The record button below the preview.
constexpr QPoint kRecordButton = panels::kPreview + QPoint(335 + 35, 495 + 35);

// The video list a returning user has: the one clip.
inline void storeVideoList(const JourneyProgram& program, const std::string& clip)
{
    const std::string folder = program.profile().dataHome() + "/vantiro/config/LocalData/VideoList";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/videoList.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<videos is_full=\"0\" play_type=\"0\"><video><name>clip</name>"
        << "<path>" << clip << "</path><in_play>1</in_play><from_record_photo>0</from_record_photo></video></videos>\n";
}

inline std::filesystem::path onlyFileIn(const std::string& folder)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file())
            return entry.path();
    return {};
}

// Plays the Media tab's first clip, as a user does: the pointer over its
// row shows the play button, a click plays it; its dark picture then shows
// in the preview. `mediaTab`: where the Media tab is in the user's language.
inline void playTheClip(JourneyProgram& program, QPoint mediaTab = panels::tab(panels::MediaTab))
{
    // A tab of the Media page is shown by the blue line below its name. A
    // click made before the page is there would be lost on a busy program,
    // so each click waits for what the one before showed.
    const auto underlined = [&](QPoint tab) {
        for (int below = 20; below <= 24; ++below)
            if (nearColour(program.display().pixel(program.onScreen(tab + QPoint(0, below))), 14, 128, 222, 40))
                return true;
        return false;
    };
    const auto mediaPageShown = [&] {
        for (int across = 0; across <= 240; across += 8)
            if (underlined(kVideoListTab + QPoint(across, 0)))
                return true;
        return false;
    };
    program.clickScreen(mediaTab);
    ASSERT_TRUE(JourneyDisplay::waitUntil(mediaPageShown, 60s)) << program.output();
    program.clickScreen(kVideoListTab);
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return underlined(kVideoListTab); }, 60s)) << program.output();
    const QPoint row = program.onScreen(kFirstVideo);
    // The row is there once its picture stands out from the page.
    const bool listed = JourneyDisplay::waitUntil(
        [&] { return program.display().pixel(row) != program.display().pixel(program.onScreen(kBesideIt)); }, 60s);
    program.keepScreenshot("media-tab");
    ASSERT_TRUE(listed) << program.output();
    // The play button shows while the pointer is over the row.
    program.display().move(row);
    program.display().click(row);
    // The clip shows in the preview: its dark picture, and once a second a
    // white one.
    const QPoint preview = program.onScreen(panels::kPreviewUpper);
    const bool shown
        = JourneyDisplay::waitUntil([&] { return nearColour(program.display().pixel(preview), 30, 30, 30, 20); }, 60s);
    program.keepScreenshot("playing");
    ASSERT_TRUE(shown) << program.output();
}

} // namespace played_clip
