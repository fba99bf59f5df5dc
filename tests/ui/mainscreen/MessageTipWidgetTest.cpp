/*
 * Drives the message box and the camera update prompt the way a user does, with clicks, keys and a
 * drag, and checks the outcome through signals, visibility, geometry and the log. A box is built
 * with a mode that picks its buttons, gets its three text lines and is then shown. Closing it
 * emits one eIsAgree with the answer. The spies are connected before the input is sent, because
 * the answer is emitted while the click or key is being handled.
 */
#include "platform/tracewell/Logger.h"
#include "tests/support/TempXdgEnv.h"
#include "tests/support/WidgetTestApp.h"
#include "ui/mainscreen/CameraUpdateTip.h"
#include "ui/mainscreen/MessageTipWidget.h"
#include "widgets/OVButton.h"
#include "widgets/TitleBar.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Members are built before each test body, so the environment and the QApplication exist before
// the first widget is created.
class MessageTipWidgetTest : public ::testing::Test {
protected:
    TempXdgEnv env;
    QApplication* app = ensureWidgetApp();
};

TEST_F(MessageTipWidgetTest, ModeDecidesTheButtons)
{
    // Mode 7 has no layout of its own and ends up like mode 2, with the sure button alone.
    struct {
        int mode;
        bool sure, modify, ok, cancel;
    } cases[] = {
        {0, true, true, false, false},
        {1, false, false, true, true},
        {2, true, false, false, false},
        {7, true, false, false, false},
    };
    for (const auto& c : cases) {
        MessageTipWidget tip(nullptr, c.mode);
        // isVisibleTo asks whether the button would show if the box did, so the box need not be
        // shown here. Plain isVisible would be false for every button.
        EXPECT_EQ(tip.sureButton()->isVisibleTo(&tip), c.sure) << c.mode;
        EXPECT_EQ(tip.modifyButton()->isVisibleTo(&tip), c.modify) << c.mode;
        EXPECT_EQ(tip.okButton()->isVisibleTo(&tip), c.ok) << c.mode;
        EXPECT_EQ(tip.cancelButton()->isVisibleTo(&tip), c.cancel) << c.mode;
        EXPECT_EQ(tip.size(), QSize(292, 172));
        EXPECT_EQ(tip.windowModality(), Qt::ApplicationModal);
    }
}

TEST_F(MessageTipWidgetTest, ALongLineShowsWholeInsideTheBoxAndTheNextTextStartsAfresh)
{
    MessageTipWidget tip(nullptr, 1);
    const QString longLine = QStringLiteral("Restart the program for this to take effect!");
    tip.setTexts(QString(), longLine, QString(), false);
    const auto* line = tip.findChild<QLabel*>(QStringLiteral("lbText_2"));
    ASSERT_NE(line, nullptr);
    // The text must fit the label in the font the label has after setTexts, so either a smaller
    // font or a wider label satisfies this.
    EXPECT_LE(QFontMetrics(line->font()).horizontalAdvance(longLine), line->width());
    // QRect::right() is x + width - 1, so the last column inside a box 292 wide is 291.
    EXPECT_LE(line->geometry().right(), tip.width() - 1);
    EXPECT_GE(line->x(), 70) << "the line stays clear of the icon";
    saveScreenshot(&tip, "tip-long-line");

    // lbText_1 was given an empty text, so its font serves as the reference for the unadjusted
    // size.
    const QFont normal = tip.findChild<QLabel*>(QStringLiteral("lbText_1"))->font();
    tip.setTexts(QString(), QStringLiteral("clear all photo"), QString(), false);
    EXPECT_EQ(line->font(), normal);
    // A short text must undo whatever the long one changed, or the box would carry the old font
    // and width into its next message.
    EXPECT_EQ(line->geometry(), QRect(70, 68, 210, 22));
}

