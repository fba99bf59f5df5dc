// Recording, snapshots, the pop-out and the full-screen view from the main
// camera screen, on the engine with the fake V4L2 camera.
#include "app/settings/SettingConfig.h"
#include "app/shell/HalvaneInterface.h"
#include "src/capture/RealCamera.h"
#include "src/media/PlayFileControl.h"
#include "src/pipeline/VideoDataProcess.h"
#include "src/recorder/Record.h"
#include "src/screencap/ScreenCapture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/RtmpTestServer.h"
#include "tests/support/ScreenTexts.h"
#include "tests/support/WidgetTestApp.h"
#include "tests/ui/mainscreen/EngineScreenTest.h"
#include "ui/mainscreen/CameraMainUI.h"
#include "ui/mainscreen/CameraPopupWidget.h"
#include "ui/mainscreen/MessageTipWidget.h"
#include "ui/mainscreen/PlayCameraFullSreen.h"
#include "ui/mainscreen/WidgetVideo.h"
#include "ui/mainscreen/core/MediaFileNames.h"
#include "ui/panels/HalvaneMediaPanelEngine.h"
#include "ui/panels/MediaScreenBinding.h"
#include "widgets/OVButton.h"
#include "widgets/OVSlider.h"
#include "widgets/OvTimerLabel.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The fake camera's picture: red above, blue below.
void expectCameraPicture(const QImage& upright)
{
    // A null image has no pixels to sample. The assertion leaves only this helper, so a test that
    // calls it goes on after the failure.
    ASSERT_FALSE(upright.isNull());
    const int x = upright.width() / 2;
    // Rows at a quarter and three quarters of the height lie well inside the two colour halves:
    // for a height of 720 they are 180 and 540, each 180 rows from the seam at 360. An upside-down
    // picture has the colours swapped and fails both checks.
    EXPECT_TRUE(near(upright.pixel(x, upright.height() / 4), 220, 40, 40)) << std::hex << upright.pixel(x, 0);
    EXPECT_TRUE(near(upright.pixel(x, upright.height() * 3 / 4), 40, 40, 220))
        << std::hex << upright.pixel(x, upright.height() - 1);
}

// Adds recording helpers to the engine screen. A test calls start() first, since recorder() and
// recordButton() reach through the screen and the engine that it brings up. recordings() reads the
// save folder from the settings at the time of the call, so it sees what is on the disk at that
// moment.
class ScreenRecordingTest : public EngineScreenTest {
protected:
    // By default it goes on until the camera's picture is in the preview; with false it leaves the
    // screen up with no source running. A fatal failure in here ends only start(), so a caller
    // that must not go on without a screen wraps the call in ASSERT_NO_FATAL_FAILURE, as
    // toldInLanguage() does.
    void start(bool openCamera = true)
    {
        ASSERT_NO_FATAL_FAILURE(startEngineScreen("Desk Cam=YUYV 1280x720@30"));
        if (openCamera) {
            QTest::mouseClick(screen->button("btnOpenCamera"), Qt::LeftButton);
            // The wait runs the event loop, through which the frames reach the preview. Returning
            // sooner would let a test record or take a snapshot before there is a picture.
            ASSERT_TRUE(QTest::qWaitFor([this] { return screen->preview()->hasFrame(); }, kWaitMs));
        }
    }

    Record& recorder() { return *holder().record(); }
    OVButton* recordButton() { return screen->button("btnScreenRecord"); }

    // Sorted by name, which for these time-stamped names is also the order of making: the stamp
    // leads, and within one second "20260101000000.flv" comes before "20260101000000_1.flv"
    // because a dot sorts before an underscore. A folder that does not exist yet gives an empty
    // list.
    QStringList recordings() const
    {
        return QDir(SettingConfig::instance().videoSavePath()).entryList(QDir::Files, QDir::Name);
    }
};

} // namespace

TEST_F(ScreenRecordingTest, TheRecordButtonMakesAFileOfH264AndAacWithAPaddedName)
{
    // The sound is the engine's own: the screen captures it from its start
    // (silence here, without a sound server).
    start();
    // Connected before the click, so the count takes in the recording's first tick.
    QSignalSpy ticks(screen->recordTimer(), &QTimer::timeout);
    recordButton()->click();
    ASSERT_TRUE(recordButton()->isChecked());
    EXPECT_TRUE(recorder().is_recording());
    EXPECT_TRUE(screen->recordTimeLabel()->isVisible());
    // Five ticks of the recording timer set the length of this file. The bounds of 4 and 7 seconds
    // at the end of the test rest on this count, so changing one means changing the other.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.size() >= 5; }, kWaitMs));
    recordButton()->click();
    EXPECT_FALSE(recordButton()->isChecked());
    EXPECT_FALSE(recorder().is_recording());
    EXPECT_FALSE(screen->recordTimeLabel()->isVisible());
    // An empty path is how the screen says that no recording is under way.
    EXPECT_TRUE(screen->recordFilePath().isEmpty());

    // Two more at once, short ones, often within one second: each gets a file
    // of its own and none replaces another.
    for (int i = 0; i < 2; ++i) {
        recordButton()->click();
        // A file that never got a picture is dropped by the recorder.
        ASSERT_TRUE(QTest::qWaitFor([&] { return recorder().getFileTime() > 0; }, kWaitMs));
        recordButton()->click();
    }

    // One long recording and two short ones make three. A name used twice would leave fewer files
    // behind.
    const QStringList files = recordings();
    ASSERT_EQ(files.size(), 3) << files.join(' ').toStdString();
    // Fourteen digits, then an optional counter for a name already taken: "20260101000000.flv" and
    // "20260101000000_1.flv" both match. A stamp with an unpadded month, such as "2026101000000",
    // has thirteen digits and fails.
    const QRegularExpression padded(QStringLiteral("^\\d{14}(_\\d+)?\\.flv$"));
    for (const QString& f : files)
        EXPECT_TRUE(padded.match(f).hasMatch()) << f.toStdString();
    // The first name in the sorted list is the earliest recording, the one that ran for five
    // ticks. The two short files would fall under the lower bound of the length.
    const MediaProbe facts
        = probeMedia(QDir(SettingConfig::instance().videoSavePath()).filePath(files.first()).toStdString());
    // The codecs are looked up in the whole list, so the order of the picture and sound streams in
    // the file does not matter.
    EXPECT_NE(std::find(facts.codecs.begin(), facts.codecs.end(), "h264"), facts.codecs.end());
    EXPECT_NE(std::find(facts.codecs.begin(), facts.codecs.end(), "aac"), facts.codecs.end());
    // The margins leave room for the first picture coming late and for the time between the last
    // tick and the stop, while a file without running time stamps or with doubled ones still falls
    // outside.
    EXPECT_GT(facts.seconds, 4.0);
    EXPECT_LT(facts.seconds, 7.0);
}

