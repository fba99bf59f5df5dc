#include "ui/panels/CameraScreenCapture.h"

#include "app/settings/SettingConfig.h"
#include "tests/ui/panels/PanelTestSupport.h"
#include "widgets/OVButton.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QSettings>
#include <QTest>

namespace {

struct Recorder {
    QStringList calls;
    CameraScreenCapture::Control control()
    {
        CameraScreenCapture::Control c;
        c.startScreenCapture = [this](int kind, bool force) {
            calls << QStringLiteral("start %1 %2").arg(kind).arg(force ? "force" : "remember");
        };
        c.stopScreenCapture = [this] { calls << QStringLiteral("stop"); };
        return c;
    }
};

void storeKind(const QVariant& kind)
{
    QSettings settings(SettingConfig::settingFilePath(), QSettings::IniFormat);
    if (kind.isValid())
        settings.setValue(QStringLiteral("ScreenCaptureType/type"), kind);
}

// The stored kind picks the same button in both groups and starts nothing;
// a kind no button stands for is an area, and so is a missing one.
TEST(CaptureTab, StoredKindSelectsBothGroups)
{
    PanelEnv env;
    struct Case {
        QVariant stored;
        int kind;
    };
    for (const Case& c : {Case {QVariant(), 2}, Case {1, 1}, Case {0, 0}, Case {7, 2}, Case {-1, 2},
             Case {QStringLiteral("x"), 2}}) {
        storeKind(c.stored);
        Recorder recorder;
        CameraScreenCapture page(nullptr, recorder.control());
        EXPECT_EQ(page.currentKind(), c.kind) << c.stored.toString().toStdString();
        EXPECT_EQ(page.bigButtons()->checkedId(), c.kind);
        EXPECT_EQ(page.smallButtons()->checkedId(), c.kind);
        EXPECT_TRUE(recorder.calls.isEmpty());
    }
}

// Clicks in either group keep the groups together and tell the main screen
// a new kind only; the start button starts the chosen kind and stops.
TEST(CaptureTab, ClicksReachTheMainScreen)
{
    PanelEnv env;
    storeKind(1);
    Recorder recorder;
    CameraScreenCapture page(nullptr, recorder.control());
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, 30000));

    QTest::mouseClick(page.startButton(), Qt::LeftButton);
    EXPECT_EQ(recorder.calls, QStringList {QStringLiteral("start 1 force")});
    recorder.calls.clear();

    QTest::mouseClick(page.bigButtons()->button(0), Qt::LeftButton);
    EXPECT_EQ(page.smallButtons()->checkedId(), 0);
    QTest::mouseClick(page.smallButtons()->button(0), Qt::LeftButton); // already chosen
    QTest::mouseClick(page.smallButtons()->button(2), Qt::LeftButton);
    EXPECT_EQ(page.bigButtons()->checkedId(), 2);
    EXPECT_EQ(recorder.calls, (QStringList {QStringLiteral("start 0 remember"), QStringLiteral("start 2 remember")}));
    recorder.calls.clear();

    QTest::mouseClick(page.startButton(), Qt::LeftButton);
    EXPECT_EQ(recorder.calls, QStringList {QStringLiteral("stop")});
    recorder.calls.clear();

    // The main screen ends the capture elsewhere: the button follows, and
    // nothing is called back.
    QTest::mouseClick(page.startButton(), Qt::LeftButton);
    recorder.calls.clear();
    page.setStartChecked(false);
    EXPECT_FALSE(page.startButton()->isChecked());
    EXPECT_TRUE(recorder.calls.isEmpty());
    QTest::mouseClick(page.startButton(), Qt::LeftButton);
    EXPECT_EQ(recorder.calls, QStringList {QStringLiteral("start 2 force")});
    saveScreenshot(&page, "capture-tab");
}

// The start buttons (capture and live push, both languages) read Stop while
// they are checked: the checked frames carry another word than the others.
TEST(CaptureTab, StartButtonsReadStopWhileRunning)
{
    PanelEnv env;
    const auto whiteInk = [](const QImage& strip, int frame) {
        const int width = strip.width() / 8;
        QList<bool> ink;
        for (int y = 0; y < strip.height(); ++y)
            for (int x = 0; x < width; ++x) {
                const QRgb p = strip.pixel(frame * width + x, y);
                ink << (qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200);
            }
        return ink;
    };
    for (const char* path : {":/Resources/english_image/startrecod.png", ":/Resources/submainui_image/startrecod.png",
             ":/Resources/english_image/btnPushStream.png", ":/Resources/submainui_image/btnPushStream.png"}) {
        const QImage strip = QImage(QString::fromLatin1(path)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(strip.width() % 8, 0) << path;
        const QList<bool> start = whiteInk(strip, 0);
        const QList<bool> hovered = whiteInk(strip, 1);
        const QList<bool> stop = whiteInk(strip, 4);
        const auto differing = [](const QList<bool>& a, const QList<bool>& b) {
            int n = 0;
            for (int i = 0; i < a.size(); ++i)
                n += a[i] != b[i];
            return n;
        };
        const int inked = static_cast<int>(start.count(true));
        EXPECT_GT(inked, 30) << path;
        EXPECT_LT(differing(start, hovered), inked / 10) << path << ": the same word on another ground";
        EXPECT_GT(differing(start, stop), inked / 3) << path << ": another word when checked";
    }
    Recorder recorder;
    CameraScreenCapture page(nullptr, recorder.control());
    page.setStartChecked(true);
    EXPECT_EQ(page.startButton()->iconFrameIndex(), 4);
}

} // namespace
