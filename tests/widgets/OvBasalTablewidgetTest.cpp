/*
 * These tests check how a table widget turns mouse input on a cell into signals, hover marks and a
 * cursor shape, depending on its kind. Grid builds a small table and sends events at offsets from
 * the second cell's corner, while Spies records the signals and sums them up as one string. A test
 * makes the Grid first, then the Spies, then sends events, because a spy counts only what is
 * emitted after it was connected. Most expectations are tables of points chosen on or next to the
 * edge of a hot spot.
 */
#include "tests/widgets/KitTestSupport.h"
#include "widgets/OvBasalTablewidget.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One row of two 130 x 100 cells, both with content keys.
struct Grid {
    OvBasalTablewidget grid;
    // The cell in column 1, owned by the table. Because it does not start at the viewport's
    // origin, code that mixed up cell and viewport coordinates would miss the spots.
    QTableWidgetItem* item;
    // Top left of that cell in viewport coordinates. It is taken once, so a test that resizes or
    // scrolls the grid would have to refresh it.
    QPoint corner;
    explicit Grid(int kind)
    {
        grid.m_kind = kind;
        grid.setRowCount(1);
        grid.setColumnCount(2);
        grid.horizontalHeader()->hide();
        grid.verticalHeader()->hide();
        grid.setColumnWidth(0, 130);
        grid.setColumnWidth(1, 130);
        grid.setRowHeight(0, 100);
        // Large enough for both cells, 260 x 100, so neither is scrolled or cut off.
        grid.resize(300, 130);
        for (int c = 0; c < 2; ++c) {
            auto* it = new QTableWidgetItem;
            it->setData(OvBasalTablewidget::KeyRole, QStringLiteral("key%1").arg(c));
            grid.setItem(0, c, it);
        }
        item = grid.item(0, 1);
        // Has to come after the column widths, row height and hidden headers, since each of them
        // can shift the cell.
        corner = grid.visualItemRect(item).topLeft();
    }
    // An item view gets its mouse events through its viewport, so events go there and not to the
    // table itself.
    QWidget* vp() { return grid.viewport(); }
    void press(QPoint rel, Qt::MouseButton b = Qt::LeftButton) { QTest::mousePress(vp(), b, {}, corner + rel); }
    void release(QPoint rel, Qt::MouseButton b = Qt::LeftButton) { QTest::mouseRelease(vp(), b, {}, corner + rel); }
    void click(QPoint rel)
    {
        press(rel);
        release(rel);
    }
    // A move with no button held, as in plain hovering. Qt passes such a move on only to a widget
    // with mouse tracking, so the hover tests also depend on the viewport having it on.
    void move(QPoint rel)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(corner + rel), vp()->mapToGlobal(QPointF(corner + rel)), Qt::NoButton,
            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(vp(), &e);
    }
};

struct Spies {
    QSignalSpy del, right, video, clicked, add, download;
    explicit Spies(OvBasalTablewidget* g)
        : del(g, &OvBasalTablewidget::deleteItem)
        , right(g, &OvBasalTablewidget::mouseRClicked)
        , video(g, &OvBasalTablewidget::clickdeVideoItem)
        , clicked(g, &OvBasalTablewidget::clickedItem)
        , add(g, &OvBasalTablewidget::addPlayingList)
        , download(g, &OvBasalTablewidget::downloadItem)
    {
    }
    // Lists the signals that fired with their counts, in the fixed order of the arrays below: two
    // cell clicks give "clickedx2", none gives an empty string. Comparing the whole string also
    // catches a signal that fired in addition to the expected one.
    QString fired() const
    {
        QStringList s;
        // The two arrays and the bound of 6 run in step, so a new spy needs an entry at the same
        // index in both and a higher bound.
        const QSignalSpy* all[] = {&del, &right, &video, &clicked, &add, &download};
        const char* names[] = {"delete", "right", "video", "clicked", "add", "download"};
        for (int i = 0; i < 6; ++i) {
            if (all[i]->count())
                s << QStringLiteral("%1x%2").arg(QLatin1String(names[i])).arg(all[i]->count());
        }
        return s.join(QLatin1Char(' '));
    }
};

} // namespace

TEST(OvBasalTablewidget, ClicksOnHotSpotsPerKind)
{
    ensureKitApp();
    const struct {
        int kind;
        // Offset from the second cell's top left corner. Neighbouring rows pin the edges: for kind
        // 0, x 80 hits and x 79 misses; for kind 3, x 88 is still a cell click and x 89 is
        // nothing.
        QPoint at;
        const char* fired;
    } cases[] = {
        {0, {80, 20}, "videox1"},
        {0, {119, 59}, "videox1"},
        {0, {79, 20}, ""},
        {1, {40, 49}, "deletex1"},
        {1, {58, 67}, ""},
        {2, {57, 66}, "addx1"},
        {3, {0, 0}, "deletex1"},
        {3, {17, 17}, "deletex1"},
        {3, {37, 27}, "downloadx1"},
        {3, {60, 50}, "downloadx1"},
        {3, {88, 68}, "clickedx1"},
        {3, {89, 68}, ""},
        {4, {40, 30}, "clickedx1"}, // no download spot
        {4, {68, 88}, "clickedx1"},
        {4, {5, 40}, ""},
    };
    for (const auto& c : cases) {
        // A new grid per case, so that no press mark is left over from the case before.
        Grid g(c.kind);
        Spies s(&g.grid);
        g.click(c.at);
        EXPECT_EQ(s.fired(), QLatin1String(c.fired)) << c.kind << " at " << c.at.x() << "," << c.at.y();
    }
}

