/*
 * Checks two scroll bar classes: how a position survives a change of range, which sizes follow
 * from the constructor, and what is painted at rest and under the mouse. The painting test looks
 * at the transparency of one pixel of bare track. The second class is checked only for its missing
 * context menu and for having a style sheet.
 */
#include "tests/widgets/KitTestSupport.h"
#include "widgets/OVScrollBar.h"
#include "widgets/OvCameraScrollbar.h"

#include <QStyleOptionSlider>

#include <gtest/gtest.h>

TEST(OVScrollBar, KeepsItsPositionAcrossARangeChange)
{
    ensureKitApp();
    OVScrollBar bar;
    bar.setRange(0, 100);
    bar.setValue(40);
    // The value must fit the range, so it drops to 30, but the bar remembers 40 and returns to it
    // once the range is 100 again. Setting 10 while the range is short replaces the remembered 40.
    bar.setRange(0, 30);
    EXPECT_EQ(bar.value(), 30);
    bar.setRange(0, 100);
    EXPECT_EQ(bar.value(), 40);
    // a new position chosen while short is remembered instead
    bar.setRange(0, 30);
    bar.setValue(10);
    bar.setRange(0, 100);
    EXPECT_EQ(bar.value(), 10);
}

TEST(OVScrollBar, OrientationSizeAndArrowExtent)
{
    ensureKitApp();
    OVScrollBar parentOnly(nullptr, true);
    EXPECT_EQ(parentOnly.orientation(), Qt::Vertical);
    EXPECT_EQ(parentOnly.width(), 10);
    EXPECT_EQ(parentOnly.arrowExtent(), 10);

    // initStyleOption() is protected in QScrollBar. This local subclass makes it public, so the
    // test can ask the style about the same option the bar uses.
    struct Bar : OVScrollBar {
        using OVScrollBar::OVScrollBar;
        using QScrollBar::initStyleOption;
    };
    Bar horizontal(Qt::Horizontal, nullptr, false);
    EXPECT_EQ(horizontal.orientation(), Qt::Horizontal);
    EXPECT_EQ(horizontal.height(), 10);
    EXPECT_EQ(horizontal.arrowExtent(), 0);
    EXPECT_EQ(horizontal.contextMenuPolicy(), Qt::NoContextMenu);

    // without arrows the step buttons take no room
    horizontal.resize(200, 10);
    horizontal.setRange(0, 100);
    // Applies the widget's style before measuring; the arrow's rectangle below is then taken from
    // the final style.
    horizontal.ensurePolished();
    QStyleOptionSlider opt;
    horizontal.initStyleOption(&opt);
    const QRect addLine
        = horizontal.style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarAddLine, &horizontal);
    EXPECT_EQ(addLine.width(), 0);
}

TEST(OVScrollBar, RestShowsOnlyTheHandleAndHoverAddsTheTrack)
{
    ensureKitApp();
    OVScrollBar bar;
    bar.resize(10, 200);
    bar.setRange(0, 100);
    bar.setPageStep(20);
    bar.setValue(100); // handle at the bottom: the top of the bar is bare track
    QImage rest = grabImage(&bar);
    // At value 100 the handle sits at the bottom, so row 20 of 200 is bare track. It must be fully
    // transparent at rest and show some opacity once the hover attribute is set.
    EXPECT_EQ(qAlpha(rest.pixel(5, 20)), 0);
    bar.setAttribute(Qt::WA_UnderMouse, true);
    QImage hot = grabImage(&bar);
    EXPECT_GT(qAlpha(hot.pixel(5, 20)), 0);
}

TEST(OvCameraScrollbar, HasNoContextMenu)
{
    ensureKitApp();
    OvCameraScrollbar bar;
    EXPECT_EQ(bar.contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_FALSE(bar.styleSheet().isEmpty());
}
