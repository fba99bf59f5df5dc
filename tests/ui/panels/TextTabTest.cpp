/*
 * Checks the caption page, CameraSubtitle, from three sides: what it sends through its two
 * signals, what it writes to the settings file and what its controls show. A Sent object listens
 * to the page while a case types, pastes or calls setTextEffect, and the last record it holds is
 * compared with the expected caption. The storage cases read the caption back through
 * SettingConfig into a new TextEffectSettings. Cases that type or need focus show the page and
 * wait until it is exposed first.
 */
#include "ui/panels/CameraSubtitle.h"

#include "app/settings/SettingConfig.h"
#include "tests/ui/panels/PanelTestSupport.h"
#include "ui/effects/store/EffectFilePaths.h"
#include "ui/effects/store/effects_config.h"
#include "ui/panels/CaptionFonts.h"
#include "widgets/OVCheckBox.h"
#include "widgets/OVMultiEdit.h"
#include "widgets/OVSlider.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRegularExpression>
#include <QLabel>
#include <QTest>

namespace {

// What the page sent, in order: "text <text>", "show 1".
struct Sent {
    // The log holds just the kind and order of the signals, as "text", "show on" or "show off";
    // the captions themselves are in records.
    QStringList log;
    QList<EffectTextInfo> records;
    explicit Sent(CameraSubtitle& page)
    {
        // The lambdas hold this object's address and stay connected as long as the page lives, so
        // a Sent must not be copied or moved and the page should send nothing after it is gone.
        QObject::connect(&page, &CameraSubtitle::TextModiyEffect, [this](EffectTextInfo info) {
            log << QStringLiteral("text");
            records << info;
        });
        QObject::connect(&page, &CameraSubtitle::TextShow,
            [this](bool on) { log << (on ? QStringLiteral("show on") : QStringLiteral("show off")); });
    }
};

TEST(TextTab, TypingPastEightyKeepsTheFirstEightyAndTheCursor)
{
    PanelEnv env;
    CameraSubtitle page;
    page.setTextEffect(TextEffectSettings());
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, 30000));
    Sent sent(page);
    OVMultiEdit* edit = page.textEdit();
    edit->setFocus();

    edit->setPlainText(QString(80, QLatin1Char('a')));
    edit->moveCursor(QTextCursor::End);
    // Filling the edit sent its own signals; they are dropped so that the next check counts the
    // key press alone.
    sent.log.clear();
    QTest::keyClick(edit, Qt::Key_B);
    EXPECT_EQ(edit->toPlainText(), QString(80, QLatin1Char('a')));
    EXPECT_EQ(edit->textCursor().position(), 80);
    EXPECT_EQ(page.counterLabel()->text(), QStringLiteral("80/80"));
    // One key gives one signal: cutting the text back to 80 must not send a second one or let the
    // text of 81 characters out.
    ASSERT_EQ(sent.log, QStringList {QStringLiteral("text")});
    EXPECT_EQ(sent.records.last().text, QString(80, QLatin1Char('a')));

    // Pasting 100 characters into the middle of ten.
    struct Case {
        int at;
        // The paste would leave the cursor at 105 or at 100; both lie beyond the kept text, so it
        // ends at 80.
        int cursorAfter;
    };
    for (const Case& c : {Case {5, 80}, Case {0, 80}}) {
        edit->setPlainText(QStringLiteral("0123456789"));
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(c.at);
        edit->setTextCursor(cursor);
        QApplication::clipboard()->setText(QString(100, QLatin1Char('p')));
        sent.records.clear();
        edit->paste();
        // The expected text is the full paste cut at the end. Pasted at 5 it is "01234" and 75
        // p's, the tail "56789" being lost; pasted at 0 it is 80 p's.
        const QString combined = QStringLiteral("0123456789").insert(c.at, QString(100, QLatin1Char('p')));
        EXPECT_EQ(edit->toPlainText(), combined.left(80));
        EXPECT_EQ(edit->textCursor().position(), c.cursorAfter);
        ASSERT_FALSE(sent.records.isEmpty());
        // Only the last record is compared, so the page may send more than once during a paste, as
        // long as it finishes with the cut text.
        EXPECT_EQ(sent.records.last().text, combined.left(80));
    }
    // A short paste keeps the cursor where the paste ended.
    edit->setPlainText(QString(70, QLatin1Char('x')));
    // 70 and 20 make 90, so ten characters fall off the end, but the cursor at 3 + 20 = 23 lies
    // inside the kept 80 and must not move.
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(3);
    edit->setTextCursor(cursor);
    QApplication::clipboard()->setText(QString(20, QLatin1Char('p')));
    edit->paste();
    EXPECT_EQ(edit->toPlainText().size(), 80);
    EXPECT_EQ(edit->textCursor().position(), 23);

    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(page.counterLabel()->text(), QStringLiteral("0/80"));
    EXPECT_EQ(sent.records.last().text, QString());
}

