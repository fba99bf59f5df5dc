/*
 * Drives the sound settings page with mouse clicks and key presses, and checks what reaches the
 * settings, the engine and the host's callback. The base fixture gives each case renewed settings
 * and its own application object; its cases plug in a RecordingEngine and read what it noted. The
 * derived fixture uses a PulseAudio server with the program's sound objects instead. A case opens
 * the page, changes its controls and waits until the page is destroyed before checking the
 * outcome. Much of the state sits in singletons, so teardown has to put it back.
 */
#include "app/settings/SettingConfig.h"
#include "app/shell/HalvaneInterface.h"
#include "app/shell/OvelaCameraApp.h"
#include "src/audio/KalaOK.h"
#include "src/media/PlayFileControl.h"
#include "ui/setup/OvelaSetup.h"
#include "ui/setup/SetupHost.h"
#include "ui/setup/SetupScreens.h"
#include "ui/setup/soundsetupwidget.h"
#include "widgets/OVButton.h"
#include "widgets/OVComboBox.h"
#include "ui/setup/LevelMeterSlider.h"
#include "widgets/TitleBar.h"

#include "tests/platform/pulse/PulseTestServer.h"
#include "tests/support/FreshSettings.h"
#include "tests/support/TempXdgEnv.h"
#include "tests/ui/setup/SetupTestSupport.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <boost/make_shared.hpp>

#include <cstdlib>

namespace {

// Qt needs argc and argv to stay valid as long as the application object, so they are globals and
// not locals.
int g_argc = 1;
char g_program[] = "sound-page-test";
char* g_argv[] = {g_program, nullptr};

// Opens the sound page from a new settings dialog, as its button does.
soundsetupwidget* openPage(OvelaSetup*& dialog)
{
    // The dialog goes back through the reference, because it stays open after the page has closed
    // and the caller may still need it.
    dialog = SetupScreens::openVoice(nullptr);
    QTest::mouseClick(dialog->soungsettbn, Qt::LeftButton);
    return dialog->soundPage;
}

class SoundPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Renewing the settings comes before loadAll(), so that the shared SettingConfig does not
        // start with an earlier case's values.
        freshSettings();
        SettingConfig::instance().loadAll();
        SetupHost::instance().applyMicVolumeSetting = [this] { ++applied; };
    }
    void TearDown() override
    {
        // A dialog a case left open goes with its application, not into the
        // next case's.
        delete SetupScreens::current();
        // A RecordingEngine is a local of the test body and has ended by now, so the pointer to it
        // must not stay.
        SetupEngine::setCurrent(nullptr);
        // Drops the callback that captured this fixture, which would otherwise outlive it.
        SetupHost::instance() = SetupHost();
        HalvaneInterface::instance().kalaOK().reset();
        HalvaneInterface::instance().playFileControl().reset();
    }

    // The page must not be used after this call. A failed wait ends only this helper, not the test
    // that called it.
    static void finish(soundsetupwidget* page, OVButton* button)
    {
        QPointer<soundsetupwidget> watched(page);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !watched; }, 30000));
    }

    // Declared before the application, so the temporary environment exists first and is removed
    // last.
    TempXdgEnv env;
    ProgramApp app {g_argc, g_argv};
    int applied = 0;
};

// The engine's own sound objects on a private PulseAudio server.
class PulseSoundPageTest : public SoundPageTest {
protected:
    void SetUp() override
    {
        // Runs before the skip, because TearDown() follows even for a skipped case.
        SoundPageTest::SetUp();
        if (!server.running())
            GTEST_SKIP() << "pulseaudio cannot start here";
        HalvaneInterface::instance().kalaOK() = boost::make_shared<KalaOK>();
        HalvaneInterface::instance().playFileControl() = boost::make_shared<PlayFileControl>();
        HalvaneInterface::instance().playFileControl()->start();
    }

    // Already built when SetUp() asks whether it runs. TearDown() lets go of the shared sound
    // objects before this member is destroyed.
    PulseTestServer server;
};

} // namespace

