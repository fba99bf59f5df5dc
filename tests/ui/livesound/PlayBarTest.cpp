/*
 * Drives single sound tiles and the whole live sound window, with a fake engine that records the
 * sounds played, the stops and the volume levels it is given. The tile tests feed play ticks by
 * hand, while the window tests write a small library to disk first, then build the window on it
 * and act through its widgets. What the engine recorded is then compared with what the window
 * shows, since the play bar and the engine run independently of each other.
 */
#include "app/settings/SettingConfig.h"
#include "platform/netpull/HttpTools.h"
#include "tests/platform/netpull/LoopbackHttpServer.h"
#include "tests/support/FreshSettings.h"
#include "tests/support/TempXdgEnv.h"
#include "tests/ui/livesound/LiveSoundSupport.h"
#include "ui/livesound/OvSpecialTablewidget.h"
#include "ui/livesound/core/LiveLibrary.h"
#include "ui/livesound/generalSound.h"
#include "ui/livesound/generalanimation.h"
#include "ui/livesound/specialeffects.h"
#include "widgets/MenuButton.h"
#include "widgets/OVButton.h"
#include "widgets/OVSlider.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMovie>
#include <QSettings>
#include <QSignalSpy>

#include <filesystem>

namespace {

// The window is a raw pointer that the fixture owns. TearDown runs before the members are
// destroyed, so the window goes while the engine and the temporary environment still exist.
class PlayBarTest : public testing::Test {
protected:
    void SetUp() override
    {
        ensureLiveSoundApp();
        freshSettings();
        engine = std::make_shared<FakeLiveSoundEngine>();
    }
    // Deleting null does nothing, so a test that deletes the window itself must reset the pointer
    // to null.
    void TearDown() override { delete window; }

    // Call this before making the window, as the tests that expect sounds do. It lists two sounds,
    // c0 and c1, and one animation, a0; only the sounds get a file.
    void writeLibrary()
    {
        const std::string lib = LiveLibrary::libraryFolder().toStdString();
        std::filesystem::create_directories(lib + "/common");
        writeWholeFile(lib + "/liveSystem.xml", liveListXml({{"common", {{"c0"}, {"c1"}}}, {"animate", {{"a0"}}}}));
        writeWholeFile(lib + "/common/c0.mp3", "ID3");
        writeWholeFile(lib + "/common/c1.mp3", "ID3");
    }

    TempXdgEnv env;
    std::shared_ptr<FakeLiveSoundEngine> engine;
    specialeffects* window = nullptr;
};

} // namespace

TEST(GeneralSound, PlaybackEndsOnTheTickAfterItsLength)
{
    ensureLiveSoundApp();
    struct Case {
        int seconds;
        int maxTicks;
        int endingCall; // the advancePlayTick call that ends playback
    };
    // There are 50 ticks to a second, and the end comes two calls after the maximum: 3 seconds
    // give 150 ticks and end on call 152. A length of 0 still takes two calls.
    const Case cases[] = {{0, 0, 2}, {3, 150, 152}, {1, 50, 52}};
    for (const Case& c : cases) {
        generalSound sound(nullptr, true, -1);
        sound.setSoundInfo(-1, QStringLiteral("s"), c.seconds, QStringLiteral("/x/s.mp3"), 0);
        EXPECT_EQ(sound.maxTicks(), c.maxTicks);
        QSignalSpy ended(&sound, &generalSound::playVoiceEnd);
        sound.setPlaying(true, 0);
        int call = 0;
        // The cap ends the loop if the signal does not come; the longest case needs 152 calls.
        while (ended.isEmpty() && call < 1000) {
            ++call;
            sound.advancePlayTick();
        }
        EXPECT_EQ(call, c.endingCall) << c.seconds;
        EXPECT_EQ(ended.size(), 1);
        EXPECT_FALSE(ended.first().at(0).toBool());
        EXPECT_FALSE(sound.isPlaying());
        EXPECT_EQ(sound.tick(), 0);
    }
}

TEST(GeneralSound, TheBadgeShowsOnlyForAKeyWithKeysOn)
{
    ensureLiveSoundApp();
    struct Case {
        int key;
        bool keysOn;
        bool shown;
    };
    // Key 0 is a real key and shows its badge; -1 stands for no key. Key 7 stays hidden because
    // keys are switched off.
    const Case cases[] = {{-1, true, false}, {0, true, true}, {7, false, false}, {3, true, true}};
    for (const Case& c : cases) {
        generalSound sound(nullptr, false, c.key);
        sound.setKeyEnabled(c.keysOn);
        EXPECT_EQ(sound.keyBadgeShown(), c.shown) << c.key << " " << c.keysOn;
    }
}

