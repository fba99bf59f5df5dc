/*
 * Tests the colour dialog through its sliders, buttons and signals. The fixture builds a new
 * dialog per test and then a Recorder, which turns the dialog's value signals into lines of text;
 * a test acts, calls take() and compares the lines with the expected ones, order included. Tests
 * that need the mouse, the keys or a screenshot first show the dialog and wait until its window is
 * exposed.
 */
#include "ui/effects/MoreVideoSetting.h"

#include "tests/ui/effects/EffectWidgetsSupport.h"
#include "tests/support/TempXdgEnv.h"

#include "widgets/OVButton.h"
#include "widgets/TitleBar.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Every value signal of the dialog as "name value", in emission order.
class Recorder : public QObject {
public:
    explicit Recorder(MoreVideoSetting& d)
    {
        // The inner brackets make a std::string of the blank and the number first; name + " "
        // alone would add two pointers and not compile. Hue at 180 gives "hue 180".
        auto hook = [this](const char* name) { return [this, name](int v) { lines.push_back(name + (" " + std::to_string(v))); }; };
        connect(&d, &MoreVideoSetting::HueModiyEffect, this, hook("hue"));
        connect(&d, &MoreVideoSetting::SaturationModiyEffect, this, hook("saturation"));
        connect(&d, &MoreVideoSetting::CyanModiyEffect, this, hook("cyan"));
        connect(&d, &MoreVideoSetting::MagentaModiyEffect, this, hook("magenta"));
        connect(&d, &MoreVideoSetting::YellowModiyEffect, this, hook("yellow"));
        connect(&d, &MoreVideoSetting::eContrastChange, this, hook("contrast"));
        connect(&d, &MoreVideoSetting::eStateChanged, this, [this] { lines.push_back("state"); });
    }
    // Empties the list too, so the next check sees just what came after this call.
    std::vector<std::string> take() { return std::exchange(lines, {}); }
    std::vector<std::string> lines;
};

using Lines = std::vector<std::string>;

class ColourDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureWidgetApp();
        dialog = std::make_unique<MoreVideoSetting>();
        // Connected after the dialog is built, so signals sent during construction are not
        // recorded.
        recorder = std::make_unique<Recorder>(*dialog);
    }
    QSlider* slider(const char* name) { return dialog->findChild<QSlider*>(QLatin1String(name)); }
    QPushButton* button(const char* name) { return dialog->findChild<QPushButton*>(QLatin1String(name)); }

    TempXdgEnv env;
    std::unique_ptr<MoreVideoSetting> dialog;
    std::unique_ptr<Recorder> recorder;
};

} // namespace

TEST_F(ColourDialog, SetValuesClampsAndSignalsOnlyChanges)
{
    for (const char* name : {"CyanSlider", "MagentaSlider", "YellowSlider", "ContrastSlider", "SaturationSlider", "HueSlider"})
        EXPECT_EQ(slider(name)->value(), 0) << name;
    EXPECT_TRUE(recorder->take().empty());

    // The numbers are hue, saturation, cyan, magenta, yellow and contrast. 500 is cut to 180, -150
    // to -100, 300 to 200 and 101 to 100; -7 passes unchanged, and yellow stays at 0 and so sends
    // nothing.
    dialog->setMoreSettingData({500, -150, 300, -7, 0, 101, QStringLiteral("/ignored.png")});
    EXPECT_EQ(recorder->take(), (Lines{"hue 180", "saturation -100", "cyan 200", "magenta -7", "contrast 100"}));
    // These are the values the sliders hold after clamping, so nothing changes and nothing is
    // sent.
    dialog->setMoreSettingData({180, -100, 200, -7, 0, 100, QString()});
    EXPECT_TRUE(recorder->take().empty());
}

TEST_F(ColourDialog, ResetButtonsAndResetAll)
{
    dialog->RecoverAllChanged(); // all at 0: nothing at all
    EXPECT_TRUE(recorder->take().empty());
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get(), 30000));
    // The slider is at 0 already: there is no value signal, but eStateChanged still comes.
    QTest::mouseClick(button("btnRecover1"), Qt::LeftButton);
    EXPECT_EQ(recorder->take(), (Lines{"state"}));

    dialog->setMoreSettingData({10, 20, 30, 40, 50, 60, QString()});
    recorder->take();
    QTest::mouseClick(button("btnRecover1"), Qt::LeftButton);
    QTest::mouseClick(button("btnRecover6"), Qt::LeftButton);
    EXPECT_EQ(recorder->take(), (Lines{"cyan 0", "state", "hue 0", "state"}));
    QTest::mouseClick(button("RecoverAllBtn"), Qt::LeftButton);
    // Cyan and hue are at 0 already from their own buttons, which leaves four sliders to report.
    // Resetting them together sends no eStateChanged.
    EXPECT_EQ(recorder->take(), (Lines{"saturation 0", "contrast 0", "magenta 0", "yellow 0"}));
}

// OK, the close button and Esc each hand the values back and close.
TEST_F(ColourDialog, CloseButtonAndEscSaveLikeOk)
{
    QSignalSpy saved(dialog.get(), &MoreVideoSetting::eSaveMoreSettingData);
    for (const char* way : {"ok", "close", "esc"}) {
        SCOPED_TRACE(way);
        dialog->setMoreSettingData({-1, 2, -3, 4, -5, 6, QStringLiteral("/kept/nowhere.png")});
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get(), 30000));
        // Esc goes to the window, as a key press from the system would; the clicks go straight to
        // the buttons.
        if (way == std::string("esc"))
            QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
        else
            QTest::mouseClick(
                way == std::string("close") ? dialog->titleBar()->closeButton() : button("btnSure"), Qt::LeftButton);
        EXPECT_FALSE(dialog->isVisible());
    }
    ASSERT_EQ(saved.count(), 3);
    for (const auto& args : saved) {
        const video_setting_effect v = args[0].value<video_setting_effect>();
        // The six numbers come back as they were set, but the picture path does not: the last
        // field is empty.
        EXPECT_EQ(v, (video_setting_effect{-1, 2, -3, 4, -5, 6, QString()}));
    }
}

TEST_F(ColourDialog, KeysMoveTheFocusedSliderOneStepAtATime)
{
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get(), 30000));
    QSlider* contrast = slider("ContrastSlider");
    contrast->setFocus();
    QTest::keyClick(contrast, Qt::Key_Right);
    QTest::keyClick(contrast, Qt::Key_Right);
    EXPECT_EQ(recorder->take(), (Lines{"contrast 1", "contrast 2"}));
    // A drag sends every value on the way, before the release.
    QSlider* hue = slider("HueSlider");
    // With the slider held down, each new position counts as a value at once. At the release the
    // value is 6 already, so letting go has nothing left to send.
    hue->setSliderDown(true);
    hue->setSliderPosition(5);
    hue->setSliderPosition(6);
    EXPECT_EQ(recorder->take(), (Lines{"hue 5", "hue 6"}));
    hue->setSliderDown(false);
    EXPECT_TRUE(recorder->take().empty());
}

TEST_F(ColourDialog, LooksRight)
{
    dialog->setMoreSettingData({-60, 30, 120, -80, 0, 25, QString()});
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get(), 30000));
    EXPECT_EQ(dialog->size(), QSize(492, 377));
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_FALSE(dialog->titleBar()->minButton()->isVisible());
    saveScreenshot(dialog.get(), "colour-dialog");
}
