/*
 * Checks panel rules that need no window: the size and placing of an 80x60 thumbnail, the
 * 80-character caption limit, the range of stored settings and the names of caption fonts. The
 * rules are called as plain functions on tables of inputs with their expected results, and no case
 * sets up state for the next.
 */
#include "ui/panels/CaptionFonts.h"
#include "ui/panels/CaptionTextRules.h"
#include "ui/panels/PanelValueRules.h"
#include "ui/panels/ThumbnailFit.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace {

// A source size and the size it is drawn at; a default QSize stands for no picture.
struct FitCase {
    QSize frame;
    QSize scaled;
};

class ThumbnailFitTest : public ::testing::TestWithParam<FitCase> { };

TEST_P(ThumbnailFitTest, FitsBothSidesOf80By60)
{
    const FitCase c = GetParam();
    const QSize scaled = ThumbnailFit::scaledSize(c.frame);
    EXPECT_EQ(scaled, c.scaled) << c.frame.width() << "x" << c.frame.height();
    EXPECT_LE(scaled.width(), 80);
    EXPECT_LE(scaled.height(), 60);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ThumbnailFitTest,
    ::testing::Values(FitCase {{1280, 720}, {80, 45}}, // 16:9
        FitCase {{640, 480}, {80, 60}}, // 4:3 exactly
        FitCase {{1280, 1024}, {75, 60}}, // 5:4, between 4:3 and 1:1
        FitCase {{720, 720}, {60, 60}}, // 1:1
        FitCase {{720, 1280}, {33, 60}}, // portrait
        FitCase {{5000, 10}, {80, 1}}, // a sliver keeps one row
        FitCase {{0, 10}, {}}));

// The picture stands centred on opaque black: a white 16:9 frame leaves bands
// of 7 rows above and 8 below, a 5:4 frame bands of 2 and 3 columns.
TEST(ThumbnailFit, CentresTheFrameOnBlack)
{
    struct Case {
        QSize frame;
        QRect picture;
    };
    for (const Case& c : {Case {{1280, 720}, QRect(0, 7, 80, 45)}, Case {{1280, 1024}, QRect(2, 0, 75, 60)}}) {
        QImage frame(c.frame, QImage::Format_ARGB32);
        frame.fill(Qt::white);
        const QImage thumbnail = ThumbnailFit::make(frame);
        ASSERT_EQ(thumbnail.size(), QSize(80, 60));
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 80; ++x) {
                const QRgb px = thumbnail.pixel(x, y);
                ASSERT_EQ(qAlpha(px), 255);
                // The picture's outermost ring is in neither group, since scaling may blend it
                // with the black: for the 16:9 frame rows 8 to 50 are checked as white, rows 0 to
                // 6 and 52 to 59 as black.
                const bool inside = c.picture.adjusted(1, 1, -1, -1).contains(x, y);
                const bool outside = !c.picture.contains(x, y);
                if (inside) {
                    ASSERT_EQ(px, qRgb(255, 255, 255)) << x << "," << y;
                }
                if (outside) {
                    ASSERT_EQ(px, qRgb(0, 0, 0)) << x << "," << y;
                }
            }
        }
    }
    // A null frame still gives a black thumbnail.
    EXPECT_EQ(ThumbnailFit::make(QImage()).pixel(40, 30), qRgb(0, 0, 0));
}

// The text is cut at its end, so a cursor within the first 80 characters stays and one beyond
// moves to 80. Pasting 75 characters at 2 leaves the cursor at 77, which is kept; pasting 100 at 5
// puts it at 105, which becomes 80.
TEST(CaptionTextRules, CutsTo80AndKeepsTheCursor)
{
    const QString eighty(80, QLatin1Char('a'));
    struct Case {
        QString text;
        int cursor;
        int length;
        int cursorAfter;
    };
    const Case cases[] = {
        {eighty + QLatin1Char('b'), 81, 80, 80}, // typed at the end: cursor at the end
        {QString(10, QLatin1Char('x')).insert(5, QString(100, QLatin1Char('p'))), 105, 80, 80}, // pasted past 80
        {QString(10, QLatin1Char('x')).insert(2, QString(75, QLatin1Char('p'))), 77, 80, 77}, // cursor inside 80
        {QString(), 0, 0, 0},
    };
    for (const Case& c : cases) {
        const CaptionTextRules::Cut cut = CaptionTextRules::cut(c.text, c.cursor);
        EXPECT_EQ(cut.text.size(), c.length);
        EXPECT_EQ(cut.text, c.text.left(80));
        EXPECT_EQ(cut.cursor, c.cursorAfter);
    }
    // Exactly 80 characters are still allowed.
    EXPECT_FALSE(CaptionTextRules::tooLong(eighty));
    EXPECT_TRUE(CaptionTextRules::tooLong(eighty + QLatin1Char('c')));
    EXPECT_EQ(CaptionTextRules::counter(12), QStringLiteral("12/80"));
    // Characters are UTF-16 units: a character outside the basic plane counts twice.
    EXPECT_EQ(QString::fromUtf8("\xF0\x9F\x98\x80").size(), 2);
}

// A kind outside 0 to 2 falls back to 2 and such a mode to 1, not to the nearest valid value,
// while the speed is clamped: -1 becomes 0 and 17 becomes 16.
TEST(PanelValueRules, StoredValuesAreKeptInRange)
{
    struct Case {
        int stored;
        int kind;
        int mode;
        int speed;
    };
    const Case cases[] = {
        {-1, 2, 1, 0},
        {0, 0, 0, 0},
        {1, 1, 1, 1},
        {2, 2, 2, 2},
        {3, 2, 1, 3},
        {4, 2, 1, 4},
        {16, 2, 1, 16},
        {17, 2, 1, 16},
        {1000, 2, 1, 16},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PanelValueRules::captureKind(c.stored), c.kind) << c.stored;
        EXPECT_EQ(PanelValueRules::captionMode(c.stored), c.mode) << c.stored;
        EXPECT_EQ(PanelValueRules::captionSpeed(c.stored), c.speed) << c.stored;
    }
}

} // namespace

// Repeats are judged after the trailing bracket and outer spaces are dropped, and without regard
// to case. The first spelling stays: "Font [x]" and "font" give just "Font".
TEST(CaptionFonts, EachFamilyOnceWithoutItsFoundry)
{
    struct Case {
        QStringList database;
        QStringList shown;
    };
    const Case cases[] = {
        {{"C059", "Nimbus Sans [UKWN]", "Nimbus Sans [urw]", "Noto Sans CJK SC"},
            {"C059", "Nimbus Sans", "Noto Sans CJK SC"}},
        {{"DejaVu Sans", "DejaVu Sans"}, {"DejaVu Sans"}},
        {{"Font [x]", "font"}, {"Font"}}, // one family whatever the case
        {{"[bracketed]", " Padded "}, {"[bracketed]", "Padded"}}, // a name that is only a bracket stays
        {{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CaptionFonts::families(c.database), c.shown) << c.database.join(QLatin1Char('|')).toStdString();
}
