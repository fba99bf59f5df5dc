/*
 * Checks the small colour, text, tint and font helpers on hand-made values, then walks the
 * compiled-in resources to see that the pictures load. The cases that touch fonts or pixmaps call
 * ensureKitApp() first, since QPixmap and the font system need a GUI application; the QImage and
 * string cases do without it.
 */
#include "tests/widgets/KitTestSupport.h"
#include "widgets/KitUtils.h"

#include <QDirIterator>
#include <QPixmap>

#include <gtest/gtest.h>

TEST(KitUtils, ColourPackingRoundTripsAndDropsAlpha)
{
    const QColor c(12, 200, 77, 40);
    // 12, 200 and 77 are 0C, C8 and 4D in hex. The alpha of 40 has no place in the packed number,
    // so unpacking gives a fully opaque colour.
    EXPECT_EQ(kitColorToRgb(c), 0x0CC84D);
    EXPECT_EQ(kitRgbToColor(kitColorToRgb(c)), QColor(12, 200, 77, 255));
}

TEST(KitUtils, TrimRightKeepsLeadingBlanks)
{
    EXPECT_EQ(kitTrimRight(QStringLiteral("ab  ")), QStringLiteral("ab"));
    EXPECT_EQ(kitTrimRight(QStringLiteral("  ab\t\n")), QStringLiteral("  ab"));
    EXPECT_TRUE(kitTrimRight(QStringLiteral("   ")).isEmpty());
    EXPECT_TRUE(kitTrimRight(QString()).isEmpty());
}

TEST(KitUtils, TintKeepsAlphaAndConvertsOtherFormats)
{
    QImage rgb(2, 1, QImage::Format_RGB32);
    rgb.fill(Qt::black);
    // The tint's own alpha of 0 is not used: the pixel takes the new colour and keeps its 255. The
    // image is changed in place, including its format.
    kitTintImage(rgb, QColor(10, 20, 30, 0));
    EXPECT_EQ(rgb.format(), QImage::Format_ARGB32);
    EXPECT_EQ(rgb.pixel(0, 0), qRgba(10, 20, 30, 255));

    QImage clear(3, 3, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    kitTintImage(clear, Qt::red);
    EXPECT_EQ(qAlpha(clear.pixel(1, 1)), 0);

    QImage empty;
    kitTintImage(empty, Qt::red);
    EXPECT_TRUE(empty.isNull());
}

TEST(KitUtils, DefaultFamilyIsAChineseFontOrNothing)
{
    ensureKitApp();
    const QString family = kitDefaultFontFamily();
    // Which fonts exist depends on the machine, so a null name is accepted as well as the two
    // families.
    EXPECT_TRUE(family.isNull() || family == QString::fromUtf8("微软雅黑") || family == QString::fromUtf8("宋体"));
}

TEST(KitPictures, EveryPictureLoadsWithWholeFrames)
{
    ensureKitApp();
    int count = 0;
    for (const char* root : {":/Resources", ":/ovplatform"}) {
        QDirIterator it(QLatin1String(root), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QPixmap p(path);
            EXPECT_FALSE(p.isNull()) << path.toStdString();
            ++count;
        }
    }
    // Without this floor, resources that were not linked in would give empty loops and a passing
    // test.
    EXPECT_GT(count, 30);
    // strips the kit cuts: frames must divide the width exactly
    const struct {
        const char* path;
        int frames;
    } strips[] = {{":/Resources/mainui_image/window_close.png", 3}, {":/Resources/mainui_image/voice_btn.png", 8},
        {":/Resources/submainui_image/checkBox.png", 6}, {":/Resources/setting_image/radiobutton.png", 6},
        {":/Resources/submainui_image/btnStrip.png", 15}, {":/Resources/submainui_image/menu_del.png", 3}};
    for (const auto& s : strips) {
        const QPixmap p(QLatin1String(s.path));
        EXPECT_EQ(p.width() % s.frames, 0) << s.path;
    }
    // 42 pixels are three frames of 14 by 14.
    EXPECT_EQ(QPixmap(QStringLiteral(":/Resources/submainui_image/menu_del.png")).size(), QSize(42, 14));
}
