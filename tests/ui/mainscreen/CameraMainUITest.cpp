// The main camera screen on the engine: the fake V4L2 camera, screen capture
// of the test's display, a generated clip, and a camera client in another
// process reading the virtual camera.
#include "app/qtpost/qt_post.h"
#include "app/settings/SettingConfig.h"
#include "app/shell/HalvaneInterface.h"
#include "src/audio/KalaOK.h"
#include "src/base/CallbackImg.h"
#include "src/capture/RealCamera.h"
#include "src/media/PlayFileControl.h"
#include "src/pipeline/VideoDataProcess.h"
#include "src/screencap/ScreenCapture.h"
#include "tests/platform/pulse/PulseTestServer.h"
#include "tests/support/ChildProcess.h"
#include "tests/ui/mainscreen/EngineScreenTest.h"
#include "tests/ui/mainscreen/FakeTabPanel.h"
#include "ui/livesound/specialeffects.h"
#include "ui/mainscreen/CameraMainUI.h"
#include "ui/mainscreen/MessageTipWidget.h"
#include "ui/mainscreen/WidgetVideo.h"
#include "ui/setup/CameraMusicTrack.h"
#include "ui/setup/SetupHost.h"
#include "widgets/OVButton.h"
#include "widgets/OVSlider.h"
#include "widgets/OVToolTips.h"
#include "widgets/TitleBar.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace std::chrono_literals;

// The fake camera's picture: red above, blue below.
void expectCameraPicture(const QImage& upright, int top, int bottom)
{
    // The rows come from the caller, because a letterboxed picture does not begin at row 0, while
    // the middle column lies inside the picture either way.
    const int x = upright.width() / 2;
    EXPECT_TRUE(near(upright.pixel(x, top), 220, 40, 40)) << std::hex << upright.pixel(x, top);
    EXPECT_TRUE(near(upright.pixel(x, bottom), 40, 40, 220)) << std::hex << upright.pixel(x, bottom);
}

// A black 640 x 480 preview frame of an output of the given size.
boost::shared_ptr<CallbackImg> blackFrame(int outW, int outH)
{
    auto f = boost::make_shared<CallbackImg>();
    f->previewWidth = 640;
    f->previewHeight = 480;
    // Four bytes for each pixel: 640 x 480 x 4 = 1,228,800 zero bytes. The buffer follows the
    // preview's size and not the output's.
    f->pixels.assign(640 * 480 * 4, '\0');
    // The output size travels beside the pixels, so a test can change what the engine claims to
    // put out without touching the preview picture.
    f->outputWidth = outW;
    f->outputHeight = outH;
    return f;
}

// Everything queued for the GUI thread before this call has run when it returns true.
bool drainDispatcher()
{
    bool reached = false;
    // Posted calls run in their order, so once this one has run, those queued earlier have too.
    // The wait runs the event loop that carries them out; without it the flag would never be set.
    qt_post::instance().post([&reached] { reached = true; });
    return QTest::qWaitFor([&] { return reached; }, kWaitMs);
}

// Each test starts the screen with a camera of its choice, acts on it, and asks the engine through
// the small helpers. These go to the holder afresh at each call and not through the screen, so
// they do not depend on it being alive. What the screen reports about its use gathers in the usage
// list.
class CameraMainUITest : public EngineScreenTest {
protected:
    // Each case picks its camera.
    void start(const char* fakeCamera)
    {
        ASSERT_NO_FATAL_FAILURE(startEngineScreen(fakeCamera));
        // Needs the screen, so it comes after the start; reports made while the screen was being
        // built are not in the list.
        screen->setUsageReporter([this](int type, const QString& text) { usage.emplace_back(type, text); });
    }

    // Returns at once if a frame is already held. A test that wants a new one has to clear the
    // preview first, as the test with the hidden screen does.
    bool waitForPreviewFrame()
    {
        return QTest::qWaitFor([this] { return screen->preview()->hasFrame(); }, kWaitMs);
    }

    bool captureRuns() { return holder().screenCapture()->getState() != ScreenCapture::state_none; }
    bool cameraRuns() { return holder().realCamera()->isCaptureing(); }
    int pipMode() { return holder().videoDataProcess()->getPipModeState(); }

    // A client in another process: `frames` frames of the virtual camera.
    QImage clientFrame(int frames)
    {
        // Each run gets its own place, client-1, client-2 and so on, so a failed run cannot be
        // taken for good on the frames of an earlier one.
        const std::string out = env.root() + "/client-" + std::to_string(++clientRuns);
        ChildProcess probe;
        EXPECT_TRUE(probe.start(std::string(VANTIRO_VERSION_DIR) + "/vcam-probe",
            {"--size", "1280x720", "--format", "RGB32", "--frames", std::to_string(frames), "--out", out}));
        EXPECT_EQ(probe.wait(60s), 0) << probe.output();
        char name[32];
        // Frames are numbered from 0, so ten frames end with "/frame-0009.png". Taking the last
        // one gives the picture time to arrive at the client.
        std::snprintf(name, sizeof name, "/frame-%04d.png", frames - 1);
        // If the file is not there the image is null, which the callers' size, null or colour
        // checks then report.
        return QImage(QString::fromStdString(out + name));
    }

