/*
 * These tests cover several small parts: the application object's resource root, tool tips, a
 * clickable label, a blur effect used as a text glow, and a multi-line edit. Most of them call the
 * widget directly or send it hand-made events, so they need no real pointer, timer or clipboard.
 * The two that depend on window activation first wait for their window to become active.
 */
#include "widgets/GraphicsBackgroundBlurEffect.h"
#include "tests/widgets/KitTestSupport.h"
#include "widgets/OVBaseApp.h"
#include "widgets/OVLabel.h"
#include "widgets/OVMultiEdit.h"
#include "widgets/OVToolTips.h"

#include <QApplication>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(OVBaseApp, RootIsTheLightLookWithoutTranslator)
{
    ensureKitApp();
    // The cast gives null if the running application is of another class, and the assertion then
    // stops the test before the pointer is used.
    auto* app = qobject_cast<OVBaseApp*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->resourceRoot(), QStringLiteral(":/Resources/"));
}

TEST(OVToolTips, SizeFollowsTextAndEmptyTextKeepsIt)
{
    ensureKitApp();
    OVToolTips tip;
    tip.setTipText(QStringLiteral("Minimize"));
    const QRect r = tip.fontMetrics().boundingRect(QStringLiteral("Minimize"));
    // right() - left() is one less than the width of a QRect, so 13 means 12 pixels more than the
    // text and the 7 below means 6 more. A text of 50 x 14 would give a tip of 62 x 20.
    EXPECT_EQ(tip.width(), r.right() - r.left() + 13);
    EXPECT_EQ(tip.height(), r.bottom() - r.top() + 7);
    // Equal limits mean the height is fixed, so a layout cannot stretch the tip.
    EXPECT_EQ(tip.minimumHeight(), tip.maximumHeight());
    const QSize before = tip.size();
    tip.setTipText(QString());
    EXPECT_EQ(tip.size(), before);
}

TEST(OVToolTips, AutoHideReportsOnlyWhileThePointerIsAway)
{
    ensureKitApp();
    OVToolTips tip;
    QSignalSpy closed(&tip, &OVToolTips::closeWidget);
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(&tip, &enter);
    // Called directly in place of waiting for the timer. The first call comes while the pointer is
    // inside and must stay silent; after the leave event the same call reports.
    tip.hideTimeOut();
    EXPECT_EQ(closed.count(), 0);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&tip, &leave);
    tip.hideTimeOut();
    EXPECT_EQ(closed.count(), 1);
}

TEST(OVToolTips, ShowingDoesNotTakeTheFocus)
{
    ensureKitApp();
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "activation is the X server's";
    QWidget window;
    window.resize(200, 100);
    window.show();
    window.activateWindow();
    // If the window were not active at this point, the final check could say nothing about the
    // tip.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 30000));
    // Declared after its parent so that it is destroyed first; otherwise the window would try to
    // delete an object that lives on the stack.
    OVToolTips tip(&window);
    tip.setTipText(QStringLiteral("tip"));
    tip.show();
    // Gives a change of activation time to arrive, as it would come through the event loop.
    QTest::qWait(20);
    EXPECT_EQ(QApplication::activeWindow(), &window);
}

TEST(OVLabel, ClickNeedsLeftPressAndReleaseInside)
{
    ensureKitApp();
    OVLabel label;
    label.resize(80, 20);
    QSignalSpy clicked(&label, &OVLabel::clicked);
    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicked.count(), 1);
    QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(10, 10));
    // x 200 is outside the 80 pixel label, yet the release still reaches it, as it would with a
    // grabbed mouse.
    QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(200, 10));
    EXPECT_EQ(clicked.count(), 1);
    QTest::mouseClick(&label, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicked.count(), 1);
    // With plain text, markup in a label's text is shown as it is and not interpreted.
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
}

