#include "tests/support/WidgetTestApp.h"
#include "ui/mainscreen/WidgetVideo.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <vector>

namespace {

QRect asRect(const PipInfo& p)
{
    return QRect(p.x, p.y, p.width, p.height);
}

QRect asRect(const PendantMoveInfo& p)
{
    return QRect(p.x, p.y, p.width, p.height);
}

class WidgetVideoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PreviewEngineLink link;
        link.pipMode = [this] { return pipMode; };
        link.captureIsInset = [] { return false; };
        link.setPipInfo = [this](const PipInfo& info) { sent.push_back(asRect(info)); };
        link.cameraRunning = [] { return true; };
        link.applicationMode = [this] { return applicationMode; };
        video.setEngineLink(link);
        video.resize(640, 480);
        video.show();
    }

    // Mouse moves arrive only while a button is held: the drag holds the left one.
    void drag(const QPoint& from, const QPoint& to)
    {
        QTest::mousePress(&video, Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), video.mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
            Qt::NoModifier);
        QApplication::sendEvent(&video, &move);
        QTest::mouseRelease(&video, Qt::LeftButton, Qt::NoModifier, to);
    }

    void wheel(const QPoint& at, int delta)
    {
        QWheelEvent event(QPointF(at), video.mapToGlobal(QPointF(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&video, &event);
    }

    QApplication* app = ensureWidgetApp();
    WidgetVideo video;
    int pipMode = 1;
    int applicationMode = 1;
    std::vector<QRect> sent;
};

TEST_F(WidgetVideoTest, HdOutputPlacesTheDefaultInsetAtTheBottomRightOfThePicture)
{
    video.setVideoSize(1280, 720);
    EXPECT_EQ(video.inset(), QRect(550, 60, 90, 67));
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), QRect(1100, 0, 180, 134));
}

TEST_F(WidgetVideoTest, WithoutPictureInPictureNoInsetIsPlaced)
{
    pipMode = 0;
    video.setVideoSize(1280, 720);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(video.inset(), QRect(0, 0, 0, 0));
}

TEST_F(WidgetVideoTest, DraggingTheInsetFarLeftStopsAtThePictureEdgeAndSendsItAtOnce)
{
    video.setVideoSize(640, 480); // fitted: the inset is sent as it is shown, y from the bottom
    ASSERT_EQ(video.inset(), QRect(460, 0, 180, 135));
    sent.clear();
    drag(QPoint(540, 400), QPoint(5, 300));
    EXPECT_EQ(video.inset().x(), 0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.back(), video.inset());
}

TEST_F(WidgetVideoTest, CornerDragsKeepTheAspectAndTheMinimumHeight)
{
    video.setVideoSize(1280, 720); // inset (550, 60, 90, 67), on screen from (550, 353)
    struct {
        const char* name;
        QPoint press;
        QPoint to;
        QRect inset;
    } cases[] = {
        {"top_left_right", {551, 354}, {571, 354}, {569, 60, 71, 52}},
        {"top_left_far_right", {551, 354}, {700, 354}, {607, 60, 33, 24}},
        {"bottom_right_up", {638, 418}, {638, 400}, {550, 79, 64, 48}},
        {"bottom_right_far_up", {638, 418}, {638, 300}, {550, 103, 32, 24}},
    };
    for (const auto& c : cases) {
        video.setInset(550, 60, 90, 67);
        drag(c.press, c.to);
        EXPECT_EQ(video.inset(), c.inset) << c.name;
        EXPECT_GE(video.inset().height(), 24) << c.name;
    }
}