    std::vector<std::pair<int, QString>> usage;
    int clientRuns = 0;
};

TEST_F(CameraMainUITest, CameraPictureIsUprightInThePreviewAndReachesAClientInAnotherProcess)
{
    start("Desk Cam=YUYV 1280x720@30");
    EXPECT_EQ(screen->sourceMode(), SourceInitial);
    ASSERT_TRUE(screen->button("btnOpenCamera")->isVisible());
    QTest::mouseClick(screen->button("btnOpenCamera"), Qt::LeftButton);
    ASSERT_TRUE(cameraRuns());
    EXPECT_EQ(screen->sourceMode(), SourceCamera);
    EXPECT_TRUE(screen->button("btnCamera")->isChecked());
    EXPECT_FALSE(screen->button("btnOpenCamera")->isVisible());
    // The click returns once the camera runs, but the first frame arrives later, through the event
    // loop.
    ASSERT_TRUE(waitForPreviewFrame());
    // 1280 x 720 in the 640 x 480 preview: bars of 60 rows above and below.
    expectCameraPicture(screen->preview()->currentPicture(), 150, 330);

    // The client gets 1280 x 720 without bars, so the quarter rows are 180 and 540. They are the
    // same places in the picture as rows 60 + 90 = 150 and 60 + 270 = 330 of the preview.
    const QImage seen = clientFrame(10);
    ASSERT_EQ(seen.size(), QSize(1280, 720));
    expectCameraPicture(seen, 180, 540);
}

// While nobody sees the preview (the screen hidden to the tray or
// minimised) the engine fits none for it; shown again, the screen gets the
// live picture back.
TEST_F(CameraMainUITest, AHiddenOrMinimisedScreenGetsNoPreviewUntilShownAgain)
{
    start("Desk Cam=YUYV 1280x720@30");
    QTest::mouseClick(screen->button("btnOpenCamera"), Qt::LeftButton);
    ASSERT_TRUE(cameraRuns());
    screen->show();
    ASSERT_TRUE(waitForPreviewFrame());
    const struct {
        const char* name;
        // Plain function pointers are enough, since the lambdas capture nothing and get the screen
        // as their argument.
        void (*away)(QWidget*);
        void (*back)(QWidget*);
    } ways[] = {{"hidden", [](QWidget* w) { w->hide(); }, [](QWidget* w) { w->show(); }},
        {"minimised", [](QWidget* w) { w->showMinimized(); }, [](QWidget* w) { w->showNormal(); }}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        way.away(screen);
        // Frames sent before the screen went away may still be queued. They have to be delivered
        // before the preview is cleared, or one of them would fill it again and look like a new
        // one.
        ASSERT_TRUE(drainDispatcher());
        screen->preview()->setImage(QImage());
        // Frames keep coming from the camera meanwhile (a client sees them).
        EXPECT_FALSE(clientFrame(5).isNull());
        // Brings in whatever was posted while the client was reading. An empty preview after this
        // means that no frame was sent, not that one was still on its way.
        ASSERT_TRUE(drainDispatcher());
        EXPECT_FALSE(screen->preview()->hasFrame());
        // The preview is empty at this point, so the wait below can end only with a frame that
        // came after the return.
        way.back(screen);
        EXPECT_TRUE(waitForPreviewFrame());
    }
}

TEST_F(CameraMainUITest, EngineCallbacksAfterTheScreenIsGoneAreDropped)
{
    start("Desk Cam=YUYV 1280x720@30");
    QTest::mouseClick(screen->button("btnOpenCamera"), Qt::LeftButton);
    ASSERT_TRUE(waitForPreviewFrame());
    ASSERT_TRUE(drainDispatcher());

    // The camera and the pipeline keep running while the screen goes, and
    // keep handing frames to the callbacks the screen registered.
    holder().mainUi().reset();
    // The fixture's plain pointer would otherwise point at the destroyed screen.
    screen = nullptr;
    const QImage seen = clientFrame(10);
    expectCameraPicture(seen, 180, 540);
    // Runs the calls that were queued while the screen was gone. One that still reached for it
    // would show here.
    EXPECT_TRUE(drainDispatcher());
    // The capture has callbacks of its own. Starting and stopping it once gives them a chance to
    // fire with no screen behind them.
    holder().screenCapture()->beginCapture(ScreenCapture::capture_fullscreen);
    holder().screenCapture()->stopCapture();
    EXPECT_TRUE(drainDispatcher());
}