TEST(GraphicsBackgroundBlurEffect, ZeroRepeatsOrUnknownModeDrawOnlyTheSource)
{
    ensureKitApp();
    // The text is black and only the glow is red, so any red pixel in the grab must come from the
    // effect.
    const auto render = [](int mode, int repeat) {
        OVLabel label;
        label.setText(QStringLiteral("W"));
        label.setStyleSheet(QStringLiteral("color: black; font-size: 20px;"));
        label.resize(40, 30);
        auto* effect = new GraphicsBackgroundBlurEffect;
        effect->setMode(mode);
        effect->setRepeatCount(repeat);
        label.setGlowEffect(effect);
        label.setGlowColor(QColor(255, 0, 0));
        return grabImage(&label);
    };
    const auto hasRed = [](const QImage& img) {
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                // The low green limit keeps light backgrounds out, and the red limit keeps out the
                // black text with its grey edges.
                if (qAlpha(p) > 100 && qRed(p) > 150 && qGreen(p) < 80)
                    return true;
            }
        return false;
    };
    // This case shows that the search can find a glow at all, which gives the two negative checks
    // their meaning.
    EXPECT_TRUE(hasRed(render(1, 1)));
    EXPECT_FALSE(hasRed(render(1, 0)));
    EXPECT_FALSE(hasRed(render(2, 3)));
}

namespace {
// Makes the protected paste handler public, so a test can hand it data without using the
// clipboard.
struct PasteEdit : OVMultiEdit {
    using OVMultiEdit::insertFromMimeData;
};
} // namespace

TEST(OVMultiEdit, PastedControlCharactersAreRemoved)
{
    ensureKitApp();
    PasteEdit edit;
    edit.setRichPaste(false);
    QMimeData data;
    data.setText(QStringLiteral("a\tb\r\nc"));
    edit.insertFromMimeData(&data);
    QString text = edit.toPlainText();
    // The tab, code 9, has to go. A line feed, code 10, is let through because toPlainText uses it
    // between paragraphs.
    for (const QChar c : text)
        EXPECT_TRUE(c.unicode() >= 13 || c == QLatin1Char('\n')) << int(c.unicode());
    // Line breaks are taken out before comparing, so the test leaves open how the pasted break is
    // stored.
    text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    EXPECT_EQ(text, QStringLiteral("abc"));
}

TEST(OVMultiEdit, ReturnOnlyTakesTheFocusAway)
{
    ensureKitApp();
    QWidget window;
    auto* edit = new OVMultiEdit(&window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 30000));
    edit->setFocus();
    // Focus may arrive a little after setFocus, so this polls instead of checking once.
    QTRY_VERIFY_WITH_TIMEOUT(edit->hasFocus(), 30000);
    QTest::keyClicks(edit, QStringLiteral("ab"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(edit->hasFocus());
    // The return key must not add a line; the text stays as typed.
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("ab"));
}

TEST(OVMultiEdit, ReadOnlyMenuOffersCopyAndSelectAll)
{
    ensureKitApp();
    QWidget parent;
    auto* edit = new OVMultiEdit(&parent);
    edit->setPlainText(QStringLiteral("text"));
    edit->setReadOnly(true);
    QMenu* menu = edit->createContextMenu();
    QStringList texts;
    // Separators are actions too, so they are listed and also take up an index, which puts select
    // all at 2.
    for (QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("|") : a->text());
    EXPECT_EQ(
        texts, QStringList({QString::fromUtf8("复制(&C)"), QStringLiteral("|"), QString::fromUtf8("全部选择(&A)")}));
    EXPECT_FALSE(menu->actions().at(0)->isEnabled()); // no selection
    EXPECT_TRUE(menu->actions().at(2)->isEnabled());
    delete menu;

    edit->setReadOnly(false);
    // A new menu is needed because its entries follow the read-only state at the time of the call.
    menu = edit->createContextMenu();
    EXPECT_EQ(menu->actions().size(), 5);
    delete menu;
}
