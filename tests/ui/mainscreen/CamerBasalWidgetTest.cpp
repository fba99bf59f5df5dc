/*
 * Checks the main camera window through its public calls: the sizes and pictures of its skin
 * layouts, its settings menu, its About box and its mode buttons. Each test gets a new window, and
 * the two tests on layout and menu read it without showing it. Where the window system takes part,
 * as with closing the box by a key, the test waits for the result instead of expecting it at once.
 */
#include "app/shell/AboutOvelaCamera.h"
#include "tests/support/TempXdgEnv.h"
#include "tests/support/WidgetTestApp.h"
#include "ui/mainscreen/CamerBasalWidget.h"
#include "widgets/OVButton.h"

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Members are built in the order written, and the window must come last: a widget needs the
// application to exist first, and the environment is set up before both.
class CamerBasalWidgetTest : public ::testing::Test {
protected:
    TempXdgEnv env;
    QApplication* app = ensureWidgetApp();
    CamerBasalWidget window;
};

TEST_F(CamerBasalWidgetTest, SkinLayoutFixesWindowBackgroundAndContent)
{
    // A new window already has the look of layout 0, before any layout is set.
    EXPECT_EQ(window.size(), QSize(1112, 682));
    EXPECT_EQ(window.contentContainer()->geometry(), QRect(6, 96, 640, 580));
    // The order matters: layout 2 comes right after 1, so that unchanged means the values of
    // layout 1 are still there.
    struct {
        int layout;
        QSize window;
        const char* skin;
        QRect content;
    } cases[] = {
        {1, {922, 652}, ":/Resources/mainui_image/vertical_skin.png", {6, 6, 450, 640}},
        {2, {922, 652}, ":/Resources/mainui_image/vertical_skin.png", {6, 6, 450, 640}}, // unknown: unchanged
        {0, {1112, 682}, ":/Resources/mainui_image/horizontal_skin.png", {6, 96, 640, 580}},
    };
    for (const auto& c : cases) {
        window.setSkinLayout(c.layout);
        EXPECT_EQ(window.size(), c.window) << c.layout;
        EXPECT_EQ(window.skinPicture(), QString::fromLatin1(c.skin)) << c.layout;
        EXPECT_EQ(window.contentContainer()->geometry(), c.content) << c.layout;
    }
}

TEST_F(CamerBasalWidgetTest, SettingsMenuIsNewEachTimeWithSettingVoiceAbout)
{
    // The caller owns each menu. Both are kept alive together, since a freed menu's address could
    // be used again and make the comparison below meaningless.
    std::unique_ptr<QMenu> first(window.createSettingMenu());
    std::unique_ptr<QMenu> second(window.createSettingMenu());
    EXPECT_NE(first.get(), second.get());
    for (QMenu* menu : {first.get(), second.get()}) {
        QStringList texts;
        for (QAction* action : menu->actions())
            texts << action->text();
        EXPECT_EQ(texts, (QStringList {QStringLiteral("Setting"), QStringLiteral("Voice"), QStringLiteral("About")}));
    }
}

TEST_F(CamerBasalWidgetTest, AboutBoxIsMadeOnceAndCentredOnTheWindow)
{
    window.move(100, 50);
    window.show();
    window.onAboutSlot();
    AboutOvelaCamera* about = window.aboutBox();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    const QPoint centred = window.mapToGlobal(
        QPoint(window.width() / 2 - about->width() / 2, window.height() / 2 - about->height() / 2));
    EXPECT_EQ(about->pos(), centred);
    // Hiding keeps the box, so the second request must bring back the same object.
    about->hide();
    window.onAboutSlot();
    EXPECT_EQ(window.aboutBox(), about);
    EXPECT_TRUE(about->isVisible());
    // Esc closes it as its close button does, and it opens again.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about, 30000));
    // The key goes to the native window, which is why the test first waits until that window is
    // exposed.
    QTest::keyClick(about->windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !about->isVisible(); }, 30000));
    window.onAboutSlot();
    EXPECT_TRUE(about->isVisible());
}

TEST_F(CamerBasalWidgetTest, HiddenModeButtonsAskForCameraMode)
{
    // The window is not shown in this test, so isVisible would be false for every child.
    // isVisibleTo tells whether the button would appear if the window did.
    EXPECT_FALSE(window.cameraModeButton()->isVisibleTo(&window));
    EXPECT_FALSE(window.liveModeButton()->isVisibleTo(&window));
    EXPECT_TRUE(window.cameraModeButton()->isChecked());
    QSignalSpy modes(&window, &CamerBasalWidget::switchModel);
    // The handler is called directly because a hidden button cannot be clicked by a user; the
    // camera button must ask for mode 1.
    window.onGroupBtnClicked(window.cameraModeButton());
    ASSERT_EQ(modes.count(), 1);
    EXPECT_EQ(modes.at(0).at(0).toInt(), 1);
}

} // namespace