TEST_F(CameraMainUITest, CameraPlusScreenCaptureTurnsTheInsetOnAndEndingCaptureTurnsItOff)
{
    start("Desk Cam=YUYV 1280x720@30");
    // Without a client asking for a size the output has the default size.
    holder().videoDataProcess()->setDefaultResolution(1280, 720);
    QTest::mouseClick(screen->button("btnOpenCamera"), Qt::LeftButton);
    ASSERT_TRUE(waitForPreviewFrame());
    // One picture alone has no inset, which is the state that the end of the capture has to bring
    // back.
    EXPECT_EQ(pipMode(), 0);
    // A 1280 x 720 output is letterboxed in the preview.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return screen->preview()->geometryState().fit() == PreviewGeometry::Letterbox; }, kWaitMs));

    screen->startScreenCapture(ScreenCapture::capture_fullscreen, true);
    EXPECT_EQ(screen->sourceMode(), SourceScreenCapture);
    EXPECT_TRUE(captureRuns());
    EXPECT_TRUE(cameraRuns());
    // The screen remembers that the camera was on when the capture began; here it stays on beside
    // the capture.
    EXPECT_TRUE(screen->cameraRanAtCapture());
    EXPECT_TRUE(screen->button("btnScreenCAP")->isChecked());
    // The rectangle below follows from the preview's scale of 640 / 1280 = 0.5: an inset 180
    // output pixels wide is 90 here and ends at the right edge, 550 + 90 = 640. The 60 is the
    // height of one letterbox bar.
    EXPECT_EQ(pipMode(), 1);
    // The inset sits at the bottom right of the picture once the output size is known.
    EXPECT_EQ(screen->preview()->inset(), QRect(550, 60, 90, 67));

    screen->stopScreenCapture();
    EXPECT_FALSE(captureRuns());
    // Ending the capture must not take the camera with it, since the user turned that on
    // separately.
    EXPECT_TRUE(cameraRuns());
    EXPECT_EQ(pipMode(), 0);
    EXPECT_FALSE(screen->button("btnScreenCAP")->isChecked());
}

TEST_F(CameraMainUITest, CameraThatFailsDuringScreenCaptureKeepsTheCaptureAndShowsTheTip)
{
    start("Desk Cam=YUYV 1280x720@30,busy");
    screen->startScreenCapture(ScreenCapture::capture_fullscreen, true);
    ASSERT_TRUE(captureRuns());
    // The open button belongs to a screen without a source, and the capture is one.
    ASSERT_FALSE(screen->button("btnOpenCamera")->isVisible());

    QTest::mouseClick(screen->button("btnCamera"), Qt::LeftButton);
    EXPECT_FALSE(cameraRuns());
    // The failed camera must leave no trace in the state: the source, the capture and the hidden
    // open button stay as before, and the button lit by the click goes out again.
    EXPECT_EQ(screen->sourceMode(), SourceScreenCapture);
    EXPECT_TRUE(captureRuns());
    EXPECT_FALSE(screen->button("btnCamera")->isChecked());
    EXPECT_FALSE(screen->button("btnOpenCamera")->isVisible());
    ASSERT_NE(screen->messageTip(), nullptr);
    EXPECT_TRUE(screen->messageTip()->isVisible());
    // These are the texts as the screen shows them, so they are compared as they are spelled.
    EXPECT_EQ(screen->messageTip()->text(0), QStringLiteral("can not open device"));
    EXPECT_EQ(screen->messageTip()->text(1), QStringLiteral("check device is normal"));
    EXPECT_EQ(screen->messageTip()->text(2), QStringLiteral("camera beused by others"));
}

TEST_F(CameraMainUITest, CameraThatFailsWithNothingRunningBringsBackTheOpenButton)
{
    start("Desk Cam=YUYV 1280x720@30,busy");
    QTest::mouseClick(screen->button("btnOpenCamera"), Qt::LeftButton);
    // Back at SourceInitial, where the screen began, and not at SourceNone, which is what stopping
    // a source gives.
    EXPECT_EQ(screen->sourceMode(), SourceInitial);
    EXPECT_TRUE(screen->button("btnOpenCamera")->isVisible());
    ASSERT_NE(screen->messageTip(), nullptr);
    EXPECT_TRUE(screen->messageTip()->isVisible());
}

