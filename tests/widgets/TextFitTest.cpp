/*
 * Tests how TextFit resizes a label or a button inside a horizontal room. Each test builds widgets
 * with a fixed 12-pixel font and a known geometry, calls the fit once and compares the new
 * geometry and font size with numbers worked out from the text's own advance. Because the expected
 * values come from measured text and not from constants, they hold on machines whose fonts differ.
 */
#include "widgets/TextFit.h"
#include "tests/widgets/KitTestSupport.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Pixels `text` needs in a 12-pixel face.
int needed(const QString& text)
{
    QFont font;
    font.setPixelSize(12);
    return QFontMetrics(font).horizontalAdvance(text);
}

} // namespace

// A label placed at x 100, 40 pixels wide, fitted into the room [left, right).
TEST(TextFit, ALabelGrowsIntoItsRoomKeepingItsAlignedEdgeBeforeItsFontShrinks)
{
    ensureKitApp();
    const QString longText = QStringLiteral("A much longer text");
    struct Case {
        const char* name;
        QString text;
        Qt::Alignment alignment;
        int left, right;
        int x, width; // expected; -1: fills the room
        bool shrinks;
    };
    // For a need of 120 the right-aligned case expects x 20 (140 - 120), the centred one x 60 (120
    // - 60).
    const int need = needed(longText);
    const Case cases[] = {
        {"fits: unchanged", QStringLiteral("Ok"), Qt::AlignLeft, 0, 300, 100, 40, false},
        {"left edge kept", longText, Qt::AlignLeft, 0, 300, 100, need, false},
        {"right edge kept", longText, Qt::AlignRight, 0, 300, 140 - need, need, false},
        {"centre kept", longText, Qt::AlignHCenter, 0, 300, 120 - need / 2, need, false},
        {"pushed left by the room's end", longText, Qt::AlignLeft, 0, 110 + need / 2, 110 + need / 2 - need, need,
            false},
        {"room too narrow: the font shrinks", longText, Qt::AlignLeft, 95, 95 + need * 5 / 6, 95, need * 5 / 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        parent.resize(400, 100);
        auto* label = new QLabel(c.text, &parent);
        QFont font = label->font();
        font.setPixelSize(12);
        label->setFont(font);
        label->setAlignment(c.alignment | Qt::AlignVCenter);
        label->setGeometry(100, 10, 40, 20);
        TextFit::label(label, c.left, c.right);
        EXPECT_EQ(label->geometry(), QRect(c.x, 10, c.width, 20));
        EXPECT_EQ(QFontInfo(label->font()).pixelSize() < 12, c.shrinks);
        EXPECT_LE(label->fontMetrics().horizontalAdvance(c.text), label->width()) << "the whole text shows";
    }
}

TEST(TextFit, AFontNeverShrinksBelowTheSmallestSizeAndAButtonKeepsItsPadding)
{
    ensureKitApp();
    QWidget parent;
    auto* label = new QLabel(QStringLiteral("Far too long a text for so little room"), &parent);
    QFont font = label->font();
    font.setPixelSize(12);
    label->setFont(font);
    label->setGeometry(0, 0, 20, 20);
    TextFit::label(label, 0, 30);
    EXPECT_EQ(QFontInfo(label->font()).pixelSize(), TextFit::kSmallestPixelSize);
    EXPECT_EQ(label->width(), 30);

    // `font` is still 12 pixels: the label was given a copy, so shrinking the label's font did not
    // touch it.
    auto* button = new QPushButton(QStringLiteral("Recover all"), &parent);
    button->setFont(font);
    button->setGeometry(200, 0, 30, 20);
    TextFit::button(button, 100, 400);
    EXPECT_EQ(button->width(), needed(button->text()) + 8);
    // One pixel of slack covers the rounding when the width changes between odd and even.
    EXPECT_NEAR(button->geometry().center().x(), QRect(200, 0, 30, 20).center().x(), 1) << "a centred text stays centred";
}
