/*
 * Exercises the small chip that shows one effect: its label, its tick box and its remove button.
 * Each test feeds a record in through setEffectInfo, works the chip or its child widgets, and
 * reads the result back from effectInfo. The chip changes that record: the name may come back
 * shortened, and switchedOn follows the box. ensureWidgetApp comes first in each test, since a
 * QWidget needs a QApplication.
 */
#include "ui/effects/EffectManagement.h"

#include "tests/ui/effects/EffectWidgetsSupport.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Gives name and realname the same text and leaves nameWidth alone, so a shortened name or a
// measured width found later was put there by the chip.
EffectMan named(const QString& name)
{
    EffectMan e;
    e.name = name;
    e.realname = name;
    e.type = 6;
    e.path = QStringLiteral("/s/x.png");
    return e;
}

} // namespace

TEST(EffectManagement, NameIsElidedToTheLabelAndItsFullWidthKept)
{
    ensureWidgetApp();
    EffectManagement chip;
    EXPECT_EQ(chip.size(), QSize(110, 26));
    auto* label = chip.findChild<QLabel*>(QStringLiteral("lbEffect"));
    ASSERT_TRUE(label);
    // Measured with the label's own font, otherwise the widths could not be compared with the
    // chip's.
    const QFontMetrics metrics(label->font());
    const QString names[] = {QStringLiteral("花"), QStringLiteral("一个非常非常长的特效名字"),
                             QStringLiteral("Very long effect name"), QString()};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        chip.setEffectInfo(named(name));
        const EffectMan stored = chip.effectInfo();
        EXPECT_EQ(stored.nameWidth, metrics.horizontalAdvance(name));
        EXPECT_EQ(stored.realname, name);
        EXPECT_EQ(label->text(), stored.name);
        // 53 pixels is the widest text shown whole; the empty name measures 0 and takes this
        // branch.
        if (metrics.horizontalAdvance(name) <= 53) {
            EXPECT_EQ(stored.name, name);
        } else {
            EXPECT_TRUE(stored.name.endsWith(QChar(0x2026)));
            EXPECT_LE(metrics.horizontalAdvance(stored.name), 53);
        }
    }
    // Giving the chip its own elided record back keeps the shorter text.
    chip.setEffectInfo(named(QStringLiteral("一个非常非常长的特效名字")));
    const QString elided = chip.effectInfo().name;
    chip.setEffectInfo(chip.effectInfo());
    EXPECT_EQ(chip.effectInfo().name, elided);
    EXPECT_EQ(chip.effectInfo().nameWidth, metrics.horizontalAdvance(elided));
}

TEST(EffectManagement, BoxSignalsReachListenersBeforeTheRecord)
{
    ensureWidgetApp();
    EffectManagement chip;
    chip.setEffectInfo(named(QStringLiteral("花")));
    std::vector<std::pair<bool, bool>> seen; // (signal value, record's switchedOn while handling it)
    QObject::connect(&chip, &EffectManagement::checkEffectValid,
                     [&](bool on) { seen.emplace_back(on, chip.effectInfo().switchedOn); });
    chip.setChecked(true); // already ticked: nothing
    EXPECT_TRUE(seen.empty());
    chip.setChecked(false);
    ASSERT_EQ(seen.size(), 1u);
    // The listener got false while the record still said true; switchedOn becomes false only after
    // the signal has been handled.
    EXPECT_EQ(seen[0], std::make_pair(false, true));
    EXPECT_FALSE(chip.effectInfo().switchedOn);

    auto* box = chip.findChild<QCheckBox*>(QStringLiteral("chkEffect"));
    chip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chip, 30000));
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], std::make_pair(true, false));
    EXPECT_TRUE(chip.effectInfo().switchedOn);
}

TEST(EffectManagement, RemoveButtonOnlySignals)
{
    ensureWidgetApp();
    EffectManagement chip;
    chip.setEffectInfo(named(QStringLiteral("花")));
    chip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chip, 30000));
    QSignalSpy removed(&chip, &EffectManagement::deleteEffect);
    auto* button = chip.findChild<QPushButton*>(QStringLiteral("btnEffect"));
    ASSERT_TRUE(button);
    // The 16-pixel button ends at x 104 and y 21 in a 110 by 26 chip, leaving 6 pixels on the
    // right and 5 below.
    EXPECT_EQ(button->geometry(), QRect(88, 5, 16, 16));
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(removed.count(), 1);
    // The click leaves the record and the chip as they were; taking the chip away is up to whoever
    // handles deleteEffect.
    EXPECT_EQ(chip.effectInfo().name, QStringLiteral("花"));
    EXPECT_TRUE(chip.isVisible());
}

TEST(EffectManagement, ChipsAsAPageShowsThem)
{
    ensureWidgetApp();
    QWidget area;
    area.setStyleSheet(QStringLiteral("background: rgb(18, 32, 54);"));
    auto* layout = new QVBoxLayout(&area);
    for (const char* name : {"花", "一个非常非常长的特效名字", "Old film", "Very long effect name"}) {
        auto* chip = new EffectManagement(&area);
        chip->setEffectInfo(named(QString::fromUtf8(name)));
        layout->addWidget(chip);
    }
    // Unticks the second chip so the picture shows both states; the cast holds because the loop
    // adds nothing but chips.
    static_cast<EffectManagement*>(layout->itemAt(1)->widget())->setChecked(false);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area, 30000));
    saveScreenshot(&area, "effect-chips");
    for (auto* label : area.findChildren<QLabel*>(QStringLiteral("lbEffect"))) {
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << label->text().toStdString();
        EXPECT_TRUE(area.rect().contains(label->mapTo(&area, label->rect().bottomRight())));
    }
}