// With no device stored yet, merely opening the page writes the first entry of both lists. Cancel
// keeps that choice and does not call the host's callback.
TEST_F(PulseSoundPageTest, FirstOpeningStoresTheFirstDevicesAndCancelChangesNothing)
{
    OvelaSetup* dialog = nullptr;
    soundsetupwidget* page = openPage(dialog);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->isVisible());
    ASSERT_GT(page->soundset_cbx->count(), 0);
    ASSERT_GT(page->soundset_cbx_2->count(), 0);
    EXPECT_GE(page->soundset_cbx->findText(QStringLiteral("TestMic")), 0);
    const QString firstMic = page->soundset_cbx->itemData(0).toString();
    const QString firstSpeaker = page->soundset_cbx_2->itemData(0).toString();
    EXPECT_TRUE(firstMic.startsWith(QStringLiteral("@device:pulse:"))) << firstMic.toStdString();
    EXPECT_EQ(storedValue("mic_device/mic_device_value").toString(), firstMic);
    EXPECT_EQ(storedValue("loudspeaker_device/loudspeaker_device_value").toString(), firstSpeaker);
    saveScreenshot(page, "sound-page");

    // Set up before the click, since the page no longer exists once finish() returns.
    QSignalSpy gone(page, &soundsetupwidget::sglSoundWidgetDeleted);
    finish(page, page->soundcanceltbn);
    EXPECT_EQ(gone.size(), 1);
    EXPECT_FALSE(dialog->soundPage);
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(SettingConfig::instance().micDevice(), firstMic);
}

TEST_F(PulseSoundPageTest, MetersFollowTheMicrophoneLevel)
{
    SettingConfig::instance().setMicDevice(QStringLiteral("@device:pulse:test_mic"));
    // Different volumes tell the meters apart: 36 % at volume 100 stays 36, and at volume 50 it
    // becomes 18. Each may be off by one.
    SettingConfig::instance().m_micVolume = 100;
    SettingConfig::instance().m_mediaVolume = 50;
    OvelaSetup* dialog = nullptr;
    soundsetupwidget* page = openPage(dialog);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->slider_mic->markPercent(), 0);
    server.startPlaying();
    // The sine peaks at 36 % of full scale; each meter scales it by its level.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(page->slider_mic->markPercent() - 36) <= 1; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(page->slider_loudspeaker->markPercent() - 18) <= 1; }, 10000));
    EXPECT_FALSE(page->slider_mic->levelRect().isEmpty()) << "the meter is drawn";
    saveScreenshot(page, "sound-page-level");
    server.stopPlaying();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->slider_mic->markPercent() == 0; }, 10000));
    finish(page, page->soundcanceltbn);
}

TEST_F(SoundPageTest, OkStoresTheChoiceAndCancelPutsTheStoredOneBack)
{
    RecordingEngine engine;
    engine.mics = {{QStringLiteral("Mic A"), QStringLiteral("@device:a")}, {QStringLiteral("Mic B"), QStringLiteral("@device:b")}};
    engine.speakers = {{QStringLiteral("Out A"), QStringLiteral("@device:out-a")}};
    SetupEngine::setCurrent(&engine);
    SettingConfig& store = SettingConfig::instance();
    // The second microphone is stored, so a page that simply took the first entry would fail the
    // index check below.
    store.setMicDevice(QStringLiteral("@device:b"));
    store.m_micVolume = 40;
    store.m_mediaVolume = 60;
    store.m_micMuted = true;

    OvelaSetup* dialog = nullptr;
    soundsetupwidget* page = openPage(dialog);
    EXPECT_EQ(page->soundset_cbx->currentIndex(), 1);
    EXPECT_EQ(engine.captureDevices.last(), QStringLiteral("@device:b"));
    EXPECT_EQ(engine.testCaptures, 1);
    // Cancel after changes: the stored microphone and volumes come back.
    page->soundset_cbx->setCurrentIndex(0);
    page->slider_mic->setValue(80);
    finish(page, page->soundcanceltbn);
    EXPECT_EQ(engine.captureDevices.last(), QStringLiteral("@device:b"));
    EXPECT_EQ(store.micDevice(), QStringLiteral("@device:b"));
    EXPECT_EQ(store.m_micVolume, 40);
    EXPECT_EQ(engine.micLevel, 40);
    EXPECT_EQ(engine.stops, 1);
    EXPECT_EQ(applied, 0);

    // Esc is Cancel.
    page = openPage(dialog);
    page->soundset_cbx->setCurrentIndex(0);
    page->slider_mic->setValue(80);
    // The key goes to the native window and not to the widget, so the window has to be on screen
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page, 30000));
    QPointer<soundsetupwidget> escaped(page);
    QTest::keyClick(page->windowHandle(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !escaped; }, 30000));
    EXPECT_EQ(store.micDevice(), QStringLiteral("@device:b"));
    EXPECT_EQ(store.m_micVolume, 40);
    EXPECT_EQ(engine.micLevel, 40);
    EXPECT_EQ(applied, 0);

    // OK without a change touches nothing.
    page = openPage(dialog);
    // The cancelled rounds left 40 here. Back at -1, the value shows whether OK sends a level at
    // all.
    engine.micLevel = -1;
    finish(page, page->soundsetoktbn);
    EXPECT_EQ(engine.micLevel, -1);
    EXPECT_EQ(applied, 0);

    // A real change must arrive everywhere: 70 and 20 in the settings object, the engine and the
    // file. The microphone, muted at the start, is no longer muted, and the callback has run once
    // over all four rounds.
    page = openPage(dialog);
    page->soundset_cbx->setCurrentIndex(0);
    page->slider_mic->setValue(70);
    page->slider_loudspeaker->setValue(20);
    finish(page, page->soundsetoktbn);
    EXPECT_EQ(store.micDevice(), QStringLiteral("@device:a"));
    EXPECT_EQ(storedValue("mic_device/mic_device_value").toString(), QStringLiteral("@device:a"));
    EXPECT_EQ(store.m_micVolume, 70);
    EXPECT_EQ(engine.micLevel, 70);
    EXPECT_EQ(store.m_mediaVolume, 20);
    EXPECT_EQ(engine.playerLevel, 20);
    EXPECT_EQ(storedValue("KalaOkVolume/KalaOkVolumeValue").toInt(), 70);
    EXPECT_EQ(storedValue("VideoVolume/VideoVolumeValue").toInt(), 20);
    EXPECT_FALSE(store.m_micMuted);
    EXPECT_EQ(applied, 1);
}