TEST_F(ScreenRecordingTest, WithoutASourceTheButtonGivesTheTipAndStartsNothing)
{
    start(false);
    recordButton()->click();
    // A click toggles a checkable button before its handler runs, so an unchecked button here
    // means that the screen took the press back.
    EXPECT_FALSE(recordButton()->isChecked());
    EXPECT_FALSE(recorder().is_recording());
    ASSERT_NE(screen->messageTip(), nullptr);
    EXPECT_TRUE(screen->messageTip()->isVisible());
    EXPECT_EQ(screen->messageTip()->text(1), "There is no content");
    EXPECT_EQ(screen->messageTip()->text(2), "turn on the camera or play video");
    // The refusal has to come before a file is made; an empty file left in the folder would fail
    // here.
    EXPECT_TRUE(recordings().isEmpty());
}

TEST_F(ScreenRecordingTest, ARecordingOutlivesAPushStartingAndStopping)
{
    // Made before the screen starts, with its files under the test's own root, so the address
    // asked for below belongs to a server that is already up.
    RtmpTestServer server(env.root() + "/nginx");
    ASSERT_TRUE(server.ready());
    start();
    recordButton()->click();
    ASSERT_TRUE(recorder().is_recording());
    // The file holds pictures before the push starts (one without any is
    // not kept).
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder().getFileTime() > 0; }, kWaitMs));

    // What the live page does, and the screen's answer to its state.
    screen->onPushStreamState(true);
    // The layout cannot be exchanged during a push, so the screen locks the button for as long as
    // the push state is on.
    EXPECT_FALSE(screen->button("btnChangeMode")->isEnabled());
    recorder().setRtmpUrl(server.url("during-recording"));
    QSize size(1280, 720);
    recorder().start_rtmp_push(size, 500);
    // Connecting takes time after start_rtmp_push() has returned, so the state is polled while the
    // event loop runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder().is_rtmp_pusing(); }, kWaitMs));
    // The push and the recording share one recorder. This shows that starting the one did not make
    // the screen drop the other.
    EXPECT_TRUE(recordButton()->isChecked());
    recorder().stop_rtmp_push();
    screen->onPushStreamState(false);
    // The end of the push is polled like its start, as the state need not have changed by the time
    // the stop call returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder().is_rtmp_pusing(); }, kWaitMs));
    EXPECT_TRUE(screen->button("btnChangeMode")->isEnabled());
    EXPECT_TRUE(recordButton()->isChecked());
    EXPECT_TRUE(recorder().is_recording());
    // The file's time is read once the push is over and then has to grow: if it stands at 7, a
    // later read must give 8 or more. The is_recording() flag alone would stay true for a file
    // that gets no more pictures.
    const unsigned pushStopped = recorder().getFileTime();
    EXPECT_TRUE(QTest::qWaitFor([&] { return recorder().getFileTime() > pushStopped; }, kWaitMs))
        << "pictures still reach the file after the push";

    // Stopping closes the file before it is listed and probed. A single file shows that the push
    // did not split the recording in two.
    recordButton()->click();
    const QStringList files = recordings();
    ASSERT_EQ(files.size(), 1);
    const MediaProbe facts
        = probeMedia(QDir(SettingConfig::instance().videoSavePath()).filePath(files.first()).toStdString());
    EXPECT_NE(std::find(facts.codecs.begin(), facts.codecs.end(), "h264"), facts.codecs.end());
}

