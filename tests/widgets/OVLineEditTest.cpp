/*
 * Drives the line edit through synthetic events and direct calls, and checks its text, captured
 * key, signals, context menu and painted pixels. Much of it concerns hot key mode, where a key
 * press is turned into a modifier and key pair readable from hotkey() and into a matching caption
 * in text(). Key events go straight to the widget and are handled before the call returns, so
 * results can be read at once and no window needs keyboard focus. The painting tests render the
 * edit to an image and compare single pixels.
 */
#include "tests/widgets/KitTestSupport.h"
#include "widgets/OVLabel.h"
#include "widgets/OVLineEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A key press as the X server gives it: with a scan code.
void pressKey(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, quint32 scanCode = 38)
{
    // The scan code is passed on its own because hot key mode looks at it: a press with 0 is
    // ignored there. The last two zeros are the native virtual key and native modifiers. No text
    // is given, so the edit must work from the key code.
    QKeyEvent e(QEvent::KeyPress, key, mods, scanCode, 0, 0);
    QCoreApplication::sendEvent(w, &e);
}

// Separators are skipped, so the expected lists name only real entries, in menu order.
QStringList actionTexts(QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions()) {
        if (!a->isSeparator())
            out << a->text();
    }
    return out;
}

} // namespace

TEST(OVLineEdit, ControlCharactersAreDroppedFromTypedAndPastedText)
{
    ensureKitApp();
    // Not every control code is dropped: the third row loses character 13 but keeps character 14.
    // The last row shows that non-Latin text passes unchanged.
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("a\tb"), QStringLiteral("ab")},
        {QStringLiteral("line\r\nnext"), QStringLiteral("linenext")},
        {QString(QChar(13)) + QStringLiteral("x") + QChar(14), QStringLiteral("x") + QChar(14)},
        {QStringLiteral("中文 ok"), QStringLiteral("中文 ok")},
    };
    for (const auto& c : cases) {
        OVLineEdit edit;
        edit.setText(c.in);
        EXPECT_EQ(edit.text(), c.out) << qPrintable(c.in);
    }
    // what a paste inserts (the shared clipboard is left alone: other test
    // programs on the same display use it)
    OVLineEdit pasted;
    pasted.setText(QStringLiteral("[]"));
    // With the cursor between the brackets, the inserted "x\ty" loses its tab and lands in the
    // middle: "[" + "xy" + "]".
    pasted.setCursorPosition(1);
    pasted.insert(QStringLiteral("x\ty"));
    EXPECT_EQ(pasted.text(), QStringLiteral("[xy]"));
}

TEST(OVLineEdit, EmptyingTheTextClearsTheToolTip)
{
    ensureKitApp();
    OVLineEdit edit;
    edit.setText(QStringLiteral("abc"));
    edit.setToolTip(QStringLiteral("tip"));
    // The tip was set after the text, so it is the change to empty text that removes it.
    edit.setText(QString());
    EXPECT_TRUE(edit.toolTip().isEmpty());
}