// The stored caption reaches the pipeline's record in one final emission,
// then the switch; out-of-range mode and speed are kept to what the pipeline
// knows.
TEST(TextTab, SetTextEffectEmitsTheRecordThenTheSwitch)
{
    PanelEnv env;
    // The families as the font list offers them.
    const QStringList families = CaptionFonts::families(QFontDatabase::families());
    // The second family is used below, so that the page cannot pass merely by sending the first
    // one of the list.
    ASSERT_GE(families.size(), 2);
    struct Case {
        int mode;
        int speed;
        // The two limits differ. An unknown mode falls back to 1 whichever side it is on, as 7 and
        // -3 show, while the speed is held at the nearer end of 0 to 16: 99 gives 16 and -5 gives
        // 0.
        int modeSent;
        int speedSent;
    };
    for (const Case& c : {Case {2, 7, 2, 7}, Case {7, 99, 1, 16}, Case {-3, -5, 1, 0}}) {
        CameraSubtitle page;
        Sent sent(page);
        TextEffectSettings stored;
        stored.content = QStringLiteral("Hello");
        stored.fontname = families.at(1);
        stored.fontsize = 18;
        // The stored number has red in its highest byte: 0x123456 must arrive as red 0x12, green
        // 0x34, blue 0x56. Three different bytes would show a swapped order.
        stored.fontcolor = 0x123456;
        stored.fontfill = 0x00FF00;
        stored.UsedFillColor = false;
        stored.changemodel = c.mode;
        stored.changeSpeed = c.speed;
        stored.position = 40;
        stored.used = true;
        page.setTextEffect(stored);

        ASSERT_GE(sent.log.size(), 3);
        EXPECT_EQ(sent.log.mid(sent.log.size() - 2), (QStringList {QStringLiteral("text"), QStringLiteral("show on")}));
        // The switch is also sent on before the final pair. A listener may thus see it on with an
        // earlier record, which is why the last two signals must carry the complete one and the
        // switch again.
        EXPECT_TRUE(sent.log.mid(0, sent.log.size() - 2).contains(QStringLiteral("show on")));
        const EffectTextInfo& info = sent.records.last();
        EXPECT_EQ(info.text, QStringLiteral("Hello"));
        EXPECT_EQ(info.font.family(), families.at(1));
        EXPECT_EQ(info.font.pointSize(), 18);
        EXPECT_EQ(info.textColour, QColor(0x12, 0x34, 0x56));
        EXPECT_EQ(info.fillColour, QColor(0, 255, 0));
        EXPECT_FALSE(info.fill);
        EXPECT_EQ(info.scrollMode, c.modeSent);
        EXPECT_EQ(info.speed, c.speedSent);
        // The stored position is a single number and travels as the y of the record's point.
        EXPECT_EQ(info.position.y(), 40);
    }
}

TEST(TextTab, SavedCaptionReadsBackEqual)
{
    PanelEnv env;
    // The families as the font list offers them.
    const QStringList families = CaptionFonts::families(QFontDatabase::families());
    CameraSubtitle page;
    TextEffectSettings stored;
    // Text outside ASCII, so that an encoding lost between writing and reading would show.
    stored.content = QStringLiteral("字幕 caption");
    // Falls back to the only family on a system that has just one; the list must not be empty.
    stored.fontname = families.at(families.size() > 1 ? 1 : 0);
    stored.fontsize = 12;
    stored.fontcolor = 0xABCDEF;
    stored.fontfill = 0x010203;
    stored.changemodel = 2;
    stored.position = 160;
    stored.changeSpeed = 16;
    stored.UsedFillColor = true;
    stored.used = true;
    page.setTextEffect(stored);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, 30000));
    saveScreenshot(&page, "text-tab");
    page.saveTextEffect();
    TextEffectSettings back;
    SettingConfig::instance().effectsConfig()->readTextEffectXml(back);
    EXPECT_EQ(back, stored);
}

