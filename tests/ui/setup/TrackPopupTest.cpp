#include "app/shell/OvelaCameraApp.h"
#include "ui/setup/CameraMusicTrack.h"
#include "ui/setup/SetupHost.h"
#include "widgets/OVComboBox.h"
#include "widgets/OVSlider.h"

#include "tests/support/TempXdgEnv.h"
#include "tests/ui/setup/SetupTestSupport.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

namespace {

// Qt keeps references to argc and argv, so they must outlive the application object.
int g_argc = 1;
char g_program[] = "track-popup-test";
char* g_argv[] = {g_program, nullptr};

// The main screen's side of the pop-up.
class TrackPopupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetupHost& host = SetupHost::instance();
        // The callbacks read the members when called, so a test can change tracks or button
        // midway.
        host.audioTracks = [this] { return tracks; };
        host.setAudioTrack = [this](int id) { chosen.push_back(id); };
        host.setAudioTone = [this](int tone) { tones.push_back(tone); };
        host.lastPopupButton = [this]() -> QWidget* { return button; };
        host.setMusicTrackCheck = [this] {
            ++closes;
            // There is no null check here, so popup must be set before anything can ask for a
            // close.
            popup->hide();
        };
        host.updateBottomBarVisibility = [] { };
        host.showBottomBar = [this](bool show, bool) { bars.push_back(show); };
    }
    // The host outlives the fixture; resetting it drops the lambdas that hold this before the
    // members are destroyed.
    void TearDown() override { SetupHost::instance() = SetupHost(); }

    TempXdgEnv env;
    // Declaration order matters: widgets need a living application, so screen comes after app and
    // is destroyed before it.
    ProgramApp app {g_argc, g_argv};
    QWidget screen;
    QPushButton* button = nullptr;
    CameraMusicTrack* popup = nullptr;
    QStringList tracks;
    std::vector<int> chosen;
    std::vector<int> tones;
    std::vector<bool> bars;
    int closes = 0;
};

} // namespace

TEST(CameraMusicTrack, TrackIdIsTheNumberAfterTheLastMark)
{
    struct Case {
        const char* text;
        int id;
    };
    // The last mark wins (3, then 7, gives 7). Without a mark the digits at the end count, but a
    // mark with no number gives 0, not the earlier 1.
    for (const Case c : {Case {"音轨1,id:1", 1}, Case {"音轨2,id:12", 12}, Case {"a id:3,id:7", 7},
             Case {"音轨1", 1}, Case {"音轨", 0}, Case {"ab42", 42}, Case {"音轨1,id:x", 0}})
        EXPECT_EQ(CameraMusicTrack::trackIdOf(QString::fromUtf8(c.text)), c.id) << c.text;
}

TEST_F(TrackPopupTest, RefreshShowsTheTracksAndChoosingOneSelectsItsId)
{
    // The screen is the parent and deletes the pop-up.
    popup = new CameraMusicTrack(&screen);
    tracks = {QStringLiteral("音轨1,id:1"), QStringLiteral("音轨2,id:3")};
    popup->refreshTracks();
    EXPECT_EQ(popup->TrackComboBox->count(), 2);
    EXPECT_EQ(popup->TrackComboBox->currentIndex(), 0);
    EXPECT_TRUE(chosen.empty()) << "refreshing changes no track";
    // Before the screen's button has opened the pop-up only the position is kept.
    popup->TrackComboBox->setCurrentIndex(1);
    EXPECT_TRUE(chosen.empty());
    button = new QPushButton(&screen);
    // Going back to 0 first makes the next line a real change, since the index is already 1.
    popup->TrackComboBox->setCurrentIndex(0);
    popup->TrackComboBox->setCurrentIndex(1);
    // Ids come from the track text, not the position: index 1 gives 3.
    EXPECT_EQ(chosen, std::vector<int>({1, 3}));

    // A new file with one track: the remembered position lies beyond it.
    tracks = {QStringLiteral("音轨1,id:5")};
    popup->refreshTracks();
    EXPECT_EQ(popup->TrackComboBox->currentIndex(), -1);
    EXPECT_EQ(chosen.size(), 2u);
}

TEST_F(TrackPopupTest, ToneRowIsHiddenYetSendsItsSteps)
{
    popup = new CameraMusicTrack(&screen);
    button = new QPushButton(&screen);
    EXPECT_TRUE(popup->ToneSlider->isHidden());
    // Both values fit the slider position minus 6.
    popup->ToneSlider->setValue(9);
    popup->ToneSlider->setValue(0);
    EXPECT_EQ(tones, std::vector<int>({3, -6}));
}

TEST_F(TrackPopupTest, FocusElsewhereWithTheMouseOutsideClosesThePopup)
{
    screen.resize(640, 480);
    button = new QPushButton(&screen);
    auto* elsewhere = new QPushButton(&screen);
    elsewhere->move(400, 400);
    popup = new CameraMusicTrack(&screen);
    popup->move(400, 100);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen, 30000));
    screen.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen, 30000));
    // The pointer must rest outside the pop-up before the focus moves.
    QCursor::setPos(screen.mapToGlobal(QPoint(5, 5)));
    tracks = {QStringLiteral("音轨1,id:1")};
    popup->refreshTracks();
    popup->show();
    saveScreenshot(&screen, "track-popup");
    // The pop-up can only lose a focus it has already received.
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->hasFocus(); }, 30000));
    button->setFocus();
    EXPECT_EQ(closes, 0) << "the music-track button keeps it open";
    elsewhere->setFocus();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(popup->cursorOutside);
    EXPECT_FALSE(popup->isVisible());
}
