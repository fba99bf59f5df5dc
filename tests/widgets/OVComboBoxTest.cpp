/*
 * Exercises two combo box widgets on small lists and on colours set in code. The list tests fill a
 * combo, act on it or on the view behind its popup, then read the outcome back from the combo's
 * count, texts and current index, with signal spies counting what was reported. The colour test
 * does the same with a setter and its change signal. Each test runs ensureKitApp() before it
 * builds a widget, since Qt widgets need a live application object.
 */
#include "tests/widgets/KitTestSupport.h"
#include "widgets/OVButton.h"
#include "widgets/OVColorCombox.h"
#include "widgets/OVComboBox.h"
#include "widgets/OVComboBoxItemDelegate.h"
#include "widgets/OVComboBoxListView.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

TEST(OVComboBox, DeleteButtonRemovesTheSelectedItemOnce)
{
    ensureKitApp();
    OVComboBox combo;
    combo.addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    OVComboBoxListView* view = combo.listView();
    ASSERT_TRUE(qobject_cast<QStandardItemModel*>(view->model()));
    QSignalSpy deleted(view, &OVComboBoxListView::itemDelete);
    // The row is selected in the view itself, so the button has to take its target from the view's
    // selection: row 1, "b".
    view->selectionModel()->select(view->model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
    view->deleteButton()->click();
    ASSERT_EQ(deleted.count(), 1);
    EXPECT_EQ(deleted.at(0).at(0).toString(), QStringLiteral("b"));
    EXPECT_EQ(combo.count(), 2);
    // Once "b" has left the model, "c" moves up from row 2 to row 1.
    EXPECT_EQ(combo.itemText(1), QStringLiteral("c"));
    // nothing selected: nothing removed
    view->selectionModel()->clearSelection();
    view->deleteButton()->click();
    EXPECT_EQ(deleted.count(), 1);
    EXPECT_EQ(combo.count(), 2);
}

TEST(OVComboBox, CurrentRowIsHighlightedInThePopup)
{
    ensureKitApp();
    OVComboBox combo;
    combo.addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    combo.setCurrentIndex(3);
    EXPECT_EQ(combo.listView()->itemDelegateOfList()->currentRow(), 3);
    QStyleOptionViewItem opt;
    EXPECT_EQ(combo.listView()->itemDelegateOfList()->sizeHint(opt, combo.model()->index(0, 0)).height(), 26);
}

TEST(OVComboBox, ReturnIsReportedOnlyWithoutPassThrough)
{
    ensureKitApp();
    OVComboBox combo;
    combo.addItems({QStringLiteral("a"), QStringLiteral("b")});
    combo.setCurrentIndex(0);
    QSignalSpy returned(&combo, &OVComboBox::returnKeyPress);
    QTest::keyClick(&combo, Qt::Key_Return);
    EXPECT_EQ(returned.count(), 0);
    // Until this call a Return gives no signal. Afterwards Return and the keypad's Enter, which Qt
    // treats as separate keys, add one report each, so the count goes from 0 to 2.
    combo.setReturnPassThrough(false);
    QTest::keyClick(&combo, Qt::Key_Return);
    QTest::keyClick(&combo, Qt::Key_Enter);
    EXPECT_EQ(returned.count(), 2);
    QTest::keyClick(&combo, Qt::Key_Down); // other keys still work
    EXPECT_EQ(combo.currentIndex(), 1);
}

TEST(OVComboBox, RightClickDoesNotOpenThePopup)
{
    ensureKitApp();
    OVComboBox combo;
    combo.addItems({QStringLiteral("a"), QStringLiteral("b")});
    combo.resize(120, 26);
    combo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo, 30000));
    QTest::mouseClick(&combo, Qt::RightButton);
    EXPECT_FALSE(combo.view()->isVisible());
}

TEST(OVColorCombox, InvalidColourChangesNothing)
{
    ensureKitApp();
    OVColorCombox combo;
    EXPECT_EQ(combo.color(), QColor(0, 0, 0));
    QSignalSpy changed(&combo, &OVColorCombox::colorChange);
    // A default-built QColor is invalid. The setter has to ignore it, so the spy stays at 0 and
    // only the valid colour below raises it to 1.
    combo.setColor(QColor());
    EXPECT_EQ(changed.count(), 0);
    combo.setColor(QColor(1, 2, 3));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(combo.color(), QColor(1, 2, 3));
}