TEST_F(CameraMainUITest, MediaFileShowsItsLengthPausesAndStopsToNoSource)
{
    start("Desk Cam=YUYV 1280x720@30");
    // The blank in the name takes a path with a space through the player as well.
    const std::string clip = env.root() + "/holiday clip.mp4";
    std::string log;
    ASSERT_EQ(ChildProcess::run("/usr/bin/ffmpeg",
                  {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=s=1280x720:r=30:d=3", "-c:v", "libx264",
                      "-preset", "ultrafast", "-pix_fmt", "yuv420p", clip},
                  &log),
        0)
        << log;

    ASSERT_TRUE(screen->playMediaFile(QString::fromStdString(clip)));
    EXPECT_EQ(screen->sourceMode(), SourceMediaPlaying);
    // The clip lasts three seconds. The slider counts in seconds too, so its maximum is 3.
    EXPECT_EQ(screen->totalTimeLabel()->text(), QStringLiteral("/00:03"));
    EXPECT_EQ(screen->progressSlider()->maximum(), 3);
    // The end of the name is compared, not the whole, so a label that shortens long names would
    // pass too.
    EXPECT_TRUE(screen->horizontalNameLabel()->text().endsWith(QLatin1String(".mp4")));
    // A checked pause button means that the file is playing; the click below unchecks it and
    // pauses.
    EXPECT_TRUE(screen->button("cameraPauseBtn")->isChecked());
    EXPECT_FALSE(screen->button("btnOpenCamera")->isVisible());

    screen->button("cameraPauseBtn")->click();
    EXPECT_EQ(screen->sourceMode(), SourceMediaPaused);
    EXPECT_EQ(holder().playFileControl()->playState(), PlayFileControl::ePaused);
    screen->button("cameraPauseBtn")->click();
    EXPECT_EQ(screen->sourceMode(), SourceMediaPlaying);

    screen->button("cameraStopBtn")->click();
    EXPECT_EQ(screen->sourceMode(), SourceNone);
    EXPECT_EQ(holder().playFileControl()->playState(), PlayFileControl::eStopped);
    EXPECT_TRUE(screen->button("btnOpenCamera")->isVisible());

    // The player tells the user about a missing file in a box of its own.
    QTimer closer;
    // playMediaFile() does not return while its box is open, so nothing after the call could close
    // it. The timer fires inside the box's own event loop; when no box is open it does nothing.
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    closer.start(10);
    EXPECT_FALSE(screen->playMediaFile(QString::fromStdString(env.root() + "/missing.mp4")));
    closer.stop();
    // A file that cannot be played leaves the source as it was, although the label already shows
    // the name that was asked for.
    EXPECT_EQ(screen->sourceMode(), SourceNone);
    EXPECT_EQ(screen->horizontalNameLabel()->text(), QStringLiteral("missing.mp4"));
}

TEST_F(CameraMainUITest, OneResolutionEventPerOutputSizeAndNoneWithoutASource)
{
    start("Desk Cam=YUYV 1280x720@30");
    // Reports come when the size differs from the last one reported: 640 x 480 is told, its repeat
    // is not, 1280 x 720 is told, its repeat is not, and the return to 640 x 480 is told again.
    // That makes three out of five.
    const std::pair<int, int> sizes[] = {{640, 480}, {640, 480}, {1280, 720}, {1280, 720}, {640, 480}};
    for (const auto& s : sizes)
        screen->onVideoData(blackFrame(s.first, s.second));
    // The first five frames came while the screen was still in its initial state and counted.
    // After the switch to SourceNone the next frame must give no report, even though its size is
    // new.
    screen->switchSource(SourceSwitchRequest {SourceNone, {}});
    screen->onVideoData(blackFrame(1920, 1080));

    // The list holds reports of several kinds, and type 12 is the one that carries a size.
    std::vector<QString> resolutions;
    for (const auto& u : usage)
        if (u.first == 12)
            resolutions.push_back(u.second);
    EXPECT_EQ(resolutions,
        (std::vector<QString> {QStringLiteral("640*480"), QStringLiteral("1280*720"), QStringLiteral("640*480")}));
}

TEST_F(CameraMainUITest, PortraitOutputInVerticalModeTurnsTheLayoutButtonOnce)
{
    start("Desk Cam=YUYV 1280x720@30");
    // Set in the pipeline and not by the button, so the engine is in vertical mode while the
    // button is still unchecked.
    holder().videoDataProcess()->setVerticalMode(true, 360, 640);
    ASSERT_TRUE(holder().videoDataProcess()->getVerticalModeState());
    OVButton* layout = screen->button("btnChangeMode");
    QSignalSpy clicks(layout, &QAbstractButton::clicked);
    screen->onVideoData(blackFrame(640, 480));
    screen->onVideoData(blackFrame(360, 640));
    screen->onVideoData(blackFrame(360, 640));
    // The wide frame asks for no change, the first upright one clicks the button, and the second
    // finds it checked already. Without that last rule the layout would turn back and forth with
    // each frame.
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_TRUE(layout->isChecked());
    ASSERT_FALSE(usage.empty());
    EXPECT_EQ(usage.back(), std::make_pair(12, QStringLiteral("360*640")));
}