// A killed program keeps the caption: each change reaches the file at once,
// a held slider's at its release; putting the stored caption back is no
// change and writes nothing.
TEST(TextTab, EachChangeIsWrittenAtOnceAndAHeldSliderAtItsRelease)
{
    PanelEnv env;
    const QString path = EffectFilePaths::localDataFile("textEffect.xml");
    // Reads the file anew at each call into a new object, so a value seen here has really been
    // written and is not the page's own state.
    const auto stored = [] {
        TextEffectSettings back;
        SettingConfig::instance().effectsConfig()->readTextEffectXml(back);
        return back;
    };
    CameraSubtitle page;
    TextEffectSettings restored;
    restored.content = QStringLiteral("Hello");
    restored.position = 40;
    page.setTextEffect(restored);
    // Restoring must not create the file, or opening the page would already count as a change.
    EXPECT_FALSE(QFile::exists(path));

    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, 30000));
    page.textEdit()->setFocus();
    // The typed characters go in at the cursor; at the start they would give " youHello".
    page.textEdit()->moveCursor(QTextCursor::End);
    QTest::keyClicks(page.textEdit(), QStringLiteral(" you"));
    EXPECT_EQ(stored().content, QStringLiteral("Hello you"));

    auto* onOff = page.findChild<OVCheckBox*>(QStringLiteral("TextCheckBox"));
    ASSERT_NE(onOff, nullptr);
    onOff->setChecked(true);
    EXPECT_TRUE(stored().used);

    auto* position = page.findChild<OVSlider*>(QStringLiteral("TextPoshSlider"));
    ASSERT_NE(position, nullptr);
    // Stands for a mouse button held on the handle. The values 41 to 90 that follow are changes
    // during a drag, and none of them may reach the file before the release, when the last one is
    // written.
    position->setSliderDown(true);
    for (int value = 41; value <= 90; ++value)
        position->setValue(value);
    EXPECT_EQ(stored().position, 40) << "written while held";
    position->setSliderDown(false);
    EXPECT_EQ(stored().position, 90);
    // Clicked on its groove, without a hold: written at once.
    position->setValue(120);
    EXPECT_EQ(stored().position, 120);
}

} // namespace

// The font list names each family once, and the one it shows is the one the
// caption is drawn in, on a fresh page and after a stored family the system
// lacks.
TEST(TextTab, TheFontListShowsTheFamilyTheCaptionIsDrawnIn)
{
    PanelEnv env;
    // With a stored family the page goes through setTextEffect; without one it keeps its own
    // choice and the text is put straight into the edit.
    struct Case {
        const char* stored; // nullptr: a fresh page
    };
    for (const Case& c : {Case {nullptr}, Case {"No Such Family Anywhere"}}) {
        CameraSubtitle page;
        auto* fonts = page.findChild<QComboBox*>(QStringLiteral("TextFontComBox"));
        ASSERT_NE(fonts, nullptr);
        QStringList listed;
        for (int i = 0; i < fonts->count(); ++i)
            listed << fonts->itemText(i);
        // removeDuplicates returns how many entries it took out, so 0 means that each family was
        // listed once.
        EXPECT_EQ(listed.removeDuplicates(), 0);
        // Qt adds the foundry in square brackets when several offer the same family. Such entries
        // would name one family twice, so none may end that way.
        EXPECT_TRUE(listed.filter(QRegularExpression(QStringLiteral("\\[.*\\]$"))).isEmpty())
            << listed.join(QLatin1Char('|')).toStdString();
        Sent sent(page);
        if (c.stored) {
            TextEffectSettings stored;
            stored.content = QStringLiteral("Hello");
            stored.fontname = QString::fromUtf8(c.stored);
            stored.used = true;
            page.setTextEffect(stored);
        } else {
            page.textEdit()->setPlainText(QStringLiteral("Hello"));
        }
        ASSERT_FALSE(sent.records.isEmpty());
        // QFont::family gives the family that was asked for, QFontInfo the one the system really
        // uses. For a missing family the two differ, and the list has to show the second.
        const QString drawnIn = QFontInfo(sent.records.last().font).family();
        EXPECT_EQ(fonts->currentText(), drawnIn) << (c.stored ? c.stored : "fresh");
    }
}