TEST_F(PlayBarTest, APlayedSoundRunsThePlayBarToItsEnd)
{
    writeLibrary();
    window = new specialeffects(nullptr, nullptr, engine);
    OvSpecialTablewidget* common = window->musicTable(MusicTypeCommon);
    // Row 0, column 1 holds the second sound of the group, c1.
    window->playSoundAt(common, 0, 1);
    ASSERT_EQ(engine->played.size(), 1u);
    EXPECT_EQ(window->form().lbMusicName->text(), QStringLiteral("c1"));
    EXPECT_TRUE(common->soundAt(0, 1)->isPlaying());
    // Two seconds later the count ends the bar; the engine plays on by itself.
    ASSERT_TRUE(waitFor([&] { return !common->soundAt(0, 1)->isPlaying(); }, 10000));
    EXPECT_TRUE(window->form().lbMusicName->text().isEmpty());
    EXPECT_TRUE(window->form().lbMusicTime->isHidden());
    EXPECT_EQ(engine->stops, 0);

    // On the Animation page a sound does not play.
    window->pageButton(1)->click();
    window->playSoundAt(common, 0, 0);
    EXPECT_EQ(engine->played.size(), 1u);
    // Stopping goes by the page in front: here it reaches the engine as an animation stop, and the
    // count of sound stops stays at 0.
    window->stopCurrentPage();
    EXPECT_EQ(engine->flashStops, 1);
    EXPECT_EQ(engine->stops, 0);
}

TEST_F(PlayBarTest, MutingKeepsTheLevelAtZero)
{
    writeLibrary();
    window = new specialeffects(nullptr, nullptr, engine);
    Ui_specialeffects& ui = window->form();
    EXPECT_EQ(ui.hSliderVoice->value(), 100);
    struct Step {
        const char* what;
        std::function<void()> act;
        int level;
        bool sliderEnabled;
    };
    // The steps run in order on one window, so each starts from the state the last one left.
    // Moving the slider to 70 while muted still sends 0, but the position is kept and is the level
    // sent on unmuting.
    const Step steps[] = {
        {"slider to 50", [&] { ui.hSliderVoice->setValue(50); }, 50, true},
        {"mute", [&] { ui.btnVoice->setChecked(true); }, 0, false},
        {"slider moved while muted", [&] { ui.hSliderVoice->setValue(70); }, 0, false},
        {"unmute", [&] { ui.btnVoice->setChecked(false); }, 70, true},
        {"sound settings changed", [&] { window->resetSceneSound(); }, 100, true},
    };
    for (const Step& s : steps) {
        s.act();
        // Calling back() on an empty vector is undefined, so the test must stop here if no level
        // was sent.
        ASSERT_FALSE(engine->levels.empty());
        EXPECT_EQ(engine->levels.back(), s.level) << s.what;
        EXPECT_EQ(ui.hSliderVoice->isEnabled(), s.sliderEnabled) << s.what;
    }
}

TEST_F(PlayBarTest, EnglishShowsTheEnglishNames)
{
    writeLibrary();
    // The language is set before the window is built, because the names are checked without any
    // later refresh.
    SettingConfig::instance().setLanguage(1);
    window = new specialeffects(nullptr, nullptr, engine);
    EXPECT_EQ(window->musicTable(MusicTypeCommon)->soundAt(0, 0)->soundName(), QStringLiteral("en-c0"));
    // The cast gives null when the cell is empty or holds another kind of widget, which the next
    // check catches.
    auto* animation = qobject_cast<generalanimation*>(window->form().anitableWidget->cellWidget(0, 0));
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->animationName(), QStringLiteral("a0"));
    // The settings object is shared by the whole process, so the language is put back for later
    // tests.
    SettingConfig::instance().setLanguage(0);
}

TEST_F(PlayBarTest, TheLoadingAnimationShowsOnlyWhileLoading)
{
    ov::http::tools::start();
    ov::http::client::start();
    {
        // The package never finishes arriving: the window keeps loading.
        LoopbackHttpServer server;
        server.route("/static/config/LiveEffect.zip", {200, "PK", {}, true});
        // The temporary QSettings writes its file when it is destroyed at the end of this
        // statement, so the address is on disk before the window is made.
        QSettings(SettingConfig::settingFilePath(), QSettings::IniFormat)
            .setValue(QStringLiteral("service_address/effect_server"), QString::fromStdString(server.url("")));
        window = new specialeffects(nullptr, nullptr, engine);
        window->showLoading();
        QMovie* movie = window->loadingMovie();
        ASSERT_NE(movie, nullptr);
        // A second call while loading must keep the running movie instead of making another.
        window->showLoading();
        EXPECT_EQ(window->loadingMovie(), movie);
        EXPECT_FALSE(window->form().lbDownloadImg->isHidden());
        // The window goes first, then the client stops, and the server is destroyed last at the
        // end of the block. The pointer is cleared so that TearDown does not delete the window
        // twice.
        delete window;
        window = nullptr;
        ov::http::client::stop();
    }
    // With a library on disk there is nothing to wait for, so showLoading makes no movie and
    // leaves the picture hidden.
    writeLibrary();
    window = new specialeffects(nullptr, nullptr, engine);
    window->showLoading();
    EXPECT_EQ(window->loadingMovie(), nullptr);
    EXPECT_TRUE(window->form().lbDownloadImg->isHidden());
}
