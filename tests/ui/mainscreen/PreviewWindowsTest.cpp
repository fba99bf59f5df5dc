/*
 * Runs the pop-out and the full-screen view against the real video pipeline and reads back what
 * they paint. A feeder pushes a solid picture into the pipeline, whose callback hands each preview
 * frame to the GUI thread, where the fixture notes its size and passes it on to the window under
 * test. Nothing arrives unless the event loop runs, so the tests wait with qWaitFor and never
 * sleep blindly. The plain FullScreenView tests need no pipeline and check layout and timing
 * alone.
 */
#include "ui/mainscreen/CameraPopupWidget.h"
#include "ui/mainscreen/PlayCameraFullSreen.h"

#include "app/shell/HalvaneInterface.h"
#include "platform/win32/NamedMutex.h"
#include "src/base/CallbackImg.h"
#include "src/pipeline/VideoDataProcess.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/EngineFrameFeeder.h"
#include "tests/support/TempXdgEnv.h"
#include "tests/support/WidgetTestApp.h"
#include "tests/ui/mainscreen/PopupOwner.h"
#include "ui/mainscreen/WidgetVideo.h"
#include "widgets/OVButton.h"
#include "widgets/OvTimerLabel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <boost/make_shared.hpp>

#include <mutex>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// Both the colour fed in and the colour expected back in the windows.
const QColor kOrange(250, 120, 20);

// The picture is 16:9, so it gets bars in a 4:3 preview. The checks therefore look at the centre,
// which the picture covers in any layout.
QImage solidPicture(const QColor& colour)
{
    QImage picture(1280, 720, QImage::Format_ARGB32);
    picture.fill(colour);
    return picture;
}

// The engine's pipeline in the engine holder, on a frame area of this test's
// own, with the preview frames it hands out counted on the GUI thread.
class PipelineFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureWidgetApp();
        // The pipeline reaches the virtual camera's filter through its registration.
        const std::string versionDir = VANTIRO_VERSION_DIR;
        ASSERT_EQ(ChildProcess::run(versionDir + "/regsvr", {"/s", versionDir + "/libSorvex.so"}), 0);
        // The process id keeps runs that happen at the same time from sharing one frame area.
        shmName = "vantiro-mainscreen2-" + std::to_string(getpid());
        // Set before the pipeline is built, so that the name is in the environment from its
        // constructor on.
        setenv("VANTIRO_SHM_NAME", shmName.c_str(), 1);
        pipeline = boost::make_shared<VideoDataProcess>();
        HalvaneInterface::instance().videoDataProcess() = pipeline;
        pipeline->setVideoDataCallback([this](boost::shared_ptr<CallbackImg> frame) {
            // The queued call moves the work to the thread of qApp, where widgets may be touched.
            // The lambda holds its own shared pointer, so the frame lives until the event is
            // delivered.
            QMetaObject::invokeMethod(qApp, [this, frame] { onFrame(frame); }, Qt::QueuedConnection);
        });
    }
    void TearDown() override
    {
        // The feeder refers to the pipeline and has to go first. Then the callback that captures
        // this fixture is cleared, and only then are the two references to the pipeline dropped,
        // the holder's and the fixture's.
        feeder.reset();
        pipeline->setVideoDataCallback({});
        HalvaneInterface::instance().videoDataProcess().reset();
        pipeline.reset();
        shm_unlink(("/" + shmName).c_str());
        unsetenv("VANTIRO_SHM_NAME");
    }
    void startFeeding(const QColor& colour)
    {
        feeder = std::make_unique<EngineFrameFeeder<VideoDataProcess>>(*pipeline, solidPicture(colour));
    }
    bool waitForPreviewSize(const QSize& size)
    {
        // qWaitFor runs the event loop, which is what delivers the queued frames that update
        // lastSize. It gives false after ten seconds without a match.
        return QTest::qWaitFor([&] { return lastSize == size; }, 10000);
    }

    // Optional hook for a test to pass frames to its window. It is called on the GUI thread, after
    // lastSize is updated.
    std::function<void(const boost::shared_ptr<CallbackImg>&)> onEachFrame;
    QSize lastSize;

    // Members are built in this order and before SetUp, so the environment and the mutex are there
    // when the pipeline starts, and they outlast it.
    TempXdgEnv env;
    NamedMutex instance {"OvVCamRun"};
    std::string shmName;
    boost::shared_ptr<VideoDataProcess> pipeline;
    std::unique_ptr<EngineFrameFeeder<VideoDataProcess>> feeder;

private:
    void onFrame(const boost::shared_ptr<CallbackImg>& frame)
    {
        lastSize = QSize(frame->previewWidth, frame->previewHeight);
        if (onEachFrame)
            onEachFrame(frame);
    }
};