TEST(OVLineEdit, HotKeyCapture)
{
    ensureKitApp();
    // Expected captions are built with Qt's own native formatting, so they follow the platform's
    // spelling of modifier names.
    const auto native = [](QKeyCombination k) { return QKeySequence(k).toString(QKeySequence::NativeText); };
    // In each row, fixed goes to setHotkeyModifiers() and held travels with the event; m and k are
    // the pair hotkey() must return. For example, a bare A with Ctrl+Alt fixed gives (Ctrl|Alt,
    // A), while a bare A with nothing fixed gives (0, 0) and an empty caption. Keypad keys keep
    // the keypad flag in m, but their caption shows it as "Num " before the key.
    const struct {
        const char* name;
        Qt::KeyboardModifiers fixed;
        int key;
        Qt::KeyboardModifiers held;
        int m;
        int k;
        QString text;
    } cases[] = {
        {"bare letter, nothing fixed", {}, Qt::Key_A, {}, 0, 0, QString()},
        {"bare letter, Ctrl+Alt fixed", Qt::ControlModifier | Qt::AltModifier, Qt::Key_A, {},
            int(Qt::ControlModifier | Qt::AltModifier), Qt::Key_A,
            native(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_A))},
        {"F5 alone", {}, Qt::Key_F5, {}, 0, Qt::Key_F5, native(QKeyCombination(Qt::Key_F5))},
        {"Ctrl+B held", {}, Qt::Key_B, Qt::ControlModifier, int(Qt::ControlModifier), Qt::Key_B,
            native(QKeyCombination(Qt::ControlModifier, Qt::Key_B))},
        // X reports a modifier key's own press without its flag; the event adds it
        {"bare Shift held", {}, Qt::Key_Shift, {}, int(Qt::ShiftModifier), 0,
            native(QKeyCombination(Qt::ShiftModifier, Qt::Key(0)))},
        {"bare keypad plus, Ctrl+Alt fixed", Qt::ControlModifier | Qt::AltModifier, Qt::Key_Plus, Qt::KeypadModifier,
            int(Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier), Qt::Key_Plus,
            native(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key(0))) + QStringLiteral("Num +")},
        {"keypad digit with Ctrl", {}, Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier,
            int(Qt::ControlModifier | Qt::KeypadModifier), Qt::Key_1,
            native(QKeyCombination(Qt::ControlModifier, Qt::Key(0))) + QStringLiteral("Num 1")},
    };
    // A new edit for each row keeps one capture from leaking into the next. The text "old" has to
    // be replaced in every case, even by an empty caption when nothing is captured.
    for (const auto& c : cases) {
        OVLineEdit edit;
        edit.setHotkeyMode(true);
        edit.setHotkeyModifiers(c.fixed);
        edit.setText(QStringLiteral("old"));
        pressKey(&edit, c.key, c.held);
        EXPECT_EQ(edit.hotkey(), qMakePair(c.m, c.k)) << c.name;
        EXPECT_EQ(edit.text(), c.text) << c.name;
    }
    // The Ctrl+Alt text is what the design's example shows.
    EXPECT_EQ(native(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_A)), QStringLiteral("Ctrl+Alt+A"));
}

TEST(OVLineEdit, HotKeyModeIgnoresKeysWithoutScanCodeAndTheClipboardShortcuts)
{
    ensureKitApp();
    OVLineEdit edit;
    edit.setHotkeyMode(true);
    // F5 alone is captured when it has a scan code, so the 0 passed here is the only reason this
    // press is refused.
    pressKey(&edit, Qt::Key_F5, Qt::NoModifier, 0);
    EXPECT_EQ(edit.hotkey(), qMakePair(0, 0));
    // Ctrl+V has a scan code and a held modifier, just like the Ctrl+B that is captured in the
    // table above, yet it has to leave the pair at (0, 0).
    pressKey(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.hotkey(), qMakePair(0, 0));
    EXPECT_TRUE(edit.text().isEmpty());
}

TEST(OVLineEdit, ReturnRestoresTheCapturedTextAndReports)
{
    ensureKitApp();
    OVLineEdit edit;
    edit.setHotkeyMode(true);
    QSignalSpy returned(&edit, &OVLineEdit::returnKeyPress);
    pressKey(&edit, Qt::Key_F5);
    // The caption is saved from the edit and not spelled out, so the check holds whatever the
    // platform calls the key.
    const QString captured = edit.text();
    // setText() changes only what is shown here; the caption captured from F5 survives it, and
    // Return brings it back.
    edit.setText(QStringLiteral("typed over"));
    pressKey(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.text(), captured);
    EXPECT_EQ(returned.count(), 1);
    OVLineEdit plain;
    // The second edit is not in hot key mode. Its Return must raise the widget's own signal and
    // still reach QLineEdit, which emits editingFinished.
    QSignalSpy finished(&plain, &QLineEdit::editingFinished);
    QSignalSpy plainReturned(&plain, &OVLineEdit::returnKeyPress);
    pressKey(&plain, Qt::Key_Return);
    EXPECT_EQ(plainReturned.count(), 1);
    EXPECT_EQ(finished.count(), 1); // a plain edit still finishes on Return
    QSignalSpy erased(&edit, &OVLineEdit::backDelete);
    // Backspace in hot key mode is announced through backDelete, once per press.
    pressKey(&edit, Qt::Key_Backspace);
    EXPECT_EQ(erased.count(), 1);
}