// The recorder passes on its file writer's failure: the recording stops (or
// does not start), and the tip says why in the user's language, whole.
TEST_F(ScreenRecordingTest, AFailingRecordingFileStopsTheRecordingAndSaysWhy)
{
    start();
    // One row for each failure. The event number and the path make up what the recorder would
    // report; title, cause and hint are the tip's texts 0, 1 and 2. An empty cause or a null hint
    // marks the line where the tip names the folder instead of a fixed sentence, so a row has at
    // most one of the two.
    struct Case {
        const char* name;
        int event;
        // Chooses the path handed over with the event: a file in a folder that was not made, or
        // the file of the recording now running. When deep is set too, the deep path wins.
        bool folderGone;
        const char* cause; // "": the folder's path
        const char* hint;
        const char* title = "";
        bool deep = false; // the folder deep in the user's home, with long names
    } cases[] = {
        {"write-failed", 103, false, "The recording could not be written", "What was recorded until then is kept"},
        {"open-failed", 102, true, "The recording file could not be made", nullptr},
        {"disk-full", 104, false, "The disk is full", "The recording stopped"},
        {"file-deleted", 105, false, "The recording file was deleted", "The recording stopped"},
        {"folder-removed", 105, true, "The recording folder was removed", "The recording stopped"},
        // The file the recording made is there: the folder turned read-only
        // while it ran.
        {"folder-read-only", 106, false, "", "The recording stopped", "The recording folder cannot be written"},
        {"folder-read-only-at-start", 106, true, "", "The recording did not start",
            "The recording folder cannot be written"},
        {"folder-read-only-deep", 106, true, "", "The recording did not start", "The recording folder cannot be written",
            true},
    };
    // Each row runs in English and then in Chinese on the same screen, so a pass has to leave the
    // recorder stopped and the tip hidden for the next one.
    for (const Case& c : cases) {
        for (const int language : {1, 0}) {
            SCOPED_TRACE(std::string(c.name) + (language ? " in English" : " in Chinese"));
            // Set up before the event arrives, so that the tip is written in this pass's language.
            // The object goes out of scope at the end of the pass, before the next language is
            // loaded.
            const ScreenTexts texts(language);
            ASSERT_TRUE(texts.loaded());
            // A real recording runs in each pass. Without it the checks for a stopped recorder, a
            // stopped timer and a hidden label would hold before the event had done anything.
            recordButton()->click();
            ASSERT_TRUE(recordButton()->isChecked());
            // The event names the file; a file whose folder is gone.
            const std::string path = c.deep
                ? env.root()
                    + "/Videos/Family recordings of the summer holiday by the sea/Recordings made with the camera"
                      "/20260101000000.flv"
                : c.folderGone ? env.root() + "/removed/20260101000000.flv"
                               : screen->recordFilePath().toStdString();
            // The event is handed to the screen directly, as a full disk or a folder turned
            // read-only is hard to bring about here. The path travels as a std::string inside the
            // any, which gives a value back only as the exact type that was put in.
            screen->onRecordEvent(Record::record_event(c.event), boost::any(path));
            EXPECT_FALSE(recordButton()->isChecked());
            // The recorder itself has to be stopped; unchecking the button would not be enough.
            EXPECT_FALSE(recorder().is_recording());
            EXPECT_FALSE(screen->recordTimer()->isActive());
            EXPECT_FALSE(screen->recordTimeLabel()->isVisible());
            MessageTipWidget* tip = screen->messageTip();
            ASSERT_NE(tip, nullptr);
            ASSERT_TRUE(tip->isVisible());
            // The folder is named as the user knows it.
            const QString folder
                = QDir::toNativeSeparators(QFileInfo(QString::fromStdString(path)).absolutePath());
            // The folder, whole where the box has room for it, else
            // shortened in its middle: its start and its end show.
            const int folderLine = !*c.cause ? 1 : !c.hint ? 2 : -1;
            // For "folder-read-only" the cause is empty and the folder is read from text 1; for
            // "open-failed" the hint is null and it is text 2. "disk-full" names no folder and
            // gives -1: the full path then stands in for the shown one, and the checks for
            // shortening are skipped.
            const QString shownFolder = folderLine < 0 ? folder : tip->text(folderLine);
            // A folder shown in full needs no further check. The deep folder has to come
            // shortened, so a full path in that row fails for lack of the ellipsis.
            if (c.deep || shownFolder != folder) {
                // U+2026 is the ellipsis character, a single sign and not three dots.
                EXPECT_TRUE(shownFolder.contains(QChar(0x2026))) << shownFolder.toStdString();
                // Twelve characters kept at either end show that the cut was made in the middle:
                // the user can still tell where the path begins and which folder it ends in.
                EXPECT_TRUE(shownFolder.startsWith(folder.left(12))) << shownFolder.toStdString();
                EXPECT_TRUE(shownFolder.endsWith(folder.right(12))) << shownFolder.toStdString();
            }
            // The exact sentences are compared in English only. In Chinese the two checks after
            // this block, for cut texts and for texts of the other language, stand in for them.
            if (language == 1) {
                EXPECT_EQ(tip->text(0), c.title);
                // Follows the same rule as folderLine: the line without a sentence of its own has
                // to hold the folder as it was shown.
                EXPECT_EQ(tip->text(1), *c.cause ? QString(c.cause) : shownFolder);
                EXPECT_EQ(tip->text(2), c.hint ? QString(c.hint) : shownFolder);
            }
            // An empty list means that no text of the tip was found to be cut off by its label,
            // which the longer sentences and the folder names could cause.
            EXPECT_EQ(ScreenTexts::cut(tip), QStringList());
            // (The box's title is set when it is first made.)
            EXPECT_EQ(ScreenTexts::otherLanguage(tip, language, {QStringLiteral("Tip"), folder, shownFolder}),
                QStringList());
            saveScreenshot(
                tip, (std::string("recording-tip-") + c.name + (language ? "-english" : "-chinese")).c_str());
            // The same box may serve the next pass. If it stayed open, the next visibility check
            // would pass on this pass's tip.
            tip->hide();
        }
    }
}