TEST_F(WidgetVideoTest, WheelGrowsTheInsetAboutItsCentreAndRefusesBeyondThePicture)
{
    video.setVideoSize(640, 480);
    sent.clear();
    wheel(QPoint(550, 400), 120);
    EXPECT_EQ(video.inset(), QRect(454, -4, 192, 143));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.back(), QRect(454, -4, 192, 143));

    video.setInset(0, 0, 630, 470);
    wheel(QPoint(300, 200), 120);
    EXPECT_EQ(video.inset(), QRect(0, 0, 630, 470));
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(WidgetVideoTest, MovingAStickerAnnouncesItInOutputPixelsAndReleaseAddsNothing)
{
    pipMode = 0;
    video.setVideoSize(1280, 720);
    video.addPendant(PendantMoveInfo {QStringLiteral("hat.png"), 0, 0, 200, 100});
    ASSERT_EQ(video.pendants().size(), 1);
    EXPECT_EQ(asRect(video.pendants()[0]), QRect(0, 60, 100, 50));

    QSignalSpy moved(&video, &WidgetVideo::eMovePendant);
    QTest::mousePress(&video, Qt::LeftButton, Qt::NoModifier, QPoint(50, 85));
    QMouseEvent move(QEvent::MouseMove, QPointF(300, 200), video.mapToGlobal(QPointF(300, 200)), Qt::NoButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&video, &move);
    ASSERT_EQ(moved.count(), 1);
    const auto info = moved.at(0).at(0).value<PendantMoveInfo>();
    EXPECT_EQ(info.name, QStringLiteral("hat.png"));
    EXPECT_EQ(asRect(info), QRect(500, 230, 200, 100));
    QTest::mouseRelease(&video, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
    EXPECT_EQ(moved.count(), 1);
}

TEST_F(WidgetVideoTest, WheelShrinksAStickerOnlyWhileItStaysAtLeast36High)
{
    pipMode = 0;
    video.setVideoSize(640, 480);
    video.addPendant(PendantMoveInfo {QStringLiteral("small"), 100, 100, 40, 40});
    video.addPendant(PendantMoveInfo {QStringLiteral("large"), 200, 50, 370, 370});
    struct {
        QPoint at;
        int delta;
        const char* name;
        int height;
    } steps[] = {
        {{120, 120}, -120, "small", 38},
        {{120, 120}, -120, "small", 36},
        {{120, 120}, -120, "small", 36},
        {{400, 300}, 120, "large", 370},
    };
    for (const auto& s : steps) {
        wheel(s.at, s.delta);
        for (const PendantMoveInfo& p : video.pendants()) {
            if (p.name == QLatin1String(s.name)) {
                EXPECT_EQ(p.height, s.height) << s.name;
            }
        }
    }
}

TEST_F(WidgetVideoTest, AppliedStickersArePlacedWithTheirPictureSize)
{
    QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("hat.png"));
    QImage(50, 30, QImage::Format_ARGB32).save(picture);
    video.addPendant(PendantMoveInfo {QStringLiteral("old"), 0, 0, 10, 10});
    auto entry = [](int type, const QString& path, bool checked, int w, int h) {
        UsedFilterEntry e;
        e.EffectType = type;
        e.path = path;
        e.EffectChecked = checked;
        e.width = w;
        e.height = h;
        return e;
    };
    video.loadPendants(
        {entry(7, picture, true, 99, 99), entry(7, folder.filePath(QStringLiteral("gone.png")), true, 20, 10),
            entry(7, picture, false, 1, 1), entry(1, picture, true, 1, 1)});
    ASSERT_EQ(video.pendants().size(), 2);
    EXPECT_EQ(video.pendants()[0].name, picture);
    EXPECT_EQ(asRect(video.pendants()[0]), QRect(0, 0, 50, 30));
    EXPECT_EQ(asRect(video.pendants()[1]), QRect(0, 0, 20, 10));
    // An empty list keeps what is there.
    video.loadPendants({});
    EXPECT_EQ(video.pendants().size(), 2);
}