// Return answers with the box's OK, Esc closes it (a question: No), as a
// desktop's dialogs do; the box takes the keys when it shows.
TEST_F(MessageTipWidgetTest, ReturnAnswersOkAndEscClosesTheBox)
{
    // Only the OK button of mode 1 answers true. Return in modes 0 and 2 closes the box as well,
    // but with false.
    struct {
        int mode;
        Qt::Key key;
        bool answer;
    } cases[] = {
        {1, Qt::Key_Return, true},
        {1, Qt::Key_Enter, true},
        {1, Qt::Key_Escape, false},
        {2, Qt::Key_Return, false},
        {2, Qt::Key_Escape, false},
        {0, Qt::Key_Return, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.key));
        MessageTipWidget tip(nullptr, c.mode);
        tip.setTexts(QString(), QStringLiteral("clear all photo"), QString(), false);
        tip.show();
        // Keyboard focus is given only once the window is active. Without this wait focusWidget()
        // could still be null and the key would miss the default button.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&tip, 30000));
        QSignalSpy answers(&tip, &MessageTipWidget::eIsAgree);
        // The key goes to the focused child, as real typing does, and to the box itself when
        // nothing has the focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &tip, c.key);
        ASSERT_EQ(answers.count(), 1);
        EXPECT_EQ(answers.at(0).at(0).toBool(), c.answer);
        EXPECT_FALSE(tip.isVisible());
    }
}

TEST_F(MessageTipWidgetTest, QuestionAnswersOnceAndHidesKeepingItsTexts)
{
    struct {
        bool pressOk;
        bool answer;
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases) {
        MessageTipWidget tip(nullptr, 1);
        tip.setTexts(QString(), QStringLiteral("clear all photo"), QString(), false);
        tip.show();
        QSignalSpy answers(&tip, &MessageTipWidget::eIsAgree);
        // Either button must emit exactly one signal. A second one would make the caller handle
        // the same question twice.
        QTest::mouseClick(c.pressOk ? tip.okButton() : tip.cancelButton(), Qt::LeftButton);
        ASSERT_EQ(answers.count(), 1);
        EXPECT_EQ(answers.at(0).at(0).toBool(), c.answer);
        EXPECT_FALSE(tip.isVisible());
        // Hiding through a button keeps the texts, unlike the title bar's close button, which
        // empties all three lines.
        EXPECT_EQ(tip.text(1), QStringLiteral("clear all photo"));
    }
}

