/*
 * Checks the size of popup menu entries and the way their style paints them. The first test lays
 * out a real menu and reads each entry's rectangle. The second skips the menu and asks the style
 * to draw one hand-made item into an image, then compares pixels.
 */
#include "tests/widgets/KitTestSupport.h"
#include "widgets/OVMenu.h"
#include "widgets/OvMenuStyle.h"

#include <QPainter>
#include <QStyleOptionMenuItem>

#include <gtest/gtest.h>

TEST(OVMenu, ItemsHaveTheCreatorsWidthAndFixedHeights)
{
    ensureKitApp();
    // Width comes from this argument and not from the text: the short and the long entry must both
    // measure 136 by 26.
    OVMenu menu(nullptr, 136);
    QAction* first = menu.addAction(QStringLiteral("Copy"));
    QAction* separator = menu.addSeparator();
    QAction* last = menu.addAction(QStringLiteral("A much longer entry than the others"));
    menu.ensurePolished();
    // The entries' rectangles are read only after the style has been applied and the menu laid out
    // by these two calls.
    menu.adjustSize();
    EXPECT_EQ(menu.actionGeometry(first).size(), QSize(136, 26));
    EXPECT_EQ(menu.actionGeometry(separator).height(), 4);
    EXPECT_EQ(menu.actionGeometry(last).size(), QSize(136, 26));
    // items stack inside the margins, one under the other
    EXPECT_EQ(menu.actionGeometry(separator).top(), menu.actionGeometry(first).bottom() + 1);
    // QRect::bottom() is top + height - 1, which explains the 1 added in the check above for
    // entries that touch. The first entry starts right at the top margin.
    EXPECT_EQ(menu.actionGeometry(first).top(), menu.contentsMargins().top());
    EXPECT_TRUE(menu.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(menu.testAttribute(Qt::WA_TranslucentBackground));
}

TEST(OVMenu, SelectedItemsAreHighlightedByState)
{
    ensureKitApp();
    OvMenuStyle style(136);
    // Paints one selected item on a transparent image, so whatever colour is found was put there
    // by the style. The flags choose the enabled state and a checked item with no icon.
    const auto paint = [&](bool enabled, bool checkedWithoutIcon) {
        QImage img(136, 26, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter p(&img);
        QStyleOptionMenuItem item;
        item.rect = img.rect();
        item.menuItemType = QStyleOptionMenuItem::Normal;
        item.state = QStyle::State_Selected | (enabled ? QStyle::State_Enabled : QStyle::State_None);
        item.checkType = checkedWithoutIcon ? QStyleOptionMenuItem::NonExclusive : QStyleOptionMenuItem::NotCheckable;
        item.checked = checkedWithoutIcon;
        style.drawControl(QStyle::CE_MenuItem, &item, &p);
        return img;
    };
    // The point (100, 3) is near the top edge and far from the check mark, so it shows the plain
    // highlight: blue when enabled, grey when disabled.
    EXPECT_EQ(QColor(paint(true, false).pixel(100, 3)), QColor(10, 152, 252));
    EXPECT_EQ(QColor(paint(false, false).pixel(100, 3)), QColor(220, 220, 220));
    // the check mark crosses (r.left + 10, r.top + 14)
    EXPECT_NE(QColor(paint(true, true).pixel(10, 13)), QColor(10, 152, 252));
}
