/*
 * Builds the widgets of the window in code, at fixed pixel positions, and fills in their texts.
 * setupUi() makes a stack of two pages, sounds and animations, and then the menu, picture, button
 * and notice that lie on the window itself, while the small helpers give labels, buttons and sound
 * tables their shared settings. It ends with retranslateUi(), which writes through the member
 * pointers and so can run only once the widgets exist. The Qt parents own the widgets; the members
 * are plain pointers into that tree.
 */
#include "ui/livesound/Ui_specialeffects.h"

#include "ui/livesound/OvSpecialTablewidget.h"
#include "widgets/BasalWidget.h"
#include "widgets/EmptyPageNotice.h"
#include "widgets/OVButton.h"
#include "widgets/OVCheckBox.h"
#include "widgets/OVMenuAnimation.h"
#include "widgets/OVSlider.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>

namespace {

// Prefixes for the object names, by group index: "common" gives "commonPage", "commonScrollArea",
// "commonAreaWidget" and "commonTabWidget". The order has to match the group arrays of the class,
// and "local" has to stay last because setupUi() tells that group by its index.
const char* const kGroupNames[Ui_specialeffects::kGroupCount] = {"common", "host", "mc", "funny", "character", "local"};

QFont yaHei(int pointSize = -1)
{
    QFont font(QStringLiteral("微软雅黑"));
    // QFont::setPointSize() accepts only sizes above zero, so the default of -1 leaves Qt's own
    // default size.
    if (pointSize > 0)
        font.setPointSize(pointSize);
    return font;
}

QLabel* label(QWidget* parent, const char* name, const QRect& geometry, int pointSize, const char* style)
{
    auto* l = new QLabel(parent);
    // Sound names come from the library's server: never read as markup.
    l->setTextFormat(Qt::PlainText);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(geometry);
    // The size also picks the family: 9 keeps the application's font, and other sizes take the one
    // from yaHei().
    QFont font = pointSize == 9 ? QFont() : yaHei();
    font.setPointSize(pointSize);
    l->setFont(font);
    l->setStyleSheet(QLatin1String(style));
    return l;
}

void setUpSoundTable(OvSpecialTablewidget* table, int rows, bool editable)
{
    // Five columns of kColumnWidth make 5 * 86 = 430, the width setupUi() gives each sound table.
    // Changing one of these numbers alone cuts off a column or leaves a gap.
    table->setColumnCount(5);
    table->setRowCount(rows);
    table->viewport()->setCursor(Qt::ArrowCursor);
    table->setStyleSheet(QStringLiteral("background-color: transparent;"));
    table->setFrameShape(QFrame::NoFrame);
    // With its own bars off, a group table that outgrows its page can only be scrolled by the
    // scroll area around it.
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setEditTriggers(editable ? QAbstractItemView::AnyKeyPressed : QAbstractItemView::NoEditTriggers);
    // This mode also makes the viewport accept drops; without it the drag and drop handlers of the
    // table would not be reached.
    table->setDragDropMode(QAbstractItemView::DragDrop);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setShowGrid(false);
    for (QHeaderView* header : {table->horizontalHeader(), table->verticalHeader()}) {
        header->setVisible(false);
        header->setHighlightSections(false);
        header->setSortIndicatorShown(false);
    }
    table->horizontalHeader()->setDefaultSectionSize(OvSpecialTablewidget::kColumnWidth);
    table->verticalHeader()->setDefaultSectionSize(OvSpecialTablewidget::kRowHeight);
    // The lower limit otherwise comes from the style. At 1 it stays far below the 86 and 46 set
    // above and cannot get in their way.
    table->horizontalHeader()->setMinimumSectionSize(1);
    table->verticalHeader()->setMinimumSectionSize(1);
}

OVButton* button(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* b = new OVButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(geometry);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

// Meant to run once per object: a second call would build a second set of widgets and point the
// members at it.
void Ui_specialeffects::setupUi(BasalWidget* window)
{
    window->setObjectName(QStringLiteral("specialeffects"));
    window->resize(472, 512);
    // Equal minimum and maximum sizes keep the window from being resized, which the fixed
    // positions below rely on, as there is no layout to move anything.
    window->setMinimumSize(472, 512);
    window->setMaximumSize(472, 512);
    window->setCursor(Qt::ArrowCursor);

    // The menu above ends at 38 + 36 = 74, where the stack begins; the stack ends at 74 + 432 =
    // 506, which leaves the same 6 pixels below as at the sides.
    stackedWidget = new QStackedWidget(window);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    stackedWidget->setGeometry(6, 74, 460, 432);
    soundpage = new QWidget();
    soundpage->setObjectName(QStringLiteral("soundpage"));

    keycbx = new OVCheckBox(soundpage);
    keycbx->setObjectName(QStringLiteral("keycbx"));
    keycbx->setGeometry(352, 229, 91, 20);
    keycbx->setFont(yaHei());
    keycbx->setCursor(Qt::PointingHandCursor);
    keycbx->setStyleSheet(QStringLiteral("color: rgb(102,102,102);"));

    subMenu = new OVMenuAnimation(soundpage);
    subMenu->setObjectName(QStringLiteral("subMenu"));
    subMenu->setGeometry(10, 0, 440, 36);
    subStackedWidget = new QStackedWidget(soundpage);
    subStackedWidget->setObjectName(QStringLiteral("subStackedWidget"));
    subStackedWidget->setGeometry(0, 40, 460, 184);
    for (int g = 0; g < kGroupCount; ++g) {
        // The local page keeps its top 46 pixels, one row, free for btnadd. Its table therefore
        // shows three rows (3 * 46 = 138) where the others show four (4 * 46 = 184).
        const bool local = g == kGroupCount - 1;
        const QString name = QLatin1String(kGroupNames[g]);
        groupPages[g] = new QWidget();
        groupPages[g]->setObjectName(name + QStringLiteral("Page"));
        groupScrollAreas[g] = new QScrollArea(groupPages[g]);
        groupScrollAreas[g]->setObjectName(name + QStringLiteral("ScrollArea"));
        groupScrollAreas[g]->setGeometry(local ? QRect(20, 46, 438, 138) : QRect(20, 0, 438, 184));
        groupScrollAreas[g]->setStyleSheet(QStringLiteral("background:rgba(255, 255, 255, 0);"));
        groupScrollAreas[g]->setFrameShape(QFrame::NoFrame);
        groupScrollAreas[g]->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The area widget keeps the size it is given, so code that adds rows to a table must also
        // make the table and this widget taller before the scroll area has anything to scroll.
        groupScrollAreas[g]->setWidgetResizable(false);
        groupAreaWidgets[g] = new QWidget();
        groupAreaWidgets[g]->setObjectName(name + QStringLiteral("AreaWidget"));
        groupAreaWidgets[g]->setGeometry(0, 0, 438, local ? 138 : 184);
        groupTables[g] = new OvSpecialTablewidget(groupAreaWidgets[g]);
        groupTables[g]->setObjectName(name + QStringLiteral("TabWidget"));
        groupTables[g]->setGeometry(0, 0, 430, local ? 138 : 184);
        // The kind is not set here: each table starts with kind() 0, which stands for the quick
        // area, so the group tables need a setKind() before they are used.
        setUpSoundTable(groupTables[g], local ? 3 : 4, !local);
        // setWidget() and addWidget() take over the area widget and the page, which is why both
        // were created without a parent.
        groupScrollAreas[g]->setWidget(groupAreaWidgets[g]);
        subStackedWidget->addWidget(groupPages[g]);
    }
    // As a child of the local page, the button shows only while that group is the current one.
    btnadd = button(groupPages[kGroupCount - 1], "btnadd", QRect(20, 4, 50, 22));
    btnadd->setCheckable(false);

    // Two rows of five cells, 2 * 46 = 92 high. There is no scroll area around this table, so a
    // third row would stay out of sight.
    quickTabWidget = new OvSpecialTablewidget(soundpage);
    quickTabWidget->setObjectName(QStringLiteral("quickTabWidget"));
    quickTabWidget->setGeometry(20, 260, 430, 92);
    setUpSoundTable(quickTabWidget, 2, true);

    lbQuick = label(soundpage, "lbQuick", QRect(20, 230, 50, 18), 10, "color: rgb(102,102,102);");
    lbQuick_2 = label(soundpage, "lbQuick_2", QRect(70, 230, 278, 18), 9, "color: rgb(68,139,240);");
    label_5 = label(soundpage, "label_5", QRect(20, 360, 430, 18), 10, "color: rgb(253, 145, 68);");

    bottom_widget = new QWidget(soundpage);
    bottom_widget->setObjectName(QStringLiteral("bottom_widget"));
    // 386 + 46 = 432 puts this strip at the very bottom of the page.
    bottom_widget->setGeometry(0, 386, 460, 46);
    // Under this policy Qt leaves a context menu request to the parent widget.
    bottom_widget->setContextMenuPolicy(Qt::NoContextMenu);
    bottom_widget->setStyleSheet(QStringLiteral("background-color: transparent;"));
    lbBottom = new QLabel(bottom_widget);
    lbBottom->setTextFormat(Qt::PlainText);
    lbBottom->setObjectName(QStringLiteral("lbBottom"));
    lbBottom->setGeometry(0, 0, 460, 46);
    btnStop = button(bottom_widget, "btnStop", QRect(360, 12, 60, 22));
    btnVoice = button(bottom_widget, "btnVoice", QRect(200, 13, 20, 20));
    btnVoice->setCheckable(true);
    hSliderVoice = new OVSlider(Qt::Horizontal, bottom_widget);
    hSliderVoice->setObjectName(QStringLiteral("hSliderVoice"));
    hSliderVoice->setGeometry(220, 15, 110, 16);
    hSliderVoice->setMaximumHeight(20);
    hSliderVoice->setCursor(Qt::PointingHandCursor);
    hSliderVoice->setMaximum(100);
    // Qt's default page step is 10; with 1 a page moves no farther than a single step.
    hSliderVoice->setPageStep(1);
    hSliderVoice->setValue(0);
    lbMusicName = label(bottom_widget, "lbMusicName", QRect(30, 14, 70, 18), 9, "color: rgb(146,146,146);");
    lbMusicName->setAlignment(Qt::AlignCenter);
    lbMusicTime = label(bottom_widget, "lbMusicTime", QRect(100, 14, 80, 18), 9, "color: rgb(146,146,146);");
    lbMusicTime->setAlignment(Qt::AlignCenter);
    // Each raise() puts a widget above its siblings, so lbBottom, which fills the whole strip, has
    // to come first or it would cover the controls. The casts give the braced list the one element
    // type it needs.
    for (QWidget* w : {static_cast<QWidget*>(lbBottom), static_cast<QWidget*>(btnStop), static_cast<QWidget*>(btnVoice),
             static_cast<QWidget*>(hSliderVoice), static_cast<QWidget*>(lbMusicName),
             static_cast<QWidget*>(lbMusicTime)})
        w->raise();
    // The order of the addWidget() calls sets the page indexes: sounds become 0, animations 1.
    stackedWidget->addWidget(soundpage);

    animationpage = new QWidget();
    animationpage->setObjectName(QStringLiteral("animationpage"));
    // Nine cells fill the table exactly: 3 * 136 = 408 and 3 * 110 = 330. Further rows bring up
    // the vertical bar.
    anitableWidget = new QTableWidget(3, 3, animationpage);
    anitableWidget->setObjectName(QStringLiteral("anitableWidget"));
    anitableWidget->setGeometry(26, 60, 408, 330);
    anitableWidget->horizontalHeader()->setDefaultSectionSize(136);
    anitableWidget->verticalHeader()->setDefaultSectionSize(110);
    anitableWidget->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    anitableWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    anitableWidget->setSelectionMode(QAbstractItemView::NoSelection);
    anitableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    anitableWidget->setShowGrid(false);
    anitableWidget->horizontalHeader()->setVisible(false);
    anitableWidget->verticalHeader()->setVisible(false);
    anitableWidget->setStyleSheet(QStringLiteral("background-color: transparent;"));
    anitableWidget->setFrameShape(QFrame::NoFrame);
    keycbxanimate = new OVCheckBox(animationpage);
    keycbxanimate->setObjectName(QStringLiteral("keycbxanimate"));
    keycbxanimate->setGeometry(26, 20, 91, 21);
    keycbxanimate->setFont(yaHei());
    keycbxanimate->setCursor(Qt::PointingHandCursor);
    keycbxanimate->setStyleSheet(QStringLiteral("color: rgb(102,102,102);"));
    stopbtnanimate = button(animationpage, "stopbtnanimate", QRect(358, 20, 60, 22));
    // The label spans the strip that holds keycbxanimate and stopbtnanimate, so code that shows it
    // has to hide those two.
    lbAnimationNotice
        = label(animationpage, "lbAnimationNotice", QRect(26, 14, 408, 40), 10, "color: rgb(253, 145, 68);");
    lbAnimationNotice->setWordWrap(true);
    lbAnimationNotice->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lbAnimationNotice->hide();
    stackedWidget->addWidget(animationpage);

    menu_widget = new OVMenuAnimation(window);
    menu_widget->setObjectName(QStringLiteral("menu_widget"));
    menu_widget->setGeometry(6, 38, 460, 36);
    // The picture, the button and the notice are centred in the width of 472: 56 + 360 + 56, 206 +
    // 60 + 206 and 26 + 420 + 26.
    lbDownloadImg = new QLabel(window);
    lbDownloadImg->setTextFormat(Qt::PlainText);
    lbDownloadImg->setObjectName(QStringLiteral("lbDownloadImg"));
    lbDownloadImg->setGeometry(56, 110, 360, 260);
    lbDownloadImg->setAlignment(Qt::AlignCenter);
    btnRefresh = button(window, "btnRefresh", QRect(206, 266, 60, 24));
    lbLibraryNotice = new EmptyPageNotice(window);
    lbLibraryNotice->setObjectName(QStringLiteral("lbLibraryNotice"));
    lbLibraryNotice->setGeometry(26, 112, 420, 52);
    lbLibraryNotice->hide();

    // The last one raised lies on top. The picture goes below the stack, while the button and the
    // notice lie within the stack's rectangle and must come after it to stay visible and
    // clickable.
    lbDownloadImg->raise();
    stackedWidget->raise();
    menu_widget->raise();
    btnRefresh->raise();
    lbLibraryNotice->raise();

    retranslateUi(window);
    stackedWidget->setCurrentIndex(0);
}

// Can run again after a change of language, since it only sets texts on widgets that exist.
void Ui_specialeffects::retranslateUi(BasalWidget* window)
{
    window->setWindowTitle(tr("specialeffects"));
    keycbx->setText(tr("Enabled"));
    lbQuick->setText(tr("Hotkey"));
    lbQuick_2->setText(tr("The audio file can be placed in the area"));
    label_5->setText(tr("Tip: Click the right mouse button to delete the sound"));
    // The trailing blank is part of the key that translations are looked up by; without it the
    // lookup finds no match.
    keycbxanimate->setText(tr("Enable "));
    lbAnimationNotice->setText(tr("Animations cannot play on this system: it has no Flash player."));
    lbLibraryNotice->setReason(tr("The sound effects could not be downloaded from the effect server."));
    for (OVButton* b : {btnadd, btnStop, btnVoice, stopbtnanimate, btnRefresh})
        b->setText(QString());
    lbBottom->setText(QString());
    // A later call also blanks the name and time on show, so the caller has to write them again.
    lbMusicName->setText(QString());
    lbMusicTime->setText(QString());
    lbDownloadImg->setText(QString());
}