TEST_F(MessageTipWidgetTest, CloseButtonAnswersNoAndClearsTheLines)
{
    MessageTipWidget tip(nullptr, 1);
    ASSERT_NE(tip.titleBar(), nullptr);
    // All three lines are filled first, so that the emptiness checked at the end can only come
    // from closing.
    tip.setTexts(QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"), false);
    tip.show();
    QSignalSpy answers(&tip, &MessageTipWidget::eIsAgree);
    QTest::mouseClick(tip.titleBar()->closeButton(), Qt::LeftButton);
    ASSERT_EQ(answers.count(), 1);
    EXPECT_FALSE(answers.at(0).at(0).toBool());
    EXPECT_FALSE(tip.isVisible());
    for (int line = 0; line < 3; ++line)
        EXPECT_TRUE(tip.text(line).isEmpty()) << line;
}

TEST_F(MessageTipWidgetTest, ModifyLeavesTheHotkeyTipOpenAndOkAnswersNo)
{
    MessageTipWidget tip(nullptr, 0);
    tip.show();
    QSignalSpy modify(&tip, &MessageTipWidget::changeHotkey);
    QSignalSpy answers(&tip, &MessageTipWidget::eIsAgree);
    // Modify emits changeHotkey and nothing else, so the same box can still be closed with the
    // sure button below. The single answer counted at the end also proves that Modify sent none.
    QTest::mouseClick(tip.modifyButton(), Qt::LeftButton);
    EXPECT_EQ(modify.count(), 1);
    EXPECT_TRUE(tip.isVisible());
    QTest::mouseClick(tip.sureButton(), Qt::LeftButton);
    ASSERT_EQ(answers.count(), 1);
    EXPECT_FALSE(answers.at(0).at(0).toBool());
    EXPECT_FALSE(tip.isVisible());
}

TEST_F(MessageTipWidgetTest, LowIconSitsTenPixelsLower)
{
    MessageTipWidget tip(nullptr, 2);
    tip.setTexts(QString(), QStringLiteral("two"), QStringLiteral("three"), true);
    // With the last argument true the icon's y is 74, with false it is 64. The second call shows
    // that the position is set each time and does not add up.
    EXPECT_EQ(tip.tipIcon()->pos(), QPoint(30, 74));
    tip.setTexts(QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"), false);
    EXPECT_EQ(tip.tipIcon()->pos(), QPoint(30, 64));
}

// The log of a run says what its boxes told the user: each time a box shows,
// and when one on the screen takes other words; a box set up but not shown
// told nobody anything.
TEST_F(MessageTipWidgetTest, WhatAShownBoxSaysGoesIntoTheLog)
{
    ov::logger::init_log4plus_logger(env.root(), "tips", true, "log", "", false);
    // The destructor points the logger away from this test's directory on every way out of the
    // body, and it runs before the fixture's env is destroyed.
    struct NoLogAfter {
        ~NoLogAfter() { ov::logger::init_log4plus_logger("/nonexistent", "tips", false, "log", "", false); }
    } noLogAfter;
    MessageTipWidget tip(nullptr, 2);
    // These words are replaced before show(), so they must never reach the log.
    tip.setTexts(QStringLiteral("not shown"), QString(), QString(), false);
    tip.setTexts(QStringLiteral("The camera was disconnected"), QStringLiteral("Programs see the standby picture"),
        QString(), false);
    tip.show();
    // The box is already visible, so setTexts itself has to write the second entry.
    tip.setTexts(QString(), QStringLiteral("recording failed"), QStringLiteral("check the folder"), true);
    tip.hide();

    const std::string log = readWholeFile(env.root() + "/log/tips.log");
    // Empty lines are left out of the joined text: here the third is empty, in the next entry the
    // first, and neither leaves a stray separator.
    EXPECT_NE(
        log.find("tip shown: The camera was disconnected / Programs see the standby picture ("), std::string::npos)
        << log;
    EXPECT_NE(log.find("tip shown: recording failed / check the folder ("), std::string::npos) << log;
    EXPECT_EQ(log.find("not shown"), std::string::npos) << log;
}

TEST_F(MessageTipWidgetTest, UpdatePromptAcceptsRejectsAndFollowsADrag)
{
    struct {
        bool sure;
        int result;
    } cases[] = {{true, QDialog::Accepted}, {false, QDialog::Rejected}};
    for (const auto& c : cases) {
        CameraUpdateTip prompt;
        EXPECT_EQ(prompt.size(), QSize(500, 260));
        EXPECT_TRUE(prompt.windowFlags() & Qt::FramelessWindowHint);
        prompt.show();
        // QDialog::Rejected is 0, which a result can also hold before any click, so the visibility
        // check below is needed to show that the close button acted.
        QTest::mouseClick(c.sure ? prompt.sureButton() : prompt.closeButton(), Qt::LeftButton);
        EXPECT_EQ(prompt.result(), c.result);
        EXPECT_FALSE(prompt.isVisible());
    }

    CameraUpdateTip prompt;
    prompt.move(100, 100);
    prompt.show();
    const QPoint start = prompt.pos();
    QTest::mousePress(&prompt, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    const QPoint to(90, 70);
    // A move event carries NoButton as its cause and the held button in the buttons mask. The
    // global position is computed while the prompt is still at its old place.
    QMouseEvent move(
        QEvent::MouseMove, QPointF(to), prompt.mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&prompt, &move);
    // From (50, 50) to (90, 70) the pointer travels (40, 20), and the window must travel the same
    // way.
    EXPECT_EQ(prompt.pos(), start + QPoint(40, 20));
}

} // namespace