QColor centreColour(QWidget* w)
{
    // grab() paints the widget into a pixmap, so the result does not depend on other windows
    // covering it.
    const QImage shot = w->grab().toImage();
    return shot.pixelColor(shot.width() / 2, shot.height() / 2);
}

// Allows a difference of 6 per channel and ignores alpha: a green of 120 matches 114 to 126.
bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6
        && std::abs(a.blue() - b.blue()) <= 6;
}

} // namespace

using PopoutTest = PipelineFixture;

TEST_F(PopoutTest, SizesFollowTheLayoutAndThePipelineRendersAtThem)
{
    PopupOwner owner;
    CameraPopupWidget popout(nullptr, nullptr);
    QObject::connect(popout.closeButton(), &QPushButton::clicked, &owner, &PopupOwner::onClosePopupScreenClicked);
    popout.onShowCloseBtn(true);
    startFeeding(kOrange);
    // Before setPreviewSize is called, frames have the main preview's horizontal size.
    ASSERT_TRUE(waitForPreviewSize(QSize(640, 480)));

    // The steps share one pop-out and build on each other, so their order matters. Closing changes
    // only the frame size: the second step still expects the 270 x 480 window of the first while
    // frames return to 640 x 480. The close button stays 30 pixels from the right edge, as in 270
    // - 30 = 240.
    struct Case {
        bool popped, horizontal;
        QSize window;
        QPoint close;
        QSize frames;
    } cases[] = {
        {true, false, QSize(270, 480), QPoint(240, 0), QSize(270, 480)},
        {false, true, QSize(270, 480), QPoint(240, 0), QSize(640, 480)}, // closing leaves the pop-out as it was
        {true, true, QSize(480, 360), QPoint(450, 0), QSize(480, 360)},
        {false, false, QSize(480, 360), QPoint(450, 0), QSize(360, 640)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("popped %1 horizontal %2").arg(c.popped).arg(c.horizontal).toStdString());
        popout.setPreviewSize(c.popped, c.horizontal);
        EXPECT_EQ(popout.size(), c.window);
        EXPECT_EQ(popout.closeButton()->pos(), c.close);
        EXPECT_TRUE(waitForPreviewSize(c.frames));
    }

    // click() emits clicked before it returns, and the receiver lives in the same thread, so the
    // count can be read at once.
    popout.closeButton()->click();
    EXPECT_EQ(owner.closes, 1);
    EXPECT_TRUE(popout.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(PopoutTest, FramesShowInThePopoutAndItsPreviewIgnoresTheMouse)
{
    CameraPopupWidget popout(nullptr, nullptr);
    popout.setPreviewSize(true, true);
    // The hook is set before feeding starts, so the first frame already reaches the pop-out.
    onEachFrame = [&](const boost::shared_ptr<CallbackImg>& frame) { popout.showFrame(frame); };
    popout.show();
    startFeeding(kOrange);
    ASSERT_TRUE(waitForPreviewSize(QSize(480, 360)));
    // A frame of the right size may be noted before the preview holds one, so this is waited for
    // separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return popout.preview()->hasFrame(); }, 30000));
    EXPECT_TRUE(near(centreColour(popout.preview()), kOrange)) << centreColour(popout.preview()).name().toStdString();
    // (240, 180) is the middle of the 480 x 360 picture.
    EXPECT_TRUE(near(popout.currentPicture().pixelColor(240, 180), kOrange));
    saveScreenshot(&popout, "popout-live");

    // A drag on the pop-out's preview moves no inset.
    const QRect insetBefore = popout.preview()->inset();
    QTest::mousePress(popout.preview(), Qt::LeftButton, {}, QPoint(400, 300));
    QTest::mouseMove(popout.preview(), QPoint(100, 100));
    QTest::mouseRelease(popout.preview(), Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(popout.preview()->inset(), insetBefore);
}

using FullScreenTest = PipelineFixture;

TEST_F(FullScreenTest, ShowsLiveFramesAndLeavesOnEscOrDoubleClick)
{
    PlayCameraFullSreen full(nullptr);
    onEachFrame = [&](const boost::shared_ptr<CallbackImg>& frame) { full.showFrame(frame); };
    // This flag comes back as the argument of ehideFullScreen, which is checked after Esc.
    full.setReturnFlag(true);
    full.showFull(false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&full, 30000));
    EXPECT_TRUE(full.openCameraButton()->isHidden());
    startFeeding(kOrange);
    ASSERT_TRUE(QTest::qWaitFor([&] { return full.preview()->hasFrame(); }, 10000));
    // Lets events that are already pending run before the view is grabbed.
    QTest::qWait(0);
    EXPECT_TRUE(near(centreColour(full.preview()), kOrange)) << centreColour(full.preview()).name().toStdString();
    EXPECT_TRUE(near(full.currentPicture().pixelColor(320, 240), kOrange));
    saveScreenshot(&full, "fullscreen-live");

    QSignalSpy hide(&full, &PlayCameraFullSreen::ehideFullScreen);
    // Another key must not leave the view, so the single signal after Esc is known to come from
    // Esc.
    QTest::keyClick(&full, Qt::Key_A);
    EXPECT_EQ(hide.size(), 0);
    QTest::keyClick(&full, Qt::Key_Escape);
    ASSERT_EQ(hide.size(), 1);
    EXPECT_TRUE(hide[0][0].toBool());
    // The preview's signal is emitted directly, which tests the connection from the preview to the
    // view without depending on click timing.
    emit full.preview()->eMouseDoubleClick();
    EXPECT_EQ(hide.size(), 2);
}

// The window manager gives the view the screen's size after it asked for
// it: the hint and the open-camera button follow the size the view has.
TEST(FullScreenView, TheEscHintAndTheOpenCameraButtonFollowTheViewsSize)
{
    // There is no fixture here, so the QApplication has to be made before the first widget.
    ensureWidgetApp();
    PlayCameraFullSreen full(nullptr);
    full.showFull(true);
    EXPECT_FALSE(full.escLabel()->text().isEmpty()) << "the hint says how to leave";
    for (const QSize size : {QSize(800, 600), QSize(1920, 1080), QSize(1280, 1024)}) {
        full.resize(size);
        ASSERT_TRUE(QTest::qWaitFor([&] { return full.size() == size; }, 10000)) << size.width();
        // At 800 x 600 the hint belongs at ((800 - 605) / 2, 600 / 4) = (97, 150) and the button
        // at (310, 272), with integer division cutting the halves.
        EXPECT_EQ(full.escLabel()->pos(), QPoint((size.width() - 605) / 2, size.height() / 4)) << size.width();
        EXPECT_EQ(full.openCameraButton()->pos(), QPoint((size.width() - 180) / 2, (size.height() - 55) / 2))
            << size.width();
    }
}

TEST(FullScreenView, EscHintHidesFourSecondsAfterTheLastEntry)
{
    ensureWidgetApp();
    PlayCameraFullSreen full(nullptr);
    full.showFull(true);
    ASSERT_NE(full.escHideTimer(), nullptr);
    EXPECT_EQ(full.escHideTimer()->interval(), 4000);
    EXPECT_TRUE(full.escLabel()->isVisible());
    // No source: the open-camera button sits in the middle of the screen.
    const QSize screen = full.size();
    EXPECT_TRUE(full.openCameraButton()->isVisible());
    EXPECT_EQ(full.openCameraButton()->pos(), QPoint((screen.width() - 180) / 2, (screen.height() - 55) / 2));
    EXPECT_EQ(full.escLabel()->y(), screen.height() / 4);

    // Connected after the first entry but before the event loop runs again, so no timeout can be
    // missed.
    QSignalSpy fired(full.escHideTimer(), &QTimer::timeout);
    // A second entry restarts the four seconds.
    QElapsedTimer clock;
    clock.start();
    // Stays -1 if the timer fires before the second entry took place, and the check after the wait
    // then fails.
    qint64 secondEntry = -1;
    QTimer::singleShot(1000, &full, [&] {
        secondEntry = clock.elapsed();
        // The argument also changes from true to false, which is why the open-camera button is
        // expected to be hidden at the end.
        full.showFull(false);
    });
    ASSERT_TRUE(fired.wait(20000)); // a bound only
    ASSERT_GE(secondEntry, 1000);
    // Coarse timers may fire up to 5 % early: 3800 ms after the second entry
    // at the soonest, where the first entry's time would end before 4200 ms.
    EXPECT_GE(clock.elapsed(), secondEntry + 3800) << "the hint went at the first entry's time";
    EXPECT_FALSE(full.escLabel()->isVisible());
    EXPECT_FALSE(full.escHideTimer()->isActive());
    EXPECT_TRUE(full.openCameraButton()->isHidden());

    // The flag decides whether the label shows: false brings it up with the time, true takes it
    // away again.
    full.setRecordTime(QTime(0, 0, 7), false);
    EXPECT_TRUE(full.recordTimeLabel()->isVisible());
    full.setRecordTime(QTime(), true);
    EXPECT_FALSE(full.recordTimeLabel()->isVisible());
}