TEST_F(CameraMainUITest, CaptureEndingByItselfKeepsTheCameraOrEndsWithoutStoppingTheRecording)
{
    start("Desk Cam=YUYV 1280x720@30");
    QTest::mouseClick(screen->button("btnOpenCamera"), Qt::LeftButton);
    screen->startScreenCapture(ScreenCapture::capture_fullscreen, true);
    ASSERT_EQ(pipMode(), 1);
    // The event arrives while the camera and the capture are both on. The screen drops the capture
    // and the inset and goes on with the camera.
    screen->onCaptureEvent(ScreenCapture::event_user_exit, boost::any());
    EXPECT_TRUE(cameraRuns());
    EXPECT_FALSE(captureRuns());
    EXPECT_EQ(pipMode(), 0);

    // Nothing else runs: the screen is left without a source. A recording
    // stops when the user ends the capture, not when the capture ends itself.
    QTest::mouseClick(screen->button("btnCamera"), Qt::LeftButton);
    ASSERT_FALSE(cameraRuns());
    OVButton* record = screen->button("btnScreenRecord");
    OVButton* captureButton = screen->button("btnScreenCAP");
    // The screen takes the panel in as a child of its panel area, so the test does not delete it.
    auto* panel = new FakeTabPanel;
    screen->setTabPanel(panel);
    // The first two rows end the capture by its event, once with the capture still running and
    // once already stopped. The third ends it by the screen's own stop. Only the third may put out
    // the record button.
    struct {
        bool byEvent;
        bool stoppedItself; // the capture's own toolbar or picker ended it before the event
        bool recordingAfter;
    } cases[] = {{true, false, true}, {true, true, true}, {false, false, false}};
    for (const auto& c : cases) {
        screen->startScreenCapture(ScreenCapture::capture_fullscreen, true);
        ASSERT_TRUE(captureRuns());
        ASSERT_TRUE(captureButton->isChecked());
        // Only the button's state is set, without a click; the state is all that the check below
        // looks at.
        record->setChecked(true);
        if (c.stoppedItself)
            holder().screenCapture()->stopCapture();
        if (c.byEvent)
            screen->onCaptureEvent(ScreenCapture::event_user_exit, boost::any());
        else
            screen->stopScreenCapture();
        EXPECT_EQ(screen->sourceMode(), SourceNone);
        EXPECT_FALSE(captureRuns());
        EXPECT_EQ(record->isChecked(), c.recordingAfter) << c.byEvent;
        // Neither the screen's capture button nor the Capture page's start
        // button is left lit.
        EXPECT_FALSE(captureButton->isChecked()) << c.byEvent << c.stoppedItself;
        if (c.byEvent) {
            EXPECT_TRUE(panel->calls.contains(QStringLiteral("setScreenCaptureChecked(0)")));
        }
        // Cleared for each row, or the call from an earlier row would satisfy the check in the
        // next.
        panel->calls.clear();
    }
}

TEST_F(CameraMainUITest, CaptureSizeEventGivesACaptureInsetTheCaptureShape)
{
    start("Desk Cam=YUYV 1280x720@30");
    holder().videoDataProcess()->setDefaultResolution(1280, 720);
    QTest::mouseClick(screen->button("btnOpenCamera"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return screen->preview()->geometryState().fit() == PreviewGeometry::Letterbox; }, kWaitMs));
    screen->startScreenCapture(ScreenCapture::capture_fullscreen, true);
    // Swaps the two pictures, so the capture becomes the inset and its shape decides the inset's
    // height.
    holder().videoDataProcess()->exchangePipPos(true);
    ASSERT_TRUE(holder().videoDataProcess()->getPipPosState());

    // With the 1920 x 1080 capture the inset is 180 output pixels wide, 90 in the preview, and 90
    // x 1080 / 1920 = 50.6 high, which is cut to 50.
    screen->onCaptureEvent(ScreenCapture::event_size_changed, boost::any(QSize(1920, 1080)));
    EXPECT_EQ(screen->preview()->captureSize(), QSize(1920, 1080));
    // 180 output pixels wide with the capture's aspect, at the picture's bottom right.
    EXPECT_EQ(screen->preview()->inset(), QRect(550, 60, 90, 50));
    // A size with a zero side has no usable shape. It is ignored, and the last good size stays in
    // force.
    screen->onCaptureEvent(ScreenCapture::event_size_changed, boost::any(QSize(0, 1080)));
    EXPECT_EQ(screen->preview()->captureSize(), QSize(1920, 1080));
}

TEST_F(CameraMainUITest, OnlyABrokenPushShowsTheTip)
{
    start("Desk Cam=YUYV 1280x720@30");
    screen->onRecordEvent(Record::rtmp_connect_failed, boost::any(0));
    screen->onRecordEvent(Record::rtmp_connected, boost::any(0));
    // The tip box is made when it is first needed, so a null pointer shows that neither event
    // asked for one.
    EXPECT_EQ(screen->messageTip(), nullptr);
    screen->onRecordEvent(Record::rtmp_send_failed, boost::any(0));
    MessageTipWidget* tip = screen->messageTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->isVisible());
    // This tip has no title, and the text begins with its second line.
    EXPECT_TRUE(tip->text(0).isEmpty());
    EXPECT_EQ(tip->text(1), QStringLiteral("The server closed the connection"));
    EXPECT_EQ(tip->text(2), QStringLiteral("the push stopped"));
    EXPECT_EQ(tip->tipIcon()->pos(), QPoint(30, 74));
}