// A microphone that stops handing sound is told in a tip of the user's
// language, whole; the tip goes once the microphone hands sound again, and
// a tip of another matter stays.
class MicrophoneTipTest : public ScreenRecordingTest {
protected:
    // Loads the language, starts the screen without a camera and plays two rounds of stall and
    // return. In the first the return closes the tip; in the second a disk-full report comes in
    // between and has to survive the return. It starts a screen of its own, so each test calls it
    // once with one language.
    void toldInLanguage(int language)
    {
        const ScreenTexts texts(language);
        ASSERT_TRUE(texts.loaded());
        // Passes a fatal failure of start() on to this function; otherwise the lines below would
        // go on to use a screen that may not exist.
        ASSERT_NO_FATAL_FAILURE(start(false));
        // (The box's pictures follow the stored language.)
        SettingConfig::instance().setLanguage(language);
        screen->onMicrophoneEvent(KalaOK::MicrophoneEvent::Stalled);
        MessageTipWidget* tip = screen->messageTip();
        ASSERT_NE(tip, nullptr);
        ASSERT_TRUE(tip->isVisible());
        if (language == 1) {
            EXPECT_EQ(tip->text(0), QStringLiteral("The microphone sends no sound"));
            EXPECT_EQ(tip->text(1), QStringLiteral("Recordings have silence meanwhile"));
            EXPECT_EQ(tip->text(2), QStringLiteral("Check that it is plugged in"));
        }
        EXPECT_EQ(ScreenTexts::cut(tip), QStringList());
        EXPECT_EQ(ScreenTexts::otherLanguage(tip, language), QStringList());
        saveScreenshot(tip, language ? "microphone-stalled-tip-english" : "microphone-stalled-tip-chinese");
        // Sound is back, so the screen has to take down the tip by itself, without the user
        // closing it.
        screen->onMicrophoneEvent(KalaOK::MicrophoneEvent::Back);
        EXPECT_FALSE(tip->isVisible());

        screen->onMicrophoneEvent(KalaOK::MicrophoneEvent::Stalled);
        // 104 is the disk-full event of the table in the test above. It arrives while the
        // microphone tip is open, so the box now speaks of another matter.
        screen->onRecordEvent(Record::record_event(104), boost::any(env.root() + "/20260101000000.flv"));
        // The text is kept from the box instead of being spelled out, which lets the comparison
        // below work in both languages.
        const QString other = tip->text(1);
        screen->onMicrophoneEvent(KalaOK::MicrophoneEvent::Back);
        EXPECT_TRUE(tip->isVisible()) << "the disk-full tip stays";
        EXPECT_EQ(tip->text(1), other);
        tip->hide();
    }
};

TEST_F(MicrophoneTipTest, AMicrophoneThatSendsNoSoundIsToldInEnglish)
{
    // 1 is English, the language in which the helper compares the three sentences word for word.
    toldInLanguage(1);
}

TEST_F(MicrophoneTipTest, AMicrophoneThatSendsNoSoundIsToldInChinese)
{
    // 0 is Chinese, for which the helper checks that the texts fit and that none is left in the
    // other language.
    toldInLanguage(0);
}

TEST_F(ScreenRecordingTest, TheLayoutButtonAsksFirstWhileRecording)
{
    start();
    recordButton()->click();
    OVButton* layout = screen->button("btnChangeMode");
    layout->click();
    ASSERT_NE(screen->recordPrompt(), nullptr);
    // click() has already returned, so the prompt does not hold its caller in a loop of its own. A
    // blocking dialog would have kept the test at the click.
    EXPECT_TRUE(screen->recordPrompt()->isVisible());
    screen->recordPrompt()->cancelButton()->click();
    EXPECT_FALSE(layout->isChecked()) << "Cancel puts the button back";
    EXPECT_TRUE(recorder().is_recording());

    // After Cancel the screen has to ask again: the earlier answer must not count for this press.
    layout->click();
    // Agreeing does two things, and both are checked: the recording ends, and only then may the
    // layout change that the button asked for take place.
    screen->recordPrompt()->okButton()->click();
    EXPECT_TRUE(layout->isChecked());
    EXPECT_FALSE(recordButton()->isChecked());
    EXPECT_FALSE(recorder().is_recording());
    EXPECT_EQ(screen->preview()->size(), QSize(360, 640));
}

TEST_F(ScreenRecordingTest, ASnapshotIsAPaddedUniqueJpegOfThePicture)
{
    start();
    // Two presses right after one another can fall into the same millisecond, in which case the
    // second file needs the counter at the end of its name.
    screen->button("btnCameraCutScreen")->click();
    screen->button("btnCameraCutScreen")->click();
    const QStringList shots = QDir(SettingConfig::instance().pictureSavePath()).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(shots.size(), 2) << shots.join(' ').toStdString();
    // Seventeen digits are the fourteen of the date and time plus three for the milliseconds, as
    // in "20260101000000007.jpg".
    const QRegularExpression padded(QStringLiteral("^\\d{17}(_\\d+)?\\.jpg$"));
    for (const QString& f : shots)
        EXPECT_TRUE(padded.match(f).hasMatch()) << f.toStdString();
    // Read back from the disk, so the check covers the written file. JPEG alters colours slightly,
    // which the tolerance of near() allows for.
    const QImage saved(QDir(SettingConfig::instance().pictureSavePath()).filePath(shots.first()));
    expectCameraPicture(saved);
}