TEST(OVLineEdit, ReturnRightAfterEnteringKeepsTheKeyShown)
{
    ensureKitApp();
    OVLineEdit edit;
    edit.setHotkeyMode(true);
    pressKey(&edit, Qt::Key_F5);
    // Set from outside (every key cleared), entered, and left with Return
    // before any key: the edit keeps what it shows.
    edit.setText(QStringLiteral("None"));
    // The focus event is sent by hand, so the test does not depend on the window system granting
    // focus. After it, Return must leave "None" in place and not bring back the F5 caption
    // captured earlier.
    QFocusEvent entered(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(&edit, &entered);
    pressKey(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.text(), QStringLiteral("None"));
}

TEST(OVLineEdit, HotKeyModeDropsSelections)
{
    ensureKitApp();
    OVLineEdit edit;
    edit.setText(QStringLiteral("abcdef"));
    edit.setHotkeyMode(true);
    // In a plain QLineEdit this would select "cde" and leave the cursor at 5. Here the selection
    // is dropped and the cursor stays at the start position, 2.
    edit.setSelection(2, 3);
    EXPECT_FALSE(edit.hasSelectedText());
    EXPECT_EQ(edit.cursorPosition(), 2);
}

TEST(OVLineEdit, ContextMenuEntriesFollowTheEditsState)
{
    ensureKitApp();
    // The ampersands mark keyboard mnemonics and are part of QAction::text(), so they have to
    // appear in the expected strings.
    const QString cut = QStringLiteral("剪切(&T)"), copy = QStringLiteral("复制(&C)"),
                  paste = QStringLiteral("粘贴(&P)"), all = QStringLiteral("全部选择(&A)");
    OVLineEdit edit;
    edit.setText(QStringLiteral("text"));
    // The caller owns the returned menu. Holding it in a unique_ptr frees it at the end of the
    // test, and reset() below frees the first menu when the second one replaces it.
    std::unique_ptr<QMenu> menu(edit.createContextMenu());
    ASSERT_TRUE(menu);
    EXPECT_EQ(actionTexts(menu.get()), QStringList({cut, copy, paste, all}));
    EXPECT_FALSE(menu->actions().at(0)->isEnabled()); // nothing selected
    EXPECT_TRUE(menu->actions().at(3)->isEnabled());

    // A read-only edit loses the two entries that would change its text, cut and paste, and keeps
    // the other two in the same order.
    edit.setReadOnly(true);
    menu.reset(edit.createContextMenu());
    EXPECT_EQ(actionTexts(menu.get()), QStringList({copy, all}));

    edit.setReadOnly(false);
    // Password echo and hot key mode each give a null menu. Echo goes back to Normal before the
    // second check, so that hot key mode alone has to account for the null.
    edit.setEchoMode(QLineEdit::Password);
    EXPECT_EQ(edit.createContextMenu(), nullptr);
    edit.setEchoMode(QLineEdit::Normal);
    edit.setHotkeyMode(true);
    EXPECT_EQ(edit.createContextMenu(), nullptr);
}

TEST(OVLineEdit, MouseButtonsAreReported)
{
    ensureKitApp();
    OVLineEdit edit;
    edit.resize(120, 24);
    QSignalSpy pressed(&edit, &OVLineEdit::mousePress);
    QSignalSpy editing(&edit, &OVLineEdit::editText);
    QTest::mousePress(&edit, Qt::LeftButton);
    QTest::mousePress(&edit, Qt::MiddleButton);
    QTest::mousePress(&edit, Qt::RightButton);
    ASSERT_EQ(pressed.count(), 3);
    // Signal arguments are stored as QVariants in the order they were emitted, so index 0, 1 and 2
    // match the left, middle and right press above.
    EXPECT_EQ(pressed.at(0).at(0).value<OVLineEdit::eMouseKeyPress>(), OVLineEdit::LeftButton);
    EXPECT_EQ(pressed.at(1).at(0).value<OVLineEdit::eMouseKeyPress>(), OVLineEdit::MiddleButton);
    EXPECT_EQ(pressed.at(2).at(0).value<OVLineEdit::eMouseKeyPress>(), OVLineEdit::RightButton);
    // Three presses raise mousePress three times but editText once. The last button read below
    // belongs to the right press, the final one.
    EXPECT_EQ(editing.count(), 1);
    EXPECT_EQ(edit.lastMouseButton(), 2);
}

TEST(OVLineEdit, BackingLabelFollowsTheEditAndElidedText)
{
    ensureKitApp();
    QWidget parent;
    parent.resize(300, 100);
    auto* edit = new OVLineEdit(&parent);
    edit->setGeometry(10, 20, 80, 24);
    edit->setElideText(true);
    parent.show();
    // The label exists only while it is switched on: non-null after this call and null again after
    // the matching call with false.
    edit->setTipLabelVisible(true);
    ASSERT_NE(edit->tipLabel(), nullptr);
    EXPECT_EQ(edit->tipLabel()->geometry(), edit->geometry());
    // Widening the edit from 80 to 100 pixels must carry the label along without a further call.
    edit->setGeometry(10, 20, 100, 24);
    EXPECT_EQ(edit->tipLabel()->geometry(), edit->geometry());
    edit->setText(QStringLiteral("a rather long name that cannot fit in the field"));
    edit->showText();
    // Eliding affects only what is displayed. text() keeps the full string, while displayText() is
    // cut and ends in the ellipsis character U+2026, and the label shows the cut form.
    EXPECT_NE(edit->displayText(), edit->text());
    EXPECT_TRUE(edit->displayText().endsWith(QChar(0x2026)));
    EXPECT_EQ(edit->tipLabel()->text(), edit->displayText());
    edit->setTipLabelVisible(false);
    EXPECT_EQ(edit->tipLabel(), nullptr);
}

TEST(OVLineEdit, PlainFrameFillsWithTheBackgroundAndGreysWhenDisabled)
{
    ensureKitApp();
    OVLineEdit edit;
    edit.resize(60, 24);
    edit.setBackgroundColor(QColor(10, 152, 252));
    QImage shot = grabImage(&edit);
    // The sampled point lies low in the 60 by 24 edit, which holds no text, so it shows the fill.
    // The same point is read again after disabling, where only a difference is required and no
    // exact grey.
    EXPECT_EQ(QColor(shot.pixel(30, 20)).rgb(), QColor(10, 152, 252).rgb());
    edit.setEnabled(false);
    shot = grabImage(&edit);
    EXPECT_NE(QColor(shot.pixel(30, 20)).rgb(), QColor(10, 152, 252).rgb());
}

TEST(OVLineEdit, RoundedFrameOutlinesAndLightsUnderTheMouse)
{
    ensureKitApp();
    const auto edgeColour = [](bool hover) {
        OVLineEdit edit;
        edit.resize(80, 24);
        edit.setStyleFrame(3);
        // The hover state is set as an attribute, so the real pointer need not move.
        edit.setAttribute(Qt::WA_UnderMouse, hover);
        // the frame option covers the contents rectangle (2-pixel margins),
        // and the outline sits one pixel inside it
        return grabImage(&edit).pixelColor(40, 3);
    };
    // Both states are sampled at the same point. At rest red is 141 and blue is 178; when lit, red
    // must fall below 100 and blue rise above 200. Ranges are used because antialiasing blends the
    // two colours.
    const QColor rest = edgeColour(false);
    const QColor lit = edgeColour(true);
    EXPECT_EQ(rest.rgb(), QColor(141, 168, 178).rgb());
    // the antialiased light (0, 180, 255) lies over the outline
    EXPECT_LT(lit.red(), 100);
    EXPECT_GT(lit.blue(), 200);
}