TEST_F(CameraMainUITest, TabPanelIsReachedThroughItsInterfaceAndItsSignalsReachTheScreen)
{
    start("Desk Cam=YUYV 1280x720@30");
    auto* panel = new FakeTabPanel;
    panel->choice = CameraChoice {QString(), QStringLiteral("YUYV"), 1280, 720};
    // The panel was given its camera choice before it was put in, so the screen can read it at the
    // first click.
    screen->setTabPanel(panel);
    EXPECT_EQ(panel->parentWidget(), screen->panelArea());

    QTest::mouseClick(screen->button("btnOpenCamera"), Qt::LeftButton);
    ASSERT_TRUE(cameraRuns());
    EXPECT_EQ(screen->cameraSelection().width, 1280);
    EXPECT_EQ(screen->cameraSelection().formatName, QStringLiteral("YUYV"));
    // The whole list is compared, so the order counts: the choice is asked for before the camera
    // opens, and the panel is told about the running camera last.
    EXPECT_EQ(panel->calls.join(QLatin1Char(' ')).toStdString(),
        "currentCameraSelection resumeVirtualBackgroundVideo setCameraActive(1)");

    // The panel speaks to the screen by signals. A pendant is added and removed under its file
    // name, which serves as its key.
    emit panel->eAddPendantNotifyUi(PendantMoveInfo {QStringLiteral("hat.png"), 0, 0, 100, 50});
    ASSERT_EQ(screen->preview()->pendants().size(), 1);
    emit panel->eDelPendantNotifyUi(QStringLiteral("hat.png"));
    EXPECT_TRUE(screen->preview()->pendants().isEmpty());

    // Forgets the calls made while the camera was opened, so the second list holds just what
    // follows.
    panel->calls.clear();
    screen->onMovePendant(PendantMoveInfo {QStringLiteral("hat.png"), 1, 2, 3, 4});
    screen->onRecordEvent(Record::rtmp_connected, boost::any(0));
    // A push the server refused for want of a login is told apart, and so
    // is an address refused for a blank in front of its path or for being
    // IPv6.
    screen->onRecordEvent(Record::rtmp_connect_failed, boost::any(0));
    // The cast makes the any hold an int, like the plain 0 above. An any gives a value back only
    // as the exact type that was stored in it.
    screen->onRecordEvent(Record::rtmp_connect_failed, boost::any(int(Record::kLoginAsked)));
    screen->onRecordEvent(Record::rtmp_connect_failed, boost::any(int(Record::kAddressHasBlank)));
    screen->onRecordEvent(Record::rtmp_connect_failed, boost::any(int(Record::kAddressIsIpv6)));
    screen->saveAll();
    // Read in order: connected gives 0, a plain failure 1, a login asked for 3, a blank 8 and an
    // IPv6 address 9. The panel tells the cases apart by these numbers.
    EXPECT_EQ(panel->calls.join(QLatin1Char(' ')).toStdString(),
        "movePendant hat.png pushResult(0) pushResult(1) pushResult(3) pushResult(8) pushResult(9) saveAll");
}

// A recording and a snapshot reach the Media tab through the panel's
// interface: the recording is listed when it starts and finished when it
// stops; the snapshot is listed, and the preview says where it went.
TEST_F(CameraMainUITest, RecordingAndSnapshotReachTheMediaTabAndTheSnapshotSaysWhere)
{
    start("Desk Cam=YUYV 1280x720@30");
    auto* panel = new FakeTabPanel;
    screen->setTabPanel(panel);
    QTest::mouseClick(screen->button("btnOpenCamera"), Qt::LeftButton);
    ASSERT_TRUE(waitForPreviewFrame());

    panel->calls.clear();
    OVButton* record = screen->button("btnScreenRecord");
    record->click();
    // The fake panel keeps the last path it was given, so a path here means that the file was
    // listed at the start and not at the stop.
    const QString recording = panel->lastMediaFile;
    EXPECT_FALSE(recording.isEmpty());
    // The click comes only while the button is lit. If the recording had already ended, another
    // click would start a second one.
    if (record->isChecked())
        record->click();
    EXPECT_FALSE(record->isChecked());
    // The number tells the kinds apart: 0 is a recording, 1 a snapshot.
    EXPECT_EQ(panel->calls.filter(QStringLiteral("addMediaFile")), QStringList {QStringLiteral("addMediaFile(0)")});
    EXPECT_EQ(panel->calls.filter(QStringLiteral("recordStopped")).size(), 1) << panel->calls.join(' ').toStdString();
    EXPECT_GT(
        panel->calls.indexOf(QStringLiteral("recordStopped")), panel->calls.indexOf(QStringLiteral("addMediaFile(0)")));

    panel->calls.clear();
    screen->button("btnCameraCutScreen")->click();
    // The whole list is compared, so a snapshot must cause no other call to the panel.
    EXPECT_EQ(panel->calls, QStringList {QStringLiteral("addMediaFile(1)")});
    ASSERT_TRUE(QFileInfo::exists(panel->lastMediaFile));
    QLabel* notice = screen->preview()->tipLabel();
    EXPECT_TRUE(notice->isVisible());
    // The beginning and the end are checked apart, since the folder between them differs from run
    // to run.
    EXPECT_TRUE(notice->text().startsWith(QStringLiteral("Photo saved\n"))) << notice->text().toStdString();
    EXPECT_TRUE(notice->text().endsWith(QFileInfo(panel->lastMediaFile).fileName())) << notice->text().toStdString();
    // The notice is placed inside the preview. With a long path it could otherwise reach past the
    // edge and be cut.
    EXPECT_TRUE(screen->preview()->rect().contains(notice->geometry()));
}

