/*
 * Builds the effect page's widgets at fixed pixel positions and gives them their captions. The
 * small functions at the top each create one kind of widget with its shared settings, and setupUi
 * strings their results together as menu row, stacked pages and, beneath them, the chip panel.
 * Pages and scroll contents start without a parent, are filled, and only then go to the stack or
 * scroll area that takes them over. setupUi calls retranslateUi once the whole tree exists, and a
 * later call of retranslateUi alone renews the texts. No signals are connected here.
 */
#include "ui/effects/Ui_VideoEffectWidget.h"

#include "ui/effects/EffectScrollArea.h"
#include "widgets/OVButton.h"
#include "widgets/OVCheckBox.h"
#include "widgets/OVComboBox.h"
#include "widgets/OVMenuAnimation.h"
#include "widgets/OVSlider.h"
#include "widgets/OvBasalTablewidget.h"

#include <QFont>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// These strings have no selector, so Qt applies them to the widget they are set on and also to its
// children, unless a child has a rule of its own.
const QString kGrey = QStringLiteral("color: rgb(144, 144, 144);");
// The same colour as kGrey. The two strings differ only in their spacing, so a new grey has to be
// entered in both.
const QString kGreyTight = QStringLiteral("color: rgb(144,144,144);");
const QString kTitle = QStringLiteral("color: rgb(80,79,89);");
const QString kWhiteBack = QStringLiteral("background-color: rgb(255, 255, 255);");
// An alpha of 0 makes the background fully transparent, so whatever lies behind the widget shows
// through.
const QString kClear = QStringLiteral("background-color:rgba(0,0,0,0);");