// The list shows only what is plugged in now, so the stored device can be absent from it. Only a
// pick by the user may replace it.
TEST_F(SoundPageTest, AMissingMicrophoneNeverReplacesTheStoredOne)
{
    RecordingEngine engine;
    SetupEngine::setCurrent(&engine);
    SettingConfig& store = SettingConfig::instance();
    store.setMicDevice(QStringLiteral("@device:usb-headset"));
    store.setLoudspeakerDevice(QStringLiteral("@device:out-usb"));

    struct Case {
        std::vector<SetupEngine::Device> mics;
        bool userPicks;
        QString storedAfterOk;
    };
    // The order matters: the rows share one store and each expects the headset in it on opening.
    // The row that replaces it has to be last.
    const Case cases[] = {
        {{}, false, QStringLiteral("@device:usb-headset")}, // no microphone at all
        {{{QStringLiteral("Built-in"), QStringLiteral("@device:builtin")}}, false,
            QStringLiteral("@device:usb-headset")}, // the stored one unplugged
        {{{QStringLiteral("Built-in"), QStringLiteral("@device:builtin")},
             {QStringLiteral("Other"), QStringLiteral("@device:other")}},
            true, QStringLiteral("@device:other")}, // the user chose another
    };
    for (const Case& c : cases) {
        engine.mics = c.mics;
        OvelaSetup* dialog = nullptr;
        soundsetupwidget* page = openPage(dialog);
        EXPECT_EQ(store.micDevice(), QStringLiteral("@device:usb-headset")) << "loading keeps the stored choice";
        if (c.userPicks)
            page->soundset_cbx->setCurrentIndex(1);
        // Moving the volume by one makes OK store something. Without a change it would touch
        // nothing, and the kept microphone would prove little.
        page->slider_mic->setValue(store.m_micVolume + 1);
        finish(page, page->soundsetoktbn);
        EXPECT_EQ(store.micDevice(), c.storedAfterOk);
        // The engine lists no loudspeakers in any round, so the stored one has to survive an empty
        // list too.
        EXPECT_EQ(store.loudspeakerDevice(), QStringLiteral("@device:out-usb"));
        // The dialog is closed as well, so that the next round opens a new one with its own device
        // list.
        QPointer<OvelaSetup> watched(dialog);
        QTest::mouseClick(dialog->titleBar->closeButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !watched; }, 30000));
    }
}