// In picture and recording folders that others can write to, links named
// like the next snapshots and recordings (dangling ones, so that following
// them would make a file where they point) are taken names: the files are
// made under the next free names, and nothing appears where the links point.
TEST_F(ScreenRecordingTest, LinksPlacedUnderTheNextNamesAreNeverFollowed)
{
    start();
    const QString photos = SettingConfig::instance().pictureSavePath();
    const QString records = SettingConfig::instance().videoSavePath();
    const QString elsewhere = QString::fromStdString(env.root()) + "/elsewhere";
    // The folders have to exist before links can be put in them. The target folder matters as
    // much: if it were absent, writing through a link would fail by itself, and the test would
    // pass without showing anything.
    for (const QString& folder : {photos, records, elsewhere})
        ASSERT_TRUE(QDir().mkpath(folder));
    // Every name of the next few seconds.
    const QDateTime now = QDateTime::currentDateTime();
    // Covers the current second and the four after it. The snapshot and the recording have to
    // begin within that time to meet a taken name.
    for (int second = 0; second < 5; ++second) {
        const QString stamp = MediaFileNames::stamp(now.addSecs(second));
        ASSERT_TRUE(QFile::link(elsewhere + "/r" + stamp, records + "/" + stamp + ".flv"));
        // A snapshot's name goes down to the millisecond, so each second needs a thousand links,
        // 5000 in all, while a recording's name needs one for each second.
        for (int figure = 0; figure < 1000; ++figure) {
            // Pads the figure to three digits: 7 becomes "007", which gives the seventeen digits
            // of a snapshot's name.
            const QString name = stamp + QStringLiteral("%1").arg(figure, 3, 10, QLatin1Char('0'));
            ASSERT_TRUE(QFile::link(elsewhere + "/p" + name, photos + "/" + name + ".jpg"));
        }
    }
    screen->button("btnCameraCutScreen")->click();
    recordButton()->click();
    // A recording without a picture is dropped, so stopping at once could leave no file to look
    // at.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder().getFileTime() > 0; }, kWaitMs));
    recordButton()->click();

    // QDir::System lists entries that a plain listing leaves out, such as broken links and special
    // files, so an empty list means that nothing whatever was made there.
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), QStringList());
    // NoSymLinks leaves out the planted links, and what remains is what the screen wrote itself.
    const QStringList shots = QDir(photos).entryList(QDir::Files | QDir::NoSymLinks);
    ASSERT_EQ(shots.size(), 1);
    // The plain name is taken by a link, and the first counter tried after it is free.
    EXPECT_TRUE(shots.first().endsWith("_1.jpg")) << shots.first().toStdString();
    expectCameraPicture(QImage(photos + "/" + shots.first()));
    const QStringList files = QDir(records).entryList(QDir::Files | QDir::NoSymLinks);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files.first().endsWith("_1.flv")) << files.first().toStdString();
}

TEST_F(ScreenRecordingTest, ThePopoutAndTheFullScreenViewShowTheLivePicture)
{
    start();
    screen->button("btnPopWidget")->click();
    // The display target tells where the picture is shown: 2 is the pop-out, 1 the full screen and
    // 0 the main preview alone.
    EXPECT_EQ(screen->displayTarget(), 2);
    CameraPopupWidget* popout = screen->popupWindow();
    EXPECT_TRUE(popout->isVisible());
    EXPECT_EQ(popout->size(), QSize(480, 360));
    // The new window has its own preview, which stays empty until the next frame is delivered to
    // it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return popout->preview()->hasFrame(); }, kWaitMs));
    expectCameraPicture(screen->currentPreviewImage());
    // Double clicks on the main preview open no full screen while popped out.
    emit screen->preview()->eMouseDoubleClick();
    EXPECT_EQ(screen->displayTarget(), 2);
    popout->closeButton()->click();
    EXPECT_EQ(screen->displayTarget(), 0);
    EXPECT_FALSE(popout->isVisible());
    // Closing the pop-out by its own button has to release the main screen's button too, or the
    // next press would only uncheck it.
    EXPECT_FALSE(screen->button("btnPopWidget")->isChecked());

    // The same signal that was ignored a moment ago opens the full screen now that the pop-out is
    // closed.
    emit screen->preview()->eMouseDoubleClick();
    EXPECT_EQ(screen->displayTarget(), 1);
    PlayCameraFullSreen* full = screen->fullScreenWindow();
    // The window has to be on the display before its contents can be grabbed and keys sent to it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(full, 30000));
    // Frames still on their way at the pop-out's size may come first; the
    // view settles on the main preview's size.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // grab() gives what the widget paints, while currentPicture() further down gives the
            // image it holds. Checking both tells a wrong image from a right one that is painted
            // wrongly.
            const QImage shown = full->preview()->grab().toImage();
            return near(shown.pixel(shown.width() / 2, shown.height() / 4), 220, 40, 40)
                && near(shown.pixel(shown.width() / 2, shown.height() * 3 / 4), 40, 40, 220);
        },
        kWaitMs));
    expectCameraPicture(full->currentPicture());
    saveScreenshot(full, "screen-fullscreen-live");
    QTest::keyClick(full, Qt::Key_Escape);
    EXPECT_FALSE(full->isVisible());
    EXPECT_EQ(screen->displayTarget(), 0);
}