// The geometry is relative to the parent, which also deletes the widget. Style sheet selectors and
// findChild look widgets up by object name, and the calls below keep that name equal to the
// member's name.
template <class W>
W* make(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    auto* widget = new W(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

// An empty alignment leaves QLabel's default, left and vertically centred, in place.
QLabel* label(QWidget* parent, const char* name, int x, int y, int w, int h, const QString& style,
              Qt::Alignment alignment = {})
{
    auto* l = make<QLabel>(parent, name, x, y, w, h);
    l->setStyleSheet(style);
    if (alignment)
        l->setAlignment(alignment);
    return l;
}

// In Qt, AlignLeading and AlignLeft are the same bit. Without AlignAbsolute the text moves to the
// right edge in a right-to-left layout.
const Qt::Alignment kLeftMiddle = Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter;

// The box starts unchecked, so a saved state has to be applied after setupUi.
OVCheckBox* check(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    auto* c = make<OVCheckBox>(parent, name, x, y, w, h);
    c->setCursor(Qt::PointingHandCursor);
    c->setCheckable(true);
    c->setChecked(false);
    return c;
}

// The size is fixed at 270 by 18 pixels, so callers give only the position, the range and the
// start value.
OVSlider* slider(QWidget* parent, const char* name, int x, int y, int min, int max, int value)
{
    auto* s = make<OVSlider>(parent, name, x, y, 270, 18);
    s->setOrientation(Qt::Horizontal);
    // A page step of 1 makes Page Up and Page Down move by a single unit instead of Qt's default
    // of 10.
    s->setPageStep(1);
    // The range goes in before the value because setValue clamps to the range in force. Under Qt's
    // default of 0 to 99, a start value of 100 would be cut to 99.
    s->setRange(min, max);
    s->setValue(value);
    return s;
}

OVButton* button(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    auto* b = make<OVButton>(parent, name, x, y, w, h);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

OVComboBox* combo(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    auto* c = make<OVComboBox>(parent, name, x, y, w, h);
    c->setStyleSheet(kWhiteBack);
    return c;
}

// The settings the five effect grids and the configuration strip share.
OvBasalTablewidget* grid(QWidget* parent, const char* name, QRect geometry, int rows, int columns, int columnWidth,
                         int rowHeight)
{
    auto* t = make<OvBasalTablewidget>(parent, name, geometry.x(), geometry.y(), geometry.width(), geometry.height());
    t->setEnabled(true);
    t->setFrameShape(QFrame::NoFrame);
    t->setFrameShadow(QFrame::Sunken);
    t->setLineWidth(0);
    // With both bars off, the table gives no sign of cells beyond its own rectangle. Scrolling is
    // left to the area around it, so the table and that area's content have to grow together when
    // rows are added.
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Cells can be neither edited nor, by the selection mode below, selected, so the user's choice
    // cannot be read from the selection model.
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setTabKeyNavigation(true);
    t->setDragEnabled(false);
    t->setSelectionMode(QAbstractItemView::NoSelection);
    t->setTextElideMode(Qt::ElideNone);
    // While the grid is hidden, the dash style on the next line has no visible effect.
    t->setShowGrid(false);
    t->setGridStyle(Qt::CustomDashLine);
    t->setWordWrap(true);
    t->setRowCount(rows);
    t->setColumnCount(columns);
    t->horizontalHeader()->setVisible(false);
    t->horizontalHeader()->setDefaultSectionSize(columnWidth);
    // No column can become narrower than 21 pixels. The widths used here, 80 and 105, stay well
    // above that.
    t->horizontalHeader()->setMinimumSectionSize(21);
    t->horizontalHeader()->setHighlightSections(false);
    t->verticalHeader()->setVisible(false);
    t->verticalHeader()->setDefaultSectionSize(rowHeight);
    t->verticalHeader()->setHighlightSections(true);
    // The last row keeps its own height. A catalogue with one row of 95 in a table of 285
    // therefore leaves 190 pixels empty instead of stretching the row.
    t->verticalHeader()->setStretchLastSection(false);
    return t;
}

// Four columns of 105 fill the width of 420, and three rows of 95 fill the height of 285. A fourth
// row would need 380 pixels, so the table has to be made taller first.
OvBasalTablewidget* catalogueGrid(QWidget* parent, const char* name, int rows)
{
    return grid(parent, name, QRect(16, 0, 420, 285), rows, 4, 105, 95);
}

// Creates the area and its content widget but does not join them. The caller puts the table into
// the content and then passes it to setWidget, which makes the area its owner. The content pointer
// comes back through the reference, so one call sets both of the caller's members.
template <class Area>
Area* scrollArea(QWidget* page, const char* name, const char* contentName, QWidget*& content)
{
    auto* area = make<Area>(page, name, 0, 50, 458, 285);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content keeps whatever size it is given and does not follow the area. Both start at 458
    // by 285, so there is nothing to scroll until code makes the content taller.
    area->setWidgetResizable(false);
    content = new QWidget();
    content->setObjectName(QLatin1String(contentName));
    content->setGeometry(0, 0, 458, 285);
    return area;
}

// The page has no parent until addWidget puts it into the stack, so each call needs a matching
// addWidget.
QWidget* page(const char* name)
{
    auto* p = new QWidget();
    p->setObjectName(QLatin1String(name));
    return p;
}

} // namespace

// Meant to run once, on a widget that has no layout yet. Each parent has to be created before its
// children, the addWidget calls fix the page numbers, and the last three statements rely on the
// finished tree.
void Ui_VideoEffectWidget::setupUi(QWidget* root)
{
    // A name the owner has already given is kept, since style sheets may select the widget by it.
    if (root->objectName().isEmpty())
        root->setObjectName(QStringLiteral("VideoEffectWidget"));
    // With margins and spacing at 0, the menu row takes 46 of the 582 pixels of height and the
    // chip panel 188. That leaves 348 for the stack, just above its minimum of 346.
    root->resize(462, 582);
    QFont font;
    font.setFamily(QStringLiteral("微软雅黑"));
    root->setFont(font);

    verticalLayout = new QVBoxLayout(root);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(0);
    {
        // Only the left and right margins are forced to 0. The top and bottom ones are read back
        // and written again unchanged, because setContentsMargins takes all four at once.
        int l, t, r, b;
        horizontalLayout_2->getContentsMargins(&l, &t, &r, &b);
        horizontalLayout_2->setContentsMargins(0, t, 0, b);
    }
    menu_widget = new OVMenuAnimation(root);
    menu_widget->setObjectName(QStringLiteral("menu_widget"));
    menu_widget->setMinimumSize(460, 46);
    menu_widget->setMaximumSize(460, 46);
    menu_widget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    horizontalLayout_2->addWidget(menu_widget);
    verticalLayout->addLayout(horizontalLayout_2);

    vestackedWidget = new QStackedWidget(root);
    vestackedWidget->setObjectName(QStringLiteral("vestackedWidget"));
    vestackedWidget->setMinimumSize(460, 346);
    vestackedWidget->setMaximumWidth(480);
    vestackedWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    vestackedWidget->setAutoFillBackground(false);
    // The selector keeps this rule to the stack itself, so the pages and their children do not
    // inherit the transparent background.
    vestackedWidget->setStyleSheet(QStringLiteral("QStackedWidget{ background-color: rgba(0, 255, 0,0);}"));
    vestackedWidget->setFrameShadow(QFrame::Plain);
    vestackedWidget->setLineWidth(0);

    // Graphics: camera panel, beauty panel, saved configurations.
    graphics_page = page("graphics_page");
    // This block covers the page down to 110 and smartBeauty starts at 111. Positions inside each
    // block are relative to it, so moving a block takes its contents along.
    cameraSetting = make<QWidget>(graphics_page, "cameraSetting", 0, 0, 460, 110);
    // Made without check(), so it gets neither the hand cursor nor the explicit unchecked state
    // set there.
    pixelcbx = make<OVCheckBox>(cameraSetting, "pixelcbx", 400, 30, 55, 25);
    // 65 wide in the form, but "Select Camera" in the CJK family the program
    // falls back to takes 80 pixels at 12 and the combo box starts at 100:
    // the label takes all the room there is and a pixel less of height.
    choseCamerlabel = label(cameraSetting, "choseCamerlabel", 25, 30, 75, 16, kGrey);
    // A copy is changed and set again because font() gives read-only access. Only the pixel size
    // differs.
    QFont choseCameraFont = choseCamerlabel->font();
    choseCameraFont.setPixelSize(11);
    choseCamerlabel->setFont(choseCameraFont);
    CamercomboBox = combo(cameraSetting, "CamercomboBox", 100, 25, 250, 26);
    FromcomboBox = combo(cameraSetting, "FromcomboBox", 100, 65, 250, 26);
    collectFromlabel = label(cameraSetting, "collectFromlabel", 25, 70, 65, 16, kGrey, kLeftMiddle);
    Updatabtn = button(cameraSetting, "Updatabtn", 365, 30, 18, 15);
    btnAdjust = button(cameraSetting, "btnAdjust", 365, 65, 70, 26);
    btnAdjust->setCheckable(false);
    btnAdjust->setStyleSheet(QStringLiteral("color: rgb(0, 68, 108)"));

    smartBeauty = make<QWidget>(graphics_page, "smartBeauty", 0, 111, 460, 240);
    lbBeauty = label(smartBeauty, "lbBeauty", 25, 5, 65, 16, kTitle);
    cbThin = combo(smartBeauty, "cbThin", 15, 32, 80, 26);
    // The only slider with a signed range: 0 sits in the middle and the value can go 25 either
    // way, while the three rows below run from 0 to 100. The combo box stands where those rows
    // have their label.
    FacehSlider = slider(smartBeauty, "FacehSlider", 96, 36, -25, 25, 0);
    FacecheckBox = check(smartBeauty, "FacecheckBox", 400, 37, 20, 18);
    Dermalabel = label(smartBeauty, "Dermalabel", 35, 65, 50, 21, kGrey, Qt::AlignCenter);
    DermaSlider = slider(smartBeauty, "DermaSlider", 96, 66, 0, 100, 0);
    DermacheckBox = check(smartBeauty, "DermacheckBox", 400, 67, 20, 18);
    Lightnesslabel = label(smartBeauty, "Lightnesslabel", 35, 95, 50, 21, kGrey, Qt::AlignCenter);
    LightnessSlider = slider(smartBeauty, "LightnessSlider", 96, 96, 0, 100, 0);
    LightnesscheckBox = check(smartBeauty, "LightnesscheckBox", 400, 97, 20, 18);
    Distinctlabel = label(smartBeauty, "Distinctlabel", 35, 125, 50, 21, kGrey, Qt::AlignCenter);
    DistinctSlider = slider(smartBeauty, "DistinctSlider", 96, 126, 0, 100, 0);
    DistinctCheckBox = check(smartBeauty, "DistinctCheckBox", 400, 127, 20, 18);
    // Each label in this row is 54 wide and ends where its check box begins: 102 + 54 = 156, 225 +
    // 54 = 279 and 346 + 54 = 400. The buttons below reuse the same three left edges.
    lbMirror = label(smartBeauty, "lbMirror", 102, 160, 54, 20, kGrey);
    chkMirror = check(smartBeauty, "chkMirror", 156, 161, 20, 18);
    lbHor = label(smartBeauty, "lbHor", 225, 160, 54, 20, kGrey);
    chkHor = check(smartBeauty, "chkHor", 279, 161, 20, 18);
    lbVer = label(smartBeauty, "lbVer", 346, 160, 54, 20, kGrey);
    chkVer = check(smartBeauty, "chkVer", 400, 161, 20, 18);
    MoreBtn = button(smartBeauty, "MoreBtn", 102, 195, 70, 26);
    MoreBtn->setCheckable(false);
    BeautifyBtn = button(smartBeauty, "BeautifyBtn", 225, 195, 70, 26);
    BeautifyBtn->setCheckable(false);
    RecoverBtn = button(smartBeauty, "RecoverBtn", 346, 195, 70, 26);
    RecoverBtn->setCheckable(false);

    lbConfig = label(graphics_page, "lbConfig", 25, 354, 54, 20, kTitle);
    lbPageCount = label(graphics_page, "lbPageCount", 85, 354, 100, 20, QStringLiteral("color: rgb(68,176,253);"));
    btnSave = button(graphics_page, "btnSave", 385, 351, 50, 26);
    btnLeft = button(graphics_page, "btnLeft", 18, 422, 10, 20);
    btnRight = button(graphics_page, "btnRight", 430, 422, 10, 20);
    // The strip ends at 383 + 115 = 498, so the stack has to be at least that tall for it to show
    // whole. Neither scroll bar appears, even if the content grows wider than 400.
    ConfigscrollArea = make<QScrollArea>(graphics_page, "ConfigscrollArea", 30, 383, 400, 115);
    ConfigscrollArea->setStyleSheet(kClear);
    ConfigscrollArea->setFrameShape(QFrame::NoFrame);
    ConfigscrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ConfigscrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ConfigscrollArea->setWidgetResizable(false);
    configAreaWidget = new QWidget();
    configAreaWidget->setObjectName(QStringLiteral("configAreaWidget"));
    configAreaWidget->setGeometry(0, 0, 400, 115);
    // One row of five cells, each 80 by 115, fills the strip exactly.
    configTabWidget = grid(configAreaWidget, "configTabWidget", QRect(0, 0, 400, 115), 1, 5, 80, 115);
    configTabWidget->setStyleSheet(kClear);
    ConfigscrollArea->setWidget(configAreaWidget);
    // The order of the addWidget calls gives the page numbers: graphics 0, adjust 1, filter 2,
    // scene 3, light 4, pendant 5 and funny 6. Inserting or moving a page shifts the numbers after
    // it.
    vestackedWidget->addWidget(graphics_page);

    // Shaping: face shaping and lens distance.
    adjust_page = page("adjust_page");
    adjustFace = label(adjust_page, "adjustFace", 25, 22, 65, 16, kTitle);
    Similaritylabel = label(adjust_page, "Similaritylabel", 50, 52, 55, 16, kGreyTight, kLeftMiddle);
    // The eyes run to 100 but the three sliders below only to 50, so a value of 50 is half way
    // here and full there. Code that stores or scales these values has to keep the ranges apart.
    eyesSlider = slider(adjust_page, "eyesSlider", 110, 51, 0, 100, 0);
    chkEyes = check(adjust_page, "chkEyes", 415, 50, 20, 20);
    lbCheekbone = label(adjust_page, "lbCheekbone", 50, 82, 55, 16, kGreyTight, kLeftMiddle);
    CheekboneSlider = slider(adjust_page, "CheekboneSlider", 110, 81, 0, 50, 0);
    chkCheekbone = check(adjust_page, "chkCheekbone", 415, 80, 20, 20);
    lbCheek = label(adjust_page, "lbCheek", 50, 112, 55, 16, kGreyTight, kLeftMiddle);
    CheeksSlider = slider(adjust_page, "CheeksSlider", 110, 111, 0, 50, 0);
    chkCheeks = check(adjust_page, "chkCheeks", 415, 110, 20, 20);
    lbChin = label(adjust_page, "lbChin", 50, 142, 55, 16, kGreyTight, kLeftMiddle);
    ChinSlider = slider(adjust_page, "ChinSlider", 110, 141, 0, 50, 0);
    chkChin = check(adjust_page, "chkChin", 415, 140, 20, 20);
    adjustCamera = label(adjust_page, "adjustCamera", 25, 194, 65, 16, kTitle);
    // Made without button(), so it does not get the hand cursor.
    btnRecover = make<OVButton>(adjust_page, "btnRecover", 384, 190, 60, 25);
    btnRecover->setMaximumWidth(60);
    btnRecover->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    adjustDistance = label(adjust_page, "adjustDistance", 50, 224, 55, 16, kGrey, kLeftMiddle);
    // The distance runs to 30 and both offsets to 40. All three start at 0, the left end of the
    // slider, so the offsets cannot go negative.
    distanceSlider = slider(adjust_page, "distanceSlider", 110, 223, 0, 30, 0);
    adjustX = label(adjust_page, "adjustX", 50, 254, 55, 16, kGrey, kLeftMiddle);
    xPosSlider = slider(adjust_page, "xPosSlider", 110, 253, 0, 40, 0);
    adjustY = label(adjust_page, "adjustY", 50, 284, 55, 16, kGrey, kLeftMiddle);
    yPosSlider = slider(adjust_page, "yPosSlider", 110, 283, 0, 40, 0);
    vestackedWidget->addWidget(adjust_page);

    // The five effect grids.
    filter_page = page("filter_page");
    // This page uses a plain QScrollArea, while the other four grids sit in an EffectScrollArea.
    // Code that handles all five alike can rely only on what the two have in common.
    FilterscrollArea = scrollArea<QScrollArea>(filter_page, "FilterscrollArea", "FilterscrollAreaWidget",
                                               FilterscrollAreaWidget);
    FilterscrollArea->setStyleSheet(kClear);
    FilterscrollArea->setFrameShadow(QFrame::Plain);
    FilterSytabWidget = catalogueGrid(FilterscrollAreaWidget, "FilterSytabWidget", 3);
    FilterSytabWidget->setStyleSheet(kClear);
    FilterscrollArea->setWidget(FilterscrollAreaWidget);
    lbRecommend = label(filter_page, "lbRecommend", 25, 17, 65, 16, kTitle);
    vestackedWidget->addWidget(filter_page);

    scene_page = page("scene_page");
    SceneScrollArea = scrollArea<EffectScrollArea>(scene_page, "SceneScrollArea", "SceneScrollAreaWidget",
                                                   SceneScrollAreaWidget);
    SceneScrollArea->setStyleSheet(QStringLiteral("background:rgba(0, 0, 0,0);"));
    // These bounds leave the size from scrollArea() as it is, since 458 is above 390 and 285 lies
    // between 196 and 304. They only limit later resizing.
    SceneScrollArea->setMinimumSize(390, 196);
    SceneScrollArea->setMaximumHeight(304);
    SceneScrollArea->setAutoFillBackground(false);
    SceneScrollArea->setFrameShadow(QFrame::Plain);
    SceneScrollArea->setLineWidth(0);
    SceneScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    SceneScrollAreaWidget->setMinimumWidth(380);
    ScenetabWidget = catalogueGrid(SceneScrollAreaWidget, "ScenetabWidget", 3);
    ScenetabWidget->setMinimumHeight(80);
    SceneScrollArea->setWidget(SceneScrollAreaWidget);
    // The button ends at 12 + 26 = 38, above the scroll area's top edge at 50. The other grid
    // pages use the same free band for their button or label.
    btnAddScene = button(scene_page, "btnAddScene", 25, 12, 60, 26);
    vestackedWidget->addWidget(scene_page);

    // Shared by the light, pendant and funny pages. The scene page sets its own style and limits
    // above.
    auto plainArea = [](EffectScrollArea* area) {
        area->setStyleSheet(QStringLiteral("background:rgba(255, 255, 255, 0);"));
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    };
    light_page = page("light_page");
    light_page->setStyleSheet(QString());
    LigscrollArea = scrollArea<EffectScrollArea>(light_page, "LigscrollArea", "LigscrollAreaWidget",
                                                 LigscrollAreaWidget);
    plainArea(LigscrollArea);
    // Light and pendant start with one row, the other catalogues with three, so the row count has
    // to be raised before a fifth item can be placed.
    LightTabWidget = catalogueGrid(LigscrollAreaWidget, "LightTabWidget", 1);
    // The table is already 285 high, so nothing changes now. The minimum keeps a later resize from
    // shrinking it to its single row of 95.
    LightTabWidget->setMinimumHeight(270);
    LightTabWidget->setStyleSheet(QString());
    LigscrollArea->setWidget(LigscrollAreaWidget);
    btnAddLight = button(light_page, "btnAddLight", 25, 12, 60, 26);
    vestackedWidget->addWidget(light_page);

    pendant_page = page("pendant_page");
    pendant_page->setStyleSheet(QString());
    PenscrollArea = scrollArea<EffectScrollArea>(pendant_page, "PenscrollArea", "PenscrollAreaWidget",
                                                 PenscrollAreaWidget);
    plainArea(PenscrollArea);
    PenscrollAreaWidget->setMinimumWidth(390);
    PendantTabWidget = catalogueGrid(PenscrollAreaWidget, "PendantTabWidget", 1);
    PendantTabWidget->setStyleSheet(QString());
    PenscrollArea->setWidget(PenscrollAreaWidget);
    btnAddPendant = button(pendant_page, "btnAddPendant", 25, 12, 60, 26);
    vestackedWidget->addWidget(pendant_page);

    funny_page = page("funny_page");
    FunnyscrollArea = scrollArea<EffectScrollArea>(funny_page, "FunnyscrollArea", "FunnyscrollAreaWidget",
                                                   FunnyscrollAreaWidget);
    plainArea(FunnyscrollArea);
    FunnySytabWidget = catalogueGrid(FunnyscrollAreaWidget, "FunnySytabWidget", 3);
    FunnySytabWidget->setStyleSheet(QString());
    FunnyscrollArea->setWidget(FunnyscrollAreaWidget);
    lbRecFun = label(funny_page, "lbRecFun", 25, 17, 65, 16, kTitle);
    vestackedWidget->addWidget(funny_page);

    // The chip panel.
    widget_effmgr = new QWidget(root);
    widget_effmgr->setObjectName(QStringLiteral("widget_effmgr"));
    // The panel is a child of root and not of the stack, so it stays in place when the page
    // changes. Equal minimum and maximum sizes keep the layout from stretching it.
    widget_effmgr->setMinimumSize(460, 188);
    widget_effmgr->setMaximumSize(460, 188);
    widget_effmgr->setAutoFillBackground(false);
    widget_effmgr->setStyleSheet(QString());
    lbLine3 = make<QLabel>(widget_effmgr, "lbLine3", 5, 0, 450, 1);
    lbLine3->setFixedSize(450, 1);
    lbEffectMgr = make<QLabel>(widget_effmgr, "lbEffectMgr", 25, 8, 70, 26);
    lbEffectMgr->setMinimumSize(70, 26);
    lbEffectMgr->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    btnCleanMgr = make<OVButton>(widget_effmgr, "btnCleanMgr", 398, 8, 50, 25);
    btnCleanMgr->setMaximumWidth(50);
    btnCleanMgr->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The chip area covers 38 to 158 of the panel's 188 pixels, which leaves 30 free at the
    // bottom.
    widget = make<QWidget>(widget_effmgr, "widget", 0, 38, 460, 120);
    effectmanscrollArea = make<QScrollArea>(widget, "effectmanscrollArea", 0, 0, 458, 120);
    effectmanscrollArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    effectmanscrollArea->setStyleSheet(kClear);
    effectmanscrollArea->setFrameShape(QFrame::NoFrame);
    effectmanscrollArea->setFrameShadow(QFrame::Sunken);
    effectmanscrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    effectmanscrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    effectmanscrollArea->setWidgetResizable(false);
    // The content starts empty and as large as its area. Because the area does not resize it, code
    // that adds chips also has to set its height before the vertical bar can appear.
    effectmgr_widget = new QWidget();
    effectmgr_widget->setObjectName(QStringLiteral("effectmgr_widget"));
    effectmgr_widget->setGeometry(0, 0, 458, 120);
    effectmgr_widget->setStyleSheet(QString());
    effectmanscrollArea->setWidget(effectmgr_widget);

    // The order of these calls, not the order of creation, puts the stack below the menu row and
    // the chip panel last.
    verticalLayout->addWidget(vestackedWidget);
    verticalLayout->addWidget(widget_effmgr);

    // This has to come after all widgets are made, because retranslateUi uses their pointers
    // without checking them. It also fills cbThin, which the last line depends on.
    retranslateUi(root);
    vestackedWidget->setCurrentIndex(0);
    // Adding items to an empty combo box makes Qt select the first one. Setting -1 afterwards
    // leaves the box with no choice until code or the user makes one.
    cbThin->setCurrentIndex(-1);
}

// Sets the texts again in the current language and may be called repeatedly after setupUi. It also
// resets some state, namely the selection in cbThin and the text of lbPageCount, which the caller
// has to restore.
void Ui_VideoEffectWidget::retranslateUi(QWidget* root)
{
    root->setWindowTitle(tr("VideoEffectWidget"));
    // The colon is the full-width character and part of the key under which the translation is
    // looked up. Typing an ordinary colon would miss the translated entry.
    pixelcbx->setText(tr("16：9"));
    choseCamerlabel->setText(tr("Select Camera"));
    collectFromlabel->setText(tr("Format"));
    Updatabtn->setText(QString());
    btnAdjust->setText(QString());
    lbBeauty->setText(tr("Beautify"));
    // Without clear(), each further call would add the two entries again. Afterwards index 0 is
    // selected, whatever was chosen before.
    cbThin->clear();
    cbThin->insertItems(0, QStringList() << tr("vantiroslim") << tr("classicslim"));
    FacecheckBox->setText(QString());
    Dermalabel->setText(tr("Buffing"));
    DermacheckBox->setText(QString());
    Lightnesslabel->setText(tr("White"));
    LightnesscheckBox->setText(QString());
    Distinctlabel->setText(tr("Clarity"));
    DistinctCheckBox->setText(QString());
    lbMirror->setText(tr("Mirror"));
    chkMirror->setText(QString());
    lbHor->setText(tr("Horizon"));
    chkHor->setText(QString());
    lbVer->setText(tr("Vertical"));
    chkVer->setText(QString());
    MoreBtn->setText(QString());
    BeautifyBtn->setText(QString());
    RecoverBtn->setText(QString());
    lbConfig->setText(tr("Deploy"));
    lbPageCount->setText(QString());
    btnSave->setText(QString());
    btnLeft->setText(QString());
    btnRight->setText(QString());
    adjustFace->setText(tr("Face Shape"));
    Similaritylabel->setText(tr("Eyes"));
    chkEyes->setText(QString());
    lbCheekbone->setText(tr("Bones"));
    chkCheekbone->setText(QString());
    lbCheek->setText(tr("Cheeks"));
    chkCheeks->setText(QString());
    lbChin->setText(tr("Chins"));
    chkChin->setText(QString());
    adjustCamera->setText(tr("Adjust Lens"));
    btnRecover->setText(tr("Recover"));
    adjustDistance->setText(tr("Distance"));
    // Source texts are looked up within one context, so this label and lbHor share a single
    // translation of "Horizon". The same holds for "Vertical" on adjustY and lbVer.
    adjustX->setText(tr("Horizon"));
    adjustY->setText(tr("Vertical"));
    // The leading space belongs to the translation key and must stay the same here and on
    // lbRecFun.
    lbRecommend->setText(tr(" Hot"));
    btnAddScene->setText(QString());
    btnAddLight->setText(QString());
    btnAddPendant->setText(QString());
    lbRecFun->setText(tr(" Hot"));
    lbLine3->setText(tr("TextLabel"));
    lbEffectMgr->setText(tr("Selected"));
    btnCleanMgr->setText(tr("Clear"));
}
