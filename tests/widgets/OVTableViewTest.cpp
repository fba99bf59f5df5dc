/*
 * Checks the table views and the delegates that paint and edit their cells. The Table fixture
 * shows a view with three rows of two columns, and the tests send it clicks, moves and context
 * menu events, then read the current row, the selection, signals and pixels. The editing tests
 * call the delegate's steps by hand, in the order a view uses: create the editor, load it from the
 * model, change it, and write it back. Several results depend on the view being shown, since cell
 * rectangles come from its layout.
 */
#include "tests/widgets/KitTestSupport.h"
#include "widgets/OVFastReplyTableView.h"
#include "widgets/OVFastReplyTableViewDelegate.h"
#include "widgets/OVHeaderView.h"
#include "widgets/OVListViewDelegate.h"
#include "widgets/OVListViewEditor.h"
#include "widgets/OVTableView.h"
#include "widgets/OvCameraScrollbar.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Row r holds "p" and "v" followed by its number, so a text read back tells both row and column.
// The model owns the items handed to appendRow().
struct Table {
    OVTableView view;
    Table()
    {
        view.resize(240, 200);
        view.setColumnLimit(1);
        for (int r = 0; r < 3; ++r)
            view.appendRow(
                {new QStandardItem(QStringLiteral("p%1").arg(r)), new QStandardItem(QStringLiteral("v%1").arg(r))});
        view.show();
    }
    QPoint cell(int row, int column) { return view.visualRect(view.model()->index(row, column)).center(); }
    // Sends the move to the viewport, which is where an item view receives its mouse events, in
    // viewport coordinates like those from cell(). The real pointer stays put.
    void move(const QPoint& at)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(at), view.viewport()->mapToGlobal(QPointF(at)), Qt::NoButton,
            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &e);
    }
    QImage shot() { return view.viewport()->grab().toImage(); }
};

// A minimal editor that keeps its text and data in public fields, so a test can see what the
// delegate loaded and choose what it will write back.
class TextEditor : public OVListViewEditor {
public:
    using OVListViewEditor::OVListViewEditor;
    void setText(const QString& t) override { m_text = t; }
    void setUserData(const QVariant& d) override { m_data = d; }
    QVariant userData() const override { return m_data; }
    QString text() const override { return m_text; }
    QString m_text;
    QVariant m_data;
};

} // namespace

TEST(OVTableView, BuiltWithItsHeaderScrollBarAndDelegate)
{
    ensureKitApp();
    Table t;
    EXPECT_NE(qobject_cast<OVHeaderView*>(t.view.horizontalHeader()), nullptr);
    EXPECT_TRUE(t.view.horizontalHeader()->isHidden());
    EXPECT_NE(qobject_cast<OvCameraScrollbar*>(t.view.verticalScrollBar()), nullptr);
    EXPECT_EQ(t.view.itemDelegate(), t.view.listDelegate());
    EXPECT_EQ(t.view.selectionMode(), QAbstractItemView::SingleSelection);
    t.view.setHeaderText(1, QStringLiteral("版本"));
    EXPECT_EQ(t.view.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("版本"));
}

TEST(OVHeaderView, SectionsHaveASeparatorAndBlackText)
{
    ensureKitApp();
    Table t;
    t.view.setHeaderVisible(true);
    t.view.setHeaderText(0, QStringLiteral("WWWW"));
    t.view.setColumnWidth(0, 100);
    QHeaderView* header = t.view.horizontalHeader();
    const QImage shot = header->grab().toImage();
    // The last pixel column of the first section, where the separator is drawn: position + size -
    // 1, which is 99 for a section of 100 starting at 0.
    const int right = header->sectionViewportPosition(0) + header->sectionSize(0) - 1;
    EXPECT_EQ(shot.pixelColor(right, header->height() / 2).rgb(), QColor(212, 221, 226).rgb());
    // Counts nearly black pixels in the caption's area. More than 10 is enough, because
    // antialiased letters differ between fonts.
    int dark = 0;
    for (int x = 2; x < 60; ++x) {
        for (int y = 0; y < header->height(); ++y)
            dark += qGray(shot.pixel(x, y)) < 60;
    }
    EXPECT_GT(dark, 10);
}