TEST_F(CameraMainUITest, CloseHidesToTheTrayOrAsksToQuit)
{
    start("Desk Cam=YUYV 1280x720@30");
    QSignalSpy quit(screen, &CameraMainUI::closeActionTriggered);
    ASSERT_TRUE(screen->isVisible());
    // The setting is changed between the two calls on the same screen, so it has to be read at the
    // time of closing.
    SettingConfig::instance().m_closeToTray = true;
    screen->clickedClosed();
    EXPECT_FALSE(screen->isVisible());
    EXPECT_EQ(quit.count(), 0);
    SettingConfig::instance().m_closeToTray = false;
    screen->clickedClosed();
    // In the second case the screen only asks: it sends its signal, and quitting is left to
    // whoever is connected.
    EXPECT_EQ(quit.count(), 1);
}

// The hot key toggles what the screen remembers, not what the window shows:
// after the window was shown by other means, the next press shows it again.
TEST_F(CameraMainUITest, HotKeyToggleFollowsItsRememberedFlag)
{
    start("Desk Cam=YUYV 1280x720@30");
    ASSERT_TRUE(screen->isVisible());
    // The flag goes from shown to hidden. The show() below does not touch it, so the second press
    // turns it to shown although the window is visible already, and the third one hides the
    // window.
    screen->showSwitch();
    EXPECT_FALSE(screen->isVisible());
    screen->show();
    screen->showSwitch();
    EXPECT_TRUE(screen->isVisible());
    screen->showSwitch();
    EXPECT_FALSE(screen->isVisible());
}

TEST_F(CameraMainUITest, BigButtonTipsShowOnlyInTheVerticalLayout)
{
    start("Desk Cam=YUYV 1280x720@30");
    OVButton* camera = screen->button("btnCamera");
    // The screen sees the button's enter and leave events as an event filter. Installing the same
    // filter again does not make it run twice.
    camera->installEventFilter(screen);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(camera, &enter);
    OVToolTips* tip = screen->findChild<OVToolTips*>();
    // The tip may not have been made yet, and that counts as not shown.
    EXPECT_TRUE(tip == nullptr || !tip->isVisible());

    // The checked layout button is how the screen knows that it is in the vertical layout.
    screen->button("btnChangeMode")->setChecked(true);
    struct {
        bool checked;
        const char* text;
    } cases[] = {{false, "Turn on the camera"}, {true, "Turn off the camera"}};
    for (const auto& c : cases) {
        camera->setChecked(c.checked);
        QApplication::sendEvent(camera, &enter);
        tip = screen->findChild<OVToolTips*>();
        ASSERT_NE(tip, nullptr);
        EXPECT_TRUE(tip->isVisible());
        EXPECT_EQ(tip->tipText(), QString::fromLatin1(c.text));
        // The tip hangs under the button with their middles in line. For a button 90 wide and a
        // tip 130 wide the offset is (90 - 130) / 2 = -20, so the tip begins 20 pixels to the left
        // of the button.
        const QPoint below = camera->mapToGlobal(QPoint(0, camera->height()));
        EXPECT_EQ(tip->pos(), QPoint(below.x() + (camera->width() - tip->width()) / 2, below.y()));
    }
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(camera, &leave);
    EXPECT_FALSE(tip->isVisible());
}

// A sound server of our own with a sink and a microphone: the first devices
// listed are what a fresh profile keeps.
TEST_F(CameraMainUITest, FreshProfileStoresTheFirstMicrophoneAndSpeaker)
{
    // Started before the screen, which looks for its devices as it comes up, and kept until the
    // end of the test so that the lists read below are from the same server.
    PulseTestServer server;
    if (!server.running())
        GTEST_SKIP() << "no sound server here";
    start("Desk Cam=YUYV 1280x720@30");
    // The lists are asked for in the test too, so the expected names are those of this machine's
    // server and not fixed ones.
    std::vector<KalaOK::DeviceMsg> microphones;
    holder().kalaOK()->EnumAudioCaptureDevice(microphones);
    std::vector<PlayFileControl::DeviceMsg> speakers;
    holder().playFileControl()->EnumAudioRendererDevice(speakers);
    ASSERT_FALSE(microphones.empty());
    ASSERT_FALSE(speakers.empty());

    QSettings stored(SettingConfig::settingFilePath(), QSettings::IniFormat);
    const QString mic = QString::fromStdWString(microphones.front().displayName);
    const QString speaker = QString::fromStdWString(speakers.front().displayName);
    EXPECT_EQ(SettingConfig::instance().micDevice(), mic);
    EXPECT_EQ(SettingConfig::instance().loudspeakerDevice(), speaker);
    // Looks through the values of all keys, so the test does not depend on the names under which
    // the devices are stored.
    const QStringList keys = stored.allKeys();
    bool micWritten = false, speakerWritten = false;
    for (const QString& key : keys) {
        // Once true it stays true, so a later key with another value cannot undo the find.
        micWritten = micWritten || stored.value(key).toString() == mic;
        speakerWritten = speakerWritten || stored.value(key).toString() == speaker;
    }
    EXPECT_TRUE(micWritten);
    EXPECT_TRUE(speakerWritten);
}

} // namespace

