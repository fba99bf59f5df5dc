// A user types a caption on the Text tab, and just after it the program
// is killed (a crash, kill -9): no quit runs. Started again, the Text tab
// shows the caption. The quit after that, on a profile whose effect folders
// were never made, writes every file it keeps without a failure in the log.
#include "tests/journeys/PanelPlaces.h"
#include "tests/journeys/support/JourneyProgram.h"

#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using panels::kCaptionText;
using panels::openTextTab;

// Pixels of the text box's dark ink (its text is dark grey on the light
// page): a caption's letters, or the text cursor's thin line.
int inkIn(const QImage& box)
{
    int ink = 0;
    for (int y = 0; y < box.height(); ++y)
        for (int x = 0; x < box.width(); ++x)
            ink += qGray(box.pixel(x, y)) < 160;
    return ink;
}

// What the program logged, every day's file.
std::string logged(const JourneyProgram& program)
{
    std::string all;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(program.profile().stateHome() + "/vantiro/log", error))
        all += readWholeFile(entry.path().string());
    return all;
}

} // namespace

TEST(KeepTheCaption, ACaptionTypedBeforeAKillIsThereAfterARestart)
{
    // Letters and the cursor of a typed caption, well above the cursor alone.
    constexpr int kCaptionInk = 150;
    JourneyProgram program;
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    const JourneyDisplay& display = program.display();
    ASSERT_TRUE(openTextTab(program)) << program.output();
    // The tab's page may still be painting its box when the on/off box shows.
    int freshInk = 0;
    ASSERT_TRUE(JourneyDisplay::waitUntil(
        [&] {
            freshInk = inkIn(panels::grabScreen(program, kCaptionText));
            return freshInk < 20;
        },
        30s))
        << "a new profile has no caption: " << freshInk << " pixels of ink";

    program.clickScreen(kCaptionText.center());
    const JourneyDisplay::Window screen = program.waitForScreen();
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return display.hasKeyboardFocus(screen.id); }, 30s));
    ASSERT_TRUE(panels::waitForBlinkingCursor(program, kCaptionText));
    const std::string caption = "KEPT THROUGH A CRASH";
    display.type(caption);
    // The keys reach the box one by one: the box shows the whole caption
    // once the program has taken its last letter, which it keeps as it comes.
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return panels::storedCaption(program) == caption; }, 30s))
        << "stored: \"" << panels::storedCaption(program) << '"';
    // The box is painted after its text is taken, together with whatever
    // else changed by then: once the pointer's mark on the bottom row's
    // first button is on the screen, so is the whole caption.
    const QImage unmarked = panels::grabScreen(program, panels::kCaptureButton);
    display.move(program.onScreen(panels::kCaptureButton.center()));
    ASSERT_TRUE(JourneyDisplay::waitUntil(
        [&] { return panels::grabScreen(program, panels::kCaptureButton) != unmarked; }, 30s));
    const int typedInk = inkIn(panels::grabScreen(program, kCaptionText));
    ASSERT_GT(typedInk, kCaptionInk);
    program.keepScreenshot("caption-before-the-kill");

    // The crash comes right after the typing: nothing the quit would write
    // gets written.
    program.signal(SIGKILL);
    program.waitForExit();
    ASSERT_EQ(program.termSignal(), SIGKILL);

    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    ASSERT_TRUE(openTextTab(program)) << program.output();
    // The same letters, without the cursor of the box the user typed in.
    int shownInk = 0;
    EXPECT_TRUE(JourneyDisplay::waitUntil(
        [&] {
            shownInk = inkIn(panels::grabScreen(program, kCaptionText));
            return shownInk > kCaptionInk;
        },
        30s))
        << shownInk << " pixels of ink; " << typedInk << " before the kill";
    EXPECT_NEAR(shownInk, typedInk, typedInk / 10);
    program.keepScreenshot("caption-after-the-restart");

    panels::exitFromTray(program);
    EXPECT_EQ(program.waitForExit(60s), 0) << program.output();
    EXPECT_TRUE(fs::exists(program.configDir() + "/VideoEffect/EffectLocal/localEffect.xml"));
    const std::string log = logged(program);
    EXPECT_EQ(log.find("cannot write"), std::string::npos) << log;
}