TEST(OVTableView, LeftClickOnACellSetsTheRowAndReportsEditing)
{
    ensureKitApp();
    Table t;
    // No row is current before the first click, so the text is empty. After the click the same
    // call reads from row 1.
    EXPECT_EQ(t.view.cellText(0), QString());
    QSignalSpy edit(&t.view, &OVTableView::editItem);
    QTest::mouseClick(t.view.viewport(), Qt::LeftButton, {}, t.cell(1, 0));
    EXPECT_EQ(t.view.currentRow(), 1);
    ASSERT_EQ(edit.count(), 1);
    EXPECT_EQ(edit.at(0).at(0).value<QModelIndex>().row(), 1);
    // Columns outside the table, 2 and -1, must give an empty string and not fail.
    const struct {
        int column;
        QString text;
    } cases[] = {{0, QStringLiteral("p1")}, {1, QStringLiteral("v1")}, {2, QString()}, {-1, QString()}};
    for (const auto& c : cases)
        EXPECT_EQ(t.view.cellText(c.column), c.text) << c.column;
}

TEST(OVTableView, ClickBelowTheRowsChangesNothing)
{
    ensureKitApp();
    Table t;
    QSignalSpy edit(&t.view, &OVTableView::editItem);
    QSignalSpy right(&t.view, &OVTableView::mouseRClicked);
    // The point is 5 pixels above the viewport's lower edge, under the three rows, so it belongs
    // to no cell. The current row then stays at -1, which means none.
    QTest::mouseClick(t.view.viewport(), Qt::LeftButton, {}, QPoint(20, t.view.viewport()->height() - 5));
    EXPECT_EQ(t.view.currentRow(), -1);
    EXPECT_EQ(edit.count() + right.count(), 0);
    EXPECT_TRUE(t.view.selectionModel()->selectedRows().isEmpty());
}

TEST(OVTableView, RightClickSetsTheRowWithoutSelecting)
{
    ensureKitApp();
    Table t;
    QSignalSpy right(&t.view, &OVTableView::mouseRClicked);
    const QPoint at = t.cell(2, 1);
    // The view reads the pointer itself; rather than move the display's
    // one pointer (other test programs share it), the window goes under it.
    const QPoint pointer = QCursor::pos();
    // Shifts the window by the distance between pointer and cell. If the cell's centre is at
    // global x 100 and the pointer at 130, the window moves right by 30.
    t.view.move(t.view.pos() + pointer - t.view.viewport()->mapToGlobal(at));
    // A window manager may carry out the move late, so the new position is polled for up to 2
    // seconds before the event is sent.
    QTRY_VERIFY_WITH_TIMEOUT(t.view.viewport()->mapToGlobal(at) == pointer, 2000);
    // If someone moves the pointer in the meantime the cell is no longer under it, and the test is
    // skipped, since a failure would say nothing about the view.
    if (QCursor::pos() != pointer)
        GTEST_SKIP() << "the pointer moved meanwhile";
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, t.view.viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(t.view.viewport(), &menu);
    EXPECT_EQ(right.count(), 1);
    EXPECT_EQ(t.view.currentRow(), 2);
    // The current row reported by the view is separate from the selection: it is 2 here while no
    // row is selected.
    EXPECT_TRUE(t.view.selectionModel()->selectedRows().isEmpty());
}

TEST(OVTableView, HoverTintsOneRowAndLeavingClearsIt)
{
    ensureKitApp();
    Table t;
    // Takes the colour 30 pixels right of the centre of column 1. The moves go to column 0, so a
    // change seen here shows that the tint covers the whole row.
    const auto colour = [&](int row) { return t.shot().pixelColor(t.cell(row, 1) + QPoint(30, 0)); };
    const QColor base0 = colour(0);
    const QColor base2 = colour(2);
    t.move(t.cell(0, 0));
    const QColor tinted = colour(0);
    EXPECT_NE(tinted, base0);
    EXPECT_EQ(colour(2), base2);
    // Moving straight to row 2 must bring row 0 back to its base colour, so that one row at a time
    // is tinted.
    t.move(t.cell(2, 0));
    EXPECT_EQ(colour(0), base0);
    EXPECT_NE(colour(2), base2);
    QEvent leave(QEvent::Leave);
    // The leave event goes to the view itself, unlike the moves, which go to its viewport. It
    // resets the hover position to (-1, -1), a point inside no cell.
    QCoreApplication::sendEvent(&t.view, &leave);
    EXPECT_EQ(t.view.listDelegate()->hoverPos(), QPoint(-1, -1));
    EXPECT_EQ(colour(2), base2);
}