TEST_F(CameraMainUITest, LiveEffectsButtonOpensTheWindowBesideTheScreenAndHidesItAgain)
{
    start("Desk Cam=YUYV 1280x720@30");
    OVButton* effects = screen->button("btnLiveEffects");
    // The window is made at the first press, so a screen whose effects are not used does without
    // it.
    ASSERT_EQ(screen->liveEffectWindow(), nullptr);

    QTest::mouseClick(effects, Qt::LeftButton);
    specialeffects* window = screen->liveEffectWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // Without a parent it is a window of its own, which can stand beside the screen and not inside
    // it.
    EXPECT_EQ(window->parent(), nullptr);
    // Placed at the content's width in the screen's own coordinates, bottoms level.
    const QPoint corner = screen->mapToGlobal(QPoint(screen->contentContainer()->width(), screen->height()));
    EXPECT_EQ(window->x(), corner.x());
    // y() plus height() is the first row below the window, which has to match the mapped bottom of
    // the screen.
    EXPECT_EQ(window->y() + window->height(), corner.y());

    QTest::mouseClick(effects, Qt::LeftButton);
    EXPECT_FALSE(effects->isChecked());
    EXPECT_FALSE(window->isVisible());

    // Turned on again, the same window comes back; its close button unchecks ours.
    QTest::mouseClick(effects, Qt::LeftButton);
    // The same pointer again shows that the window was hidden and not destroyed, so what was set
    // in it can outlast a press.
    EXPECT_EQ(screen->liveEffectWindow(), window);
    EXPECT_TRUE(window->isVisible());
    window->titleBar()->closeButton()->click();
    // The window's close button has to release the button on the screen; if it stayed lit, the
    // next press would turn it off and open nothing.
    EXPECT_FALSE(effects->isChecked());
}

TEST_F(CameraMainUITest, TrackButtonOpensThePopUpAboveThePlayBarUntilThePointerLeavesIt)
{
    start("Desk Cam=YUYV 1280x720@30");
    // Brings up the play bar without a file playing, as the track button is on it.
    screen->showBottomBar(true, true);
    OVButton* track = screen->button("cameraTrackBtn");
    ASSERT_TRUE(track->isVisible());
    ASSERT_EQ(screen->musicTrackPopup(), nullptr);

    QTest::mouseClick(track, Qt::LeftButton);
    CameraMusicTrack* popup = screen->musicTrackPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->parentWidget(), screen->preview());
    // Right end of the preview, just above the play bar.
    EXPECT_EQ(popup->geometry().right(), screen->preview()->width() - 1);
    // QRect::bottom() is the last row inside the rectangle, y + height - 1, so one more is the
    // first row below it, which has to be the top of the bar. right() counts the same way, hence
    // the width minus 1 above.
    EXPECT_EQ(popup->geometry().bottom() + 1, screen->playBar()->y());
    // The setup host remembers which button opened the pop-up. The close call at the end of the
    // test relies on that to find the button to uncheck.
    EXPECT_EQ(SetupHost::instance().lastPopupButton(), track);

    // While the pointer is in the pop-up, a hide request keeps bar and pop-up.
    popup->cursorOutside = false;
    // Leaving the bar for the pop-up also makes the preview ask to hide the bar. Obeying would
    // take the pop-up away from under the pointer, so the flag holds both open; the test sets it
    // by hand instead of moving the pointer.
    screen->showBottomBar(false, false);
    EXPECT_TRUE(screen->playBar()->isVisible());
    EXPECT_TRUE(popup->isVisible());
    // Once it has left, the same request closes both and unchecks the button.
    popup->cursorOutside = true;
    screen->showBottomBar(false, false);
    EXPECT_FALSE(screen->playBar()->isVisible());
    EXPECT_FALSE(popup->isVisible());
    // The button has to go out along with the pop-up, or the next press would uncheck it instead
    // of opening the pop-up again.
    EXPECT_FALSE(track->isChecked());

    // Reopened, the pop-up's own close call goes through the setup host.
    screen->showBottomBar(true, true);
    QTest::mouseClick(track, Qt::LeftButton);
    // The pop-up is kept and shown again, so the pointer taken at the first press is still good.
    EXPECT_EQ(screen->musicTrackPopup(), popup);
    ASSERT_TRUE(popup->isVisible());
    SetupHost::instance().setMusicTrackCheck();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(track->isChecked());
}