// A camera turned off leaves no frozen frame in the views that show the
// picture elsewhere: both fall back to the default picture, and the full
// screen offers its open-camera button again.
TEST_F(ScreenRecordingTest, StoppingTheCameraLeavesNoFrozenFrameInThePopoutOrTheFullScreen)
{
    start();
    // Answers true or false instead of asserting, so that it can be polled until the camera shows
    // and later be expected to be false. The null check has to come first, as a null image has no
    // pixel to read.
    auto showsCamera = [](const QImage& picture) {
        return !picture.isNull() && near(picture.pixel(picture.width() / 2, picture.height() / 3), 220, 40, 40)
            && near(picture.pixel(picture.width() / 2, picture.height() * 2 / 3), 40, 40, 220);
    };
    const struct {
        const char* view;
        bool popout;
    } cases[] = {{"pop-out", true}, {"full screen", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        // The first pass begins with the camera that start() opened. It ends with the camera off,
        // so the second has to open it again.
        if (!holder().realCamera()->isCaptureing()) {
            QTest::mouseClick(screen->button("btnOpenCamera"), Qt::LeftButton);
            ASSERT_TRUE(holder().realCamera()->isCaptureing());
        }
        WidgetVideo* view = nullptr;
        if (c.popout) {
            screen->button("btnPopWidget")->click();
            view = screen->popupWindow()->preview();
        } else {
            emit screen->preview()->eMouseDoubleClick();
            view = screen->fullScreenWindow()->preview();
        }
        // The live picture has to be in the view first; without it there would be no frame that
        // could freeze, and the check after the stop would prove nothing.
        ASSERT_TRUE(QTest::qWaitFor([&] { return showsCamera(view->currentPicture()); }, kWaitMs));

        screen->button("btnCamera")->click();
        ASSERT_FALSE(holder().realCamera()->isCaptureing());
        // Looked at without waiting: the view has to be back at the default picture by the time
        // the click has returned.
        EXPECT_FALSE(showsCamera(view->currentPicture())) << "the default picture, not the last frame";
        if (c.popout) {
            screen->popupWindow()->closeButton()->click();
        } else {
            EXPECT_TRUE(screen->fullScreenWindow()->openCameraButton()->isVisible());
            QTest::keyClick(screen->fullScreenWindow(), Qt::Key_Escape);
        }
        EXPECT_EQ(screen->displayTarget(), 0);
    }
}

// The full screen offers its open-camera button only while no source runs:
// whatever source starts from there, the camera by that button itself or a
// picture shown from the Media tab (its engine starts the picture source
// and asks the screen for the pictures), the button makes way for it.
TEST_F(ScreenRecordingTest, TheFullScreenOpenCameraButtonGoesWhenASourceStarts)
{
    start(false);
    // Declared before the media engine that is given it, so it is destroyed after that engine. As
    // a child on the stack it also leaves the screen when the test body ends, and the screen does
    // not try to delete it.
    QWidget mediaPage(screen);
    const std::unique_ptr<HalvaneMediaPanelEngine> media = MediaScreenBinding::applicationEngine(&mediaPage);
    ASSERT_NE(media, nullptr);
    // A picture of green above and magenta below, at the slide frame's size.
    QImage picture(640, 480, QImage::Format_ARGB32);
    picture.fill(QColor(40, 200, 60));
    // The painter is a temporary that ends with this statement, so the picture is no longer being
    // painted on when it is copied or shown.
    QPainter(&picture).fillRect(0, 240, 640, 240, QColor(220, 40, 220));
    const auto halves = [](const QImage& shown, QColor upper, QColor lower) {
        return !shown.isNull() && near(shown.pixel(shown.width() / 2, shown.height() / 4), upper.red(), upper.green(), upper.blue())
            && near(shown.pixel(shown.width() / 2, shown.height() * 3 / 4), lower.red(), lower.green(), lower.blue());
    };
    const struct {
        const char* source;
        // begin starts the source from the open full screen, and shows recognises that source's
        // picture by its two colours. The colours differ between the rows, so a picture left over
        // from the first row cannot pass for the second.
        std::function<void(PlayCameraFullSreen&)> begin;
        std::function<bool(const QImage&)> shows;
    } cases[] = {
        {"the camera",
            [](PlayCameraFullSreen& full) { QTest::mouseClick(full.openCameraButton(), Qt::LeftButton); },
            [&](const QImage& shown) { return halves(shown, QColor(220, 40, 40), QColor(40, 40, 220)); }},
        {"a picture", [&](PlayCameraFullSreen&) { media->showPicture(picture, true); },
            [&](const QImage& shown) { return halves(shown, QColor(40, 200, 60), QColor(220, 40, 220)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        emit screen->preview()->eMouseDoubleClick();
        PlayCameraFullSreen* full = screen->fullScreenWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(full, 30000));
        ASSERT_TRUE(full->openCameraButton()->isVisible());

        c.begin(*full);
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.shows(full->currentPicture()); }, kWaitMs));
        // isHidden() asks whether the button itself was hidden. isVisible() would also be false if
        // just the window around it were not shown.
        EXPECT_TRUE(full->openCameraButton()->isHidden());

        // Back to no source, as the camera button and the picture page end
        // theirs, and out of the full screen.
        if (media->picturesPlaying())
            media->stopPictures();
        // Ends the source while the full screen is still open, which has to bring the button back
        // and gives the next row its start without a source.
        screen->switchSource(SourceSwitchRequest {SourceNone, {}});
        EXPECT_TRUE(full->openCameraButton()->isVisible());
        QTest::keyClick(full, Qt::Key_Escape);
        ASSERT_EQ(screen->displayTarget(), 0);
    }
}