TEST(OvBasalTablewidget, PressAndReleaseMustMeetOnTheSameSpot)
{
    ensureKitApp();
    Grid g(3);
    Spies s(&g.grid);
    g.press({5, 5});
    // (5, 5) is on the delete spot and (40, 30) on the download spot of kind 3. Each would fire
    // with a full click, but a press on one and a release on the other fires neither.
    g.release({40, 30});
    EXPECT_EQ(s.fired(), QString());
    // a right release clears the marks: the next left release finds none
    g.press({5, 5});
    g.release({5, 5}, Qt::RightButton);
    g.release({5, 5});
    EXPECT_EQ(s.fired(), QString());
}

TEST(OvBasalTablewidget, InertButtonsNeitherFireNorShowTheHand)
{
    ensureKitApp();
    {
        Grid g(2);
        // For kind 2 this role switches off the click, the hover mark and the hand cursor
        // together, and the click is not passed on to the cell.
        g.item->setData(OvBasalTablewidget::InPlayingListRole, true);
        Spies s(&g.grid);
        g.click({45, 55});
        EXPECT_EQ(s.fired(), QString());
        g.move({45, 55});
        EXPECT_FALSE(g.item->data(OvBasalTablewidget::ButtonHoverRole).toBool());
        EXPECT_EQ(g.grid.cursor().shape(), Qt::ArrowCursor);
    }
    {
        Grid g(3);
        g.item->setData(OvBasalTablewidget::DeleteInertRole, true);
        g.item->setData(OvBasalTablewidget::DownloadInertRole, true);
        Spies s(&g.grid);
        g.click({12, 12}); // falls through to the cell area
        g.click({40, 30});
        // Unlike kind 2 above, both clicks are still reported, but as clicks on the cell instead
        // of delete and download.
        EXPECT_EQ(s.fired(), QStringLiteral("clickedx2"));
    }
}

TEST(OvBasalTablewidget, CellWithoutKeyIgnoresButtonsButReportsRightClickAndDoubleClick)
{
    ensureKitApp();
    Grid g(1);
    // Replaces the key set by the fixture; an empty key counts as no key.
    g.item->setData(OvBasalTablewidget::KeyRole, QString());
    Spies s(&g.grid);
    g.click({45, 55});
    EXPECT_EQ(s.fired(), QString());
    QTest::mouseDClick(g.vp(), Qt::LeftButton, {}, g.corner + QPoint(45, 55));
    // The right click is reported from a context menu event, so that is what gets sent, with both
    // local and global position.
    QContextMenuEvent menu(
        QContextMenuEvent::Mouse, g.corner + QPoint(45, 55), g.vp()->mapToGlobal(g.corner + QPoint(45, 55)));
    QCoreApplication::sendEvent(g.vp(), &menu);
    EXPECT_EQ(s.clicked.count(), 1);
    EXPECT_EQ(s.right.count(), 1);
    // First emission, first argument: the signal carries the item under the pointer.
    EXPECT_EQ(s.right.at(0).at(0).value<QTableWidgetItem*>(), g.item);
}

TEST(OvBasalTablewidget, HoverMarksAndCursor)
{
    ensureKitApp();
    const struct {
        int kind;
        QPoint at;
        int role;
        bool value;
        Qt::CursorShape shape;
    } cases[] = {
        {0, {100, 40}, OvBasalTablewidget::MainHoverRole, true, Qt::PointingHandCursor},
        {0, {10, 10}, OvBasalTablewidget::MainHoverRole, false, Qt::ArrowCursor},
        {1, {58, 67}, OvBasalTablewidget::ButtonHoverRole, true, Qt::PointingHandCursor},
        {1, {40, 49}, OvBasalTablewidget::ButtonHoverRole, false, Qt::ArrowCursor}, // hover range is shifted
        {3, {3, 3}, OvBasalTablewidget::DeleteHoverRole, true, Qt::PointingHandCursor},
        {3, {45, 35}, OvBasalTablewidget::DownloadHoverRole, true, Qt::PointingHandCursor},
        {4, {45, 35}, OvBasalTablewidget::DownloadHoverRole, false, Qt::ArrowCursor},
    };
    // The loop checks single moves on fresh grids. The grid after it makes two moves in a row,
    // because only then can an old mark be seen to go away.
    for (const auto& c : cases) {
        Grid g(c.kind);
        g.move(c.at);
        // A role that was never set reads as an invalid variant and so as false, which means "not
        // marked" covers both unset and cleared.
        EXPECT_EQ(g.item->data(c.role).toBool(), c.value) << c.kind << " " << c.at.x();
        EXPECT_EQ(g.grid.cursor().shape(), c.shape) << c.kind << " " << c.at.x();
    }
    Grid g(3);
    g.move({3, 3});
    g.move({80, 80});
    EXPECT_FALSE(g.item->data(OvBasalTablewidget::DeleteHoverRole).toBool());
    EXPECT_FALSE(g.item->data(OvBasalTablewidget::DownloadHoverRole).toBool());
}