TEST(OVListViewDelegate, EditsOnlyItsColumnThroughTheListEditor)
{
    ensureKitApp();
    QStandardItemModel model(1, 2);
    model.setData(model.index(0, 1), QStringLiteral("old"));
    model.setData(model.index(0, 1), 7, Qt::UserRole);
    OVTableView view;
    OVListViewDelegate* d = view.listDelegate();
    EXPECT_TRUE(d->editingEnabled());
    QStyleOptionViewItem opt;
    EXPECT_EQ(d->createEditor(&view, opt, model.index(0, 1)), nullptr); // no editable column yet
    d->setEditableColumn(1);
    d->setEditorFactory([](QWidget* parent) { return new TextEditor(parent); });
    EXPECT_EQ(d->createEditor(&view, opt, model.index(0, 0)), nullptr);
    QWidget* w = d->createEditor(&view, opt, model.index(0, 1));
    // TextEditor has no Q_OBJECT macro, so qobject_cast could not tell it from its base class;
    // dynamic_cast can.
    auto* editor = dynamic_cast<TextEditor*>(w);
    ASSERT_NE(editor, nullptr);
    // The cell's text and its UserRole value are loaded together, and both have to be written back
    // later by setModelData().
    d->setEditorData(editor, model.index(0, 1));
    EXPECT_EQ(editor->m_text, QStringLiteral("old"));
    EXPECT_EQ(editor->m_data.toInt(), 7);
    editor->m_text = QStringLiteral("new");
    editor->m_data = 9;
    QSignalSpy committed(d, &QAbstractItemDelegate::commitData);
    // The editor's signal makes the delegate ask for a commit, once. The test plays the view's
    // part and calls setModelData() itself.
    emit editor->editfinished();
    EXPECT_EQ(committed.count(), 1);
    d->setModelData(editor, &model, model.index(0, 1));
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("new"));
    EXPECT_EQ(model.data(model.index(0, 1), Qt::UserRole).toInt(), 9);
    delete editor;

    // The cast picks the constructor that takes a plain QObject parent. A delegate built that way
    // has editing switched off, so even its editable column gets no editor.
    OVListViewDelegate plain(static_cast<QObject*>(nullptr));
    plain.setEditableColumn(1);
    EXPECT_FALSE(plain.editingEnabled());
    EXPECT_EQ(plain.createEditor(&view, opt, model.index(0, 1)), nullptr);
}

TEST(OVFastReplyTableView, ReplyColumnIsCutAndTrimmed)
{
    ensureKitApp();
    OVFastReplyTableView view;
    auto* model = qobject_cast<QStandardItemModel*>(view.model());
    ASSERT_NE(model, nullptr);
    model->appendRow({new QStandardItem(QStringLiteral("1")), new QStandardItem(QStringLiteral("hello"))});
    OVFastReplyTableViewDelegate* d = view.replyDelegate();
    QStyleOptionViewItem opt;
    // Only the reply column, 1, can be edited; column 0 gets a null editor.
    EXPECT_EQ(d->createEditor(view.viewport(), opt, model->index(0, 0)), nullptr);
    auto* line = qobject_cast<QLineEdit*>(d->createEditor(view.viewport(), opt, model->index(0, 1)));
    ASSERT_NE(line, nullptr);
    QSignalSpy changed(d, &OVFastReplyTableViewDelegate::editChange);
    // Of 500 characters 400 are kept, and the cut must not show up as a second change: editChange
    // is counted once.
    line->setText(QString(500, QLatin1Char('x')));
    EXPECT_EQ(line->text().size(), 400);
    EXPECT_EQ(changed.count(), 1);
    // Spaces are removed at the end only: "bye   " becomes "bye", while "  a b" keeps its two
    // leading spaces. A reply of nothing but spaces is stored as empty.
    const struct {
        QString typed;
        QString stored;
    } cases[] = {{QStringLiteral("bye   "), QStringLiteral("bye")}, {QStringLiteral("   "), QString()},
        {QStringLiteral("  a b"), QStringLiteral("  a b")}};
    for (const auto& c : cases) {
        line->setText(c.typed);
        d->setModelData(line, model, model->index(0, 1));
        EXPECT_EQ(model->data(model->index(0, 1)).toString(), c.stored);
        // Writing to the model also puts the trimmed text back into the editor, so both show the
        // same string.
        EXPECT_EQ(line->text(), c.stored);
    }
    delete line;
}