TEST_F(ScreenRecordingTest, TheLayoutExchangeMovesTheScreenAndCarriesPictureInPicture)
{
    start();
    screen->startScreenCapture(ScreenCapture::capture_fullscreen, true);
    VideoDataProcess& pipeline = *holder().videoDataProcess();
    // The camera was running when the capture began, so the two pictures are combined at once:
    // state 1 is the inset.
    ASSERT_EQ(pipeline.getPipModeState(), 1);

    OVButton* layout = screen->button("btnChangeMode");
    layout->click();
    ASSERT_TRUE(layout->isChecked());
    // The upright preview begins at x = 90, which leaves a column of 90 pixels on its left for the
    // large buttons.
    EXPECT_EQ(screen->preview()->geometry(), QRect(90, 0, 360, 640));
    EXPECT_EQ(screen->button("btnScreenRecord")->pos(), QPoint(0, 390));
    EXPECT_EQ(screen->button("btnScreenRecord")->width(), 90);
    EXPECT_EQ(pipeline.getPipModeState(), 1);
    // The inset touches the right edge of the upright preview: 240 + 120 = 360.
    EXPECT_EQ(screen->preview()->inset(), QRect(240, 0, 120, 212));
    saveScreenshot(screen, "screen-vertical");

    // Side by side in the vertical layout is one above the other, and back.
    screen->button("btnPipMode")->click();
    // The same press means state 3 in the vertical layout and would be state 2 in the horizontal
    // one. Going back to the horizontal layout below therefore has to turn 3 into 2.
    EXPECT_EQ(pipeline.getPipModeState(), 3);
    layout->click();
    ASSERT_FALSE(layout->isChecked());
    EXPECT_EQ(pipeline.getPipModeState(), 2);
    EXPECT_EQ(screen->preview()->geometry(), QRect(0, 0, 640, 480));
    EXPECT_EQ(screen->button("btnScreenRecord")->pos(), QPoint(335, 495));

    // The pop-out of the vertical layout.
    layout->click();
    screen->button("btnPopWidget")->click();
    // The upright pop-out is the 360 x 640 preview at three quarters: 270 x 480.
    EXPECT_EQ(screen->popupWindow()->size(), QSize(270, 480));
    screen->button("btnPopWidget")->click();
    EXPECT_FALSE(screen->popupWindow()->isVisible());
    screen->stopScreenCapture();
}

TEST_F(ScreenRecordingTest, RotationStepsAndTheMicrophoneMuteReachTheStore)
{
    start();
    OVButton* rotate = screen->button("btnRotateVideo");
    std::vector<int> states;
    for (int i = 0; i < 3; ++i) {
        rotate->click();
        states.push_back(screen->rotation());
    }
    // Three presses go through the whole cycle: from 0 to 1, to 2 and back to 0.
    EXPECT_EQ(states, (std::vector<int>{1, 2, 0}));

    QAbstractButton* mute = screen->findChild<QAbstractButton*>("volumeBtn");
    ASSERT_NE(mute, nullptr);
    // The clicks below toggle the mute, so their expected results hold only from an open
    // microphone.
    ASSERT_FALSE(mute->isChecked()) << "a fresh profile has the microphone open";
    mute->click();
    EXPECT_TRUE(SettingConfig::instance().m_micMuted);
    mute->click();
    EXPECT_FALSE(SettingConfig::instance().m_micMuted);
}

TEST_F(ScreenRecordingTest, TheCaptureToolbarStartsPausesResumesAndStops)
{
    start();
    const boost::any none;
    // The capture toolbar reaches the screen through this event, so the recording starts without a
    // click on the screen's own button, which still has to light up.
    screen->onCaptureEvent(ScreenCapture::event_record_started, none);
    EXPECT_TRUE(recordButton()->isChecked());
    EXPECT_TRUE(recorder().is_recording());
    EXPECT_TRUE(screen->recordTimer()->isActive());
    // Kept to tell a resumed recording from a new one, which would have another path.
    const QString file = screen->recordFilePath();

    screen->onCaptureEvent(ScreenCapture::event_record_paused, none);
    // A pause stops the clock but not the recording, so the button stays lit and a press on it
    // would still mean stop.
    EXPECT_TRUE(recordButton()->isChecked());
    EXPECT_TRUE(recorder().is_record_pause());
    EXPECT_FALSE(screen->recordTimer()->isActive());

    // While paused it only resumes: the same file goes on.
    screen->onCaptureEvent(ScreenCapture::event_record_started, none);
    EXPECT_FALSE(recorder().is_record_pause());
    EXPECT_TRUE(screen->recordTimer()->isActive());
    EXPECT_EQ(screen->recordFilePath(), file);

    screen->onCaptureEvent(ScreenCapture::event_record_stopped, none);
    EXPECT_FALSE(recordButton()->isChecked());
    EXPECT_FALSE(recorder().is_recording());
}