// A sticker restored at start and one the user adds both arrive with their
// picture's size in output pixels, before any frame told the output size, at
// the program's default size or at the client's; the pipeline is told that
// same size at the client's 1280 x 720, not one rescaled with the output.
TEST_F(WidgetVideoTest, StickersComeToThePipelineAtTheSizeTheyWereAddedWith)
{
    QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("green.png"));
    QImage(640, 360, QImage::Format_ARGB32).save(picture);
    UsedFilterEntry restored;
    restored.EffectType = 7;
    restored.path = picture;
    restored.EffectChecked = true; // the stored size stays 0,0 for a picture of the user's own
    const struct {
        const char* name;
        bool restore;
        QSize outputFirst;
    } cases[] = {
        {"restored before the first frame", true, QSize()},
        {"restored at the default output size", true, QSize(640, 480)},
        {"restored at the client's size", true, QSize(1280, 720)},
        {"added before the first frame", false, QSize()},
        {"added at the default output size", false, QSize(640, 480)},
        {"added at the client's size", false, QSize(1280, 720)},
    };
    for (const auto& c : cases) {
        WidgetVideo fresh;
        fresh.resize(640, 480);
        if (c.outputFirst.isValid())
            fresh.setVideoSize(c.outputFirst.width(), c.outputFirst.height());
        if (c.restore)
            fresh.loadPendants({restored});
        else
            fresh.addPendant(PendantMoveInfo {picture, 0, 0, 640, 360});
        QSignalSpy moved(&fresh, &WidgetVideo::eMovePendant);
        fresh.setVideoSize(1280, 720);
        fresh.setVideoSize(1280, 720);
        ASSERT_EQ(moved.count(), 2) << c.name;
        for (const QList<QVariant>& signal : moved) {
            const auto info = signal.at(0).value<PendantMoveInfo>();
            EXPECT_EQ(info.name, picture) << c.name;
            EXPECT_EQ(asRect(info), QRect(0, 0, 640, 360)) << c.name;
        }
        // On the 640 x 480 preview it covers half the width.
        ASSERT_EQ(fresh.pendants().size(), 1) << c.name;
        EXPECT_EQ(fresh.pendants()[0].width, 320) << c.name;
    }
}

TEST_F(WidgetVideoTest, DoubleClickIsReportedSoTheFullScreenViewCanOpen)
{
    QSignalSpy doubleClicks(&video, &WidgetVideo::eMouseDoubleClick);
    QTest::mouseDClick(&video, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    EXPECT_EQ(doubleClicks.count(), 1);
}

TEST_F(WidgetVideoTest, PoppedOutIgnoresPressesButNotTheWheel)
{
    video.setVideoSize(640, 480);
    video.setPoppedOut(true);
    sent.clear();
    drag(QPoint(540, 400), QPoint(5, 300));
    EXPECT_EQ(video.inset(), QRect(460, 0, 180, 135));
    EXPECT_TRUE(sent.empty());
    wheel(QPoint(550, 400), 120);
    EXPECT_EQ(video.inset(), QRect(454, -4, 192, 143));
}

TEST_F(WidgetVideoTest, CaptureSizeWithAZeroSideIsNotStored)
{
    video.setCaptureSize(1920, 1080);
    video.setCaptureSize(0, 720);
    video.setCaptureSize(1280, 0);
    EXPECT_EQ(video.captureSize(), QSize(1920, 1080));
}

TEST_F(WidgetVideoTest, ThePictureIsReturnedUpright)
{
    // A bottom-up frame: its first row is the bottom of the picture.
    QImage frame(640, 480, QImage::Format_ARGB32);
    frame.fill(Qt::blue);
    for (int y = 240; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            frame.setPixel(x, y, qRgb(255, 0, 0));
    video.setImage(frame, 640, 480);
    const QImage upright = video.currentPicture();
    EXPECT_EQ(upright.pixel(10, 10), qRgb(255, 0, 0));
    EXPECT_EQ(upright.pixel(10, 470), qRgb(0, 0, 255));
    // And that is what the widget shows.
    const QImage shown = video.grab().toImage();
    EXPECT_EQ(shown.pixel(10, 10) & 0xffffff, 0xff0000u);
    EXPECT_EQ(shown.pixel(10, 470) & 0xffffff, 0x0000ffu);
}

TEST_F(WidgetVideoTest, LiveModePaintsASmallerFrameTopLeftOnBlack)
{
    applicationMode = 2;
    QImage frame(320, 240, QImage::Format_ARGB32);
    frame.fill(Qt::red);
    video.setImage(frame, 640, 480);
    const QImage shown = video.grab().toImage();
    EXPECT_EQ(shown.pixel(10, 10) & 0xffffff, 0xff0000u);
    EXPECT_EQ(shown.pixel(600, 400) & 0xffffff, 0x000000u);
}

} // namespace