TEST_F(ScreenRecordingTest, ThePlayedFileMuteDisablesItsLevelAndIsStored)
{
    start();
    QAbstractButton* voice = screen->findChild<QAbstractButton*>("cameraVoice");
    QSlider* level = screen->findChild<QSlider*>("voiceSlider");
    ASSERT_NE(voice, nullptr);
    ASSERT_NE(level, nullptr);
    // What a killed program would leave: the file, not the memory.
    const auto inFile = [](const char* key) {
        return QSettings(SettingConfig::settingFilePath(), QSettings::IniFormat).value(QLatin1String(key));
    };
    // The slider is not held, so the value goes both to memory and to the file at once.
    level->setValue(30);
    EXPECT_EQ(SettingConfig::instance().m_mediaVolume, 30);
    EXPECT_EQ(inFile("VideoVolume/VideoVolumeValue").toInt(), 30);
    voice->click();
    EXPECT_FALSE(level->isEnabled());
    EXPECT_FALSE(SettingConfig::instance().m_mediaSoundOn);
    EXPECT_FALSE(inFile("VideoVolume/VideoVolumeState").toBool());
    // A muted file's level does not move.
    level->setValue(80);
    // A disabled slider still takes a value set from code, so it now stands at 80. The stored
    // level has to ignore that and stay at 30.
    EXPECT_EQ(SettingConfig::instance().m_mediaVolume, 30);
    voice->click();
    EXPECT_TRUE(level->isEnabled());
    EXPECT_TRUE(SettingConfig::instance().m_mediaSoundOn);
    EXPECT_TRUE(inFile("VideoVolume/VideoVolumeState").toBool());

    // A held slider is written once, at its release.
    level->setValue(30);
    // Marks the handle as held, as a mouse press on it would. The thirty values that follow are
    // then steps of one drag, and the file keeps the 30 from before it.
    level->setSliderDown(true);
    for (int value = 31; value <= 60; ++value)
        level->setValue(value);
    EXPECT_EQ(inFile("VideoVolume/VideoVolumeValue").toInt(), 30);
    level->setSliderDown(false);
    EXPECT_EQ(inFile("VideoVolume/VideoVolumeValue").toInt(), 60);
}

TEST_F(ScreenRecordingTest, EffectPicturesTakeTheNextFreeNumber)
{
    start();
    screen->onGetEffectPicture(2); // the page's third effect
    screen->onGetEffectPicture(2);
    const QDir folder(QString::fromStdString(env.dataHome()) + "/vantiro/config/VideoEffect/EffectPicture");
    const QStringList files = folder.entryList(QDir::Files, QDir::Name);
    // The index counts from 0 and the names from 1, so effect 2 gives number 3. The second picture
    // finds 3 taken and goes to 4. The spelling is part of the stored file name and has to stay as
    // it is.
    EXPECT_EQ(files, (QStringList{"effect pictrue3.jpg", "effect pictrue4.jpg"}));
    // value(0) gives an empty name for an empty list, so a failed save ends as a null picture in
    // the helper and not as a read past the end of the list.
    expectCameraPicture(QImage(folder.filePath(files.value(0))));
}

TEST_F(ScreenRecordingTest, ThePlayBarFollowsAPlayedFileAndSeeksIt)
{
    start(false);
    const std::string clip = env.root() + "/clip.mp4";
    std::string log;
    // Makes a clip of eight seconds, long enough to hold the seek target of 5 with time left after
    // it. The output of a failed run is shown with the failure.
    ASSERT_EQ(ChildProcess::run("/usr/bin/ffmpeg",
                  {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=s=1280x720:r=30:d=8", "-c:v", "libx264",
                      "-preset", "ultrafast", "-pix_fmt", "yuv420p", clip},
                  &log),
        0)
        << log;
    ASSERT_TRUE(screen->playMediaFile(QString::fromStdString(clip)));
    OVSlider* progress = screen->progressSlider();
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress->value() >= 1; }, kWaitMs)) << "no progress tick";

    // Paused, the file stands still: only the seek can move it on.
    screen->button("cameraPauseBtn")->click();
    PlayFileControl& player = *holder().playFileControl();
    ASSERT_EQ(player.playState(), PlayFileControl::ePaused);
    // Without this the position could already be past 5 by playing alone, and the seek would prove
    // nothing.
    ASSERT_LT(player.getCurrentPosition(), 5);
    progress->setValue(5);
    // The player may take a while to reach the new place, so its position is polled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return player.getCurrentPosition() >= 5; }, kWaitMs))
        << player.getCurrentPosition();
    screen->button("cameraStopBtn")->click();
    // A stopped file is not sought.
    progress->setValue(2);
    EXPECT_EQ(player.playState(), PlayFileControl::eStopped);
}

TEST_F(ScreenRecordingTest, ThePictureInPictureStripShowsItsButtonsOnlyWithTwoPictures)
{
    start();
    QWidget* strip = screen->findChild<QWidget*>("piptool_widget");
    ASSERT_NE(strip, nullptr);
    // The order counts: the row without a capture has to come first, since the capture started in
    // the second row runs until the end of the test.
    struct Case {
        bool capture;
        int width;
        bool pipButtons;
    } cases[] = {{false, 86, false}, {true, 154, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capture);
        if (c.capture)
            screen->startScreenCapture(ScreenCapture::capture_fullscreen, true);
        // Stands in for the preview's own signal, so the test does not depend on where the pointer
        // is.
        emit screen->preview()->eShowRotateButton(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !strip->isHidden(); }, kWaitMs));
        EXPECT_EQ(strip->width(), c.width);
        // Both sides are compared as truth values, so the first row also proves that the buttons
        // are absent.
        EXPECT_EQ(!screen->button("btnPipMode")->isHidden(), c.pipButtons);
        EXPECT_EQ(!screen->button("btnChangePos")->isHidden(), c.pipButtons);
        emit screen->preview()->eShowRotateButton(false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return strip->isHidden(); }, kWaitMs));
    }
    screen->stopScreenCapture();
}
