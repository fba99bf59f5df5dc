/*
 * Builds one window that shows the widget kit as a static sheet, with no mouse or keyboard needed
 * to see each look. The constructor sets up the title bar and the palette, then lays out two
 * columns: on the left a grid with a row of samples below it, on the right the panel from
 * buildMoreKit(). States a pointer would cause are forced by attributes and setters, and the menu
 * and the tip appear as pictures of themselves. A running row number ties each caption in the grid
 * to its samples, so it must advance exactly once per row.
 */
#include "tools/kit-gallery/KitGallery.h"
#include "tools/kit-gallery/KitGalleryMore.h"

#include "widgets/GraphicsBackgroundBlurEffect.h"
#include "widgets/OVButton.h"
#include "widgets/OVCheckBox.h"
#include "widgets/OVColorCombox.h"
#include "widgets/OVComboBox.h"
#include "widgets/OVComboBoxItemDelegate.h"
#include "widgets/OVLabel.h"
#include "widgets/OVMenu.h"
#include "widgets/OVMultiEdit.h"
#include "widgets/OVRadioButton.h"
#include "widgets/OVScrollBar.h"
#include "widgets/OVToolTips.h"
#include "widgets/OvCameraScrollbar.h"
#include "widgets/TitleBar.h"

#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

// File names are appended directly, so the slash at the end must stay.
const QString kSub = QStringLiteral(":/Resources/submainui_image/");

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: rgb(150, 178, 210); font-size: 11px;"));
    return l;
}

// Shows a widget in a state the mouse would give it.
void force(QWidget* w, const char* state)
{
    // A state that matches no branch, such as "normal", leaves the widget as it is. "pressed" and
    // "checked" cast without a check, so they may only be used on a QAbstractButton. The hover
    // attribute is not locked: Qt clears it once the real pointer enters and leaves the widget.
    const QByteArray s(state);
    if (s == "hover")
        w->setAttribute(Qt::WA_UnderMouse, true);
    else if (s == "pressed")
        static_cast<QAbstractButton*>(w)->setDown(true);
    else if (s == "checked") {
        // Must come first: setChecked() does nothing on a button that is not checkable.
        static_cast<QAbstractButton*>(w)->setCheckable(true);
        static_cast<QAbstractButton*>(w)->setChecked(true);
    } else if (s == "disabled")
        w->setEnabled(false);
}

QLabel* snapshot(QWidget* w, QWidget* parent)
{
    // The widget has never been shown, so its style and size are not settled yet; both calls are
    // needed before grab(), or the picture could have the wrong size. The picture is taken once,
    // so the widget must be fully set up before this call. The widget itself stays with its own
    // parent.
    w->ensurePolished();
    w->adjustSize();
    auto* l = new QLabel(parent);
    l->setPixmap(w->grab());
    return l;
}

} // namespace

KitGallery::KitGallery()
    : BasalWidget(nullptr, true)
{
    setTitle(tr("Vantiro widget kit"));
    titleBar()->setIconPicture(QStringLiteral(":/Resources/mainui_image/ovelaIcon.png"));
    titleBar()->settingButton()->show();
    titleBar()->groupChatButton()->show();
    titleBar()->callbackButton()->show();
    setMinButtonVisible(true);
    // Lets Qt fill the window with the palette's Window colour. Child widgets inherit the palette,
    // so the light WindowText reaches them unless they set their own.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(18, 32, 54));
    pal.setColor(QPalette::WindowText, QColor(222, 234, 248));
    setPalette(pal);
    m_clientRect = QRect(0, 40, 2000, 2000);

    // Becomes the window's layout, which works only while the window has none yet. The title bar
    // is not part of it, so the top margin of 46 keeps the samples clear of it, 6 pixels below the
    // client rectangle's top at 40.
    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(16, 46, 16, 14);
    columns->setSpacing(24);
    auto* outer = new QVBoxLayout;
    columns->addLayout(outer);
    columns->addWidget(buildMoreKit(this), 0, Qt::AlignTop);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    outer->addLayout(grid);
    outer->addStretch();

    // These strings are both the column headings and the arguments of force(), so a changed word
    // here would silently show the normal state. State c stands in column c + 1, since column 0
    // holds the row names.
    const char* states[] = {"normal", "hover", "pressed", "checked", "disabled"};
    for (int c = 0; c < 5; ++c)
        grid->addWidget(caption(QLatin1String(states[c]), this), 0, c + 1, Qt::AlignHCenter);

    int row = 1;
    // Calls `make` five times, once per state, so it must return a new button on each call. The
    // state is forced after `make` has finished its setup. `row` is captured by reference and
    // moves on here, so callers do not touch it.
    const auto buttonRow = [&](const QString& name, auto make) {
        grid->addWidget(caption(name, this), row, 0);
        for (int c = 0; c < 5; ++c) {
            OVButton* b = make();
            force(b, states[c]);
            grid->addWidget(b, row, c + 1, Qt::AlignHCenter);
        }
        ++row;
    };
    buttonRow(QStringLiteral("type 0 (green)"), [&] {
        auto* b = new OVButton(this);
        b->setButtonType(0);
        b->setText(tr("确定"));
        b->setFixedSize(76, 28);
        return b;
    });
    // Sets no type: this row shows the type a new OVButton starts with.
    buttonRow(QStringLiteral("type 4 (blue-grey)"), [&] {
        auto* b = new OVButton(this);
        b->setText(tr("取消"));
        b->setFixedSize(76, 28);
        return b;
    });
    buttonRow(QStringLiteral("type 1 (state pictures)"), [&] {
        auto* b = new OVButton(this);
        b->setButtonType(1);
        b->setStripPicture(kSub + QStringLiteral("cursor_1.png"));
        b->setFixedSize(24, 24);
        return b;
    });
    buttonRow(QStringLiteral("type 2 (three slices)"), [&] {
        auto* b = new OVButton(this);
        b->setButtonType(2);
        b->setStripPicture(kSub + QStringLiteral("btnStrip.png"));
        b->setText(tr("特效"));
        b->setFixedSize(76, 30);
        // The palette is changed in a copy and set back. setColor() without a colour group covers
        // all groups, so the text is white in the disabled sample too.
        QPalette p = b->palette();
        p.setColor(QPalette::ButtonText, Qt::white);
        b->setPalette(p);
        return b;
    });
    buttonRow(QStringLiteral("type 3 (link)"), [&] {
        auto* b = new OVButton(this);
        b->setButtonType(3);
        b->setText(tr("在线客服"));
        QPalette p = b->palette();
        p.setColor(QPalette::ButtonText, QColor(253, 237, 1));
        b->setPalette(p);
        return b;
    });
    buttonRow(QStringLiteral("type 6 (icon strip)"), [&] {
        auto* b = new OVButton(this);
        b->setButtonType(6);
        b->setIconPixmap(QStringLiteral(":/Resources/mainui_image/voice_btn.png"));
        b->setFixedSize(30, 26);
        return b;
    });

    grid->addWidget(caption(QStringLiteral("OVCheckBox"), this), row, 0);
    // The index drives both the label and the state, so the order must match the conditions below:
    // i = 3 is checked, enabled and hovered, i = 5 is checked but not enabled because 5 < 4 is
    // false.
    const char* checkStates[] = {"normal", "hover", "checked", "checked hover", "disabled", "disabled checked"};
    auto* checks = new QHBoxLayout;
    for (int i = 0; i < 6; ++i) {
        auto* box = new OVCheckBox(this);
        box->setPicture(kSub + QStringLiteral("checkBox.png"));
        box->setText(QLatin1String(checkStates[i]));
        QPalette p = box->palette();
        p.setColor(QPalette::WindowText, QColor(222, 234, 248));
        // Has to follow the line above, which sets the colour for all groups and would otherwise
        // overwrite the disabled one.
        p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(110, 126, 148));
        box->setPalette(p);
        box->setChecked(i == 2 || i == 3 || i == 5);
        box->setEnabled(i < 4);
        if (i == 1 || i == 3)
            box->setAttribute(Qt::WA_UnderMouse, true);
        checks->addWidget(box);
    }
    // Spans the five state columns. The caption above used the same row, so the increment belongs
    // here: six button rows fill 1 to 6, the check boxes take 7, the radio buttons 8 and the combo
    // boxes 9.
    grid->addLayout(checks, row++, 1, 1, 5);

    grid->addWidget(caption(QStringLiteral("OVRadioButton"), this), row, 0);
    auto* radios = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        auto* radio = new OVRadioButton(this);
        radio->setPicture(QStringLiteral(":/Resources/setting_image/radiobutton.png"));
        // The three samples are checked, unchecked and disabled, in this order.
        radio->setText(i == 0 ? tr("中文") : i == 1 ? tr("English") : tr("禁用"));
        QPalette p = radio->palette();
        p.setColor(QPalette::WindowText, QColor(222, 234, 248));
        radio->setPalette(p);
        radio->setChecked(i == 0);
        radio->setEnabled(i != 2);
        radios->addWidget(radio);
    }
    radios->addStretch();
    grid->addLayout(radios, row++, 1, 1, 5);

    grid->addWidget(caption(QStringLiteral("OVComboBox"), this), row, 0);
    auto* combos = new QHBoxLayout;
    auto* combo = new OVComboBox(this);
    combo->addItems({tr("1280 x 720"), tr("1920 x 1080"), tr("640 x 480"), tr("320 x 240")});
    combo->setCurrentIndex(1);
    combo->setFixedSize(150, 26);
    combos->addWidget(combo);
    auto* colour = new OVColorCombox(this);
    colour->setColor(QColor(10, 152, 252));
    colour->setFixedSize(80, 26);
    combos->addWidget(colour);
    // the popup's rows, as the open list shows them (current row and a hovered one)
    auto* list = new QListView(this);
    // setModel() and setItemDelegate() do not take ownership, so the model and the delegate get
    // the list as their parent to be deleted with it.
    auto* model = new QStandardItemModel(list);
    for (const QString& t : {tr("1280 x 720"), tr("1920 x 1080"), tr("640 x 480")})
        model->appendRow(new QStandardItem(t));
    auto* delegate = new OVComboBoxItemDelegate(list);
    // Same index as the combo box's current item above, so the open list matches the closed box.
    delegate->setCurrentCbxItem(1);
    list->setModel(model);
    list->setItemDelegate(delegate);
    list->setFixedSize(150, 82);
    list->setStyleSheet(QStringLiteral("QListView{background:white; border:1px solid rgb(170,190,212);}"));
    combos->addWidget(list);
    combos->addStretch();
    grid->addLayout(combos, row++, 1, 1, 5);

    auto* lower = new QHBoxLayout;
    lower->setSpacing(18);
    // `outer` already holds the grid at 0 and a stretch at 1. Inserting at 1 puts this row between
    // them, so the stretch stays last and takes the spare height at the bottom.
    outer->insertLayout(1, lower);

    auto* menu = new OVMenu(this, 136);
    menu->addAction(QIcon(kSub + QStringLiteral("menu_preview.png")), tr("预览"));
    menu->addAction(QIcon(kSub + QStringLiteral("menu_opendir.png")), tr("打开文件夹"));
    menu->addAction(QIcon(kSub + QStringLiteral("menu_rename.png")), tr("重命名"));
    QAction* checked = menu->addAction(tr("开机启动"));
    checked->setCheckable(true);
    checked->setChecked(true);
    menu->addSeparator();
    QAction* off = menu->addAction(QIcon(kSub + QStringLiteral("menu_del.png")), tr("删除"));
    off->setEnabled(false);
    // Highlights the second entry, as the pointer would. It has to happen before the snapshot, as
    // do the checked and disabled entries above, because the picture does not follow later
    // changes.
    menu->setActiveAction(menu->actions().at(1));
    auto* menuBox = new QVBoxLayout;
    menuBox->addWidget(caption(QStringLiteral("OVMenu"), this));
    menuBox->addWidget(snapshot(menu, this));
    menuBox->addStretch();
    lower->addLayout(menuBox);

    auto* tipBox = new QVBoxLayout;
    tipBox->addWidget(caption(QStringLiteral("OVToolTips"), this));
    // Like the menu, the tip is only drawn into a label; the tip itself is never shown here.
    auto* tip = new OVToolTips(this);
    tip->setTipText(tr("Minimize"));
    tipBox->addWidget(snapshot(tip, this));
    tipBox->addWidget(caption(QStringLiteral("OVLabel (glow)"), this));
    auto* glowLabel = new OVLabel(this);
    glowLabel->setText(tr("Vantiro 虚拟摄像头"));
    glowLabel->setStyleSheet(QStringLiteral("color: white; font-size: 15px;"));
    auto* glow = new GraphicsBackgroundBlurEffect(glowLabel);
    glow->setMode(0);
    glow->setBlurRadius(6);
    glow->setRepeatCount(2);
    glowLabel->setGlowEffect(glow);
    glowLabel->setGlowColor(QColor(51, 135, 187));
    // Unlike the tip, this label goes into the layout live, so its effect is drawn by the window
    // itself.
    tipBox->addWidget(glowLabel);
    tipBox->addStretch();
    lower->addLayout(tipBox);

    auto* editBox = new QVBoxLayout;
    editBox->addWidget(caption(QStringLiteral("OVMultiEdit"), this));
    auto* edit = new OVMultiEdit(this);
    edit->setPlainText(tr("欢迎来到直播间！\nWelcome to the stream."));
    edit->setFixedSize(220, 64);
    editBox->addWidget(edit);
    auto* readOnly = new OVMultiEdit(this);
    readOnly->setPlainText(tr("只读的字幕"));
    readOnly->setReadOnly(true);
    readOnly->setFixedSize(220, 30);
    editBox->addWidget(readOnly);
    editBox->addStretch();
    lower->addLayout(editBox);

    auto* barBox = new QVBoxLayout;
    barBox->addWidget(caption(QStringLiteral("OVScrollBar / OvCameraScrollbar"), this));
    auto* bars = new QHBoxLayout;
    // `hot` raises the background alpha and sets the hover attribute together. The three calls
    // below give a plain bar, a hovered one and a hovered one with arrows.
    const auto vertical = [&](bool arrows, bool hot) {
        auto* bar = new OVScrollBar(this, arrows);
        bar->setRange(0, 100);
        bar->setPageStep(30);
        bar->setValue(40);
        bar->setFixedHeight(120);
        bar->setBackgroundAlpha(hot ? 30 : 0);
        if (hot)
            bar->setAttribute(Qt::WA_UnderMouse, true);
        bars->addWidget(bar);
    };
    vertical(false, false);
    vertical(false, true);
    vertical(true, true);
    auto* camera = new OvCameraScrollbar(this);
    camera->setRange(0, 100);
    camera->setPageStep(30);
    camera->setFixedHeight(120);
    bars->addWidget(camera);
    auto* horizontal = new OVScrollBar(Qt::Horizontal, this, true);
    horizontal->setRange(0, 100);
    horizontal->setPageStep(40);
    horizontal->setValue(60);
    horizontal->setFixedWidth(140);
    horizontal->setAttribute(Qt::WA_UnderMouse, true);
    // The other bars are 120 high; the alignment keeps this one at their foot instead of centring
    // it in that height.
    bars->addWidget(horizontal, 0, Qt::AlignBottom);
    bars->addStretch();
    barBox->addLayout(bars);
    barBox->addStretch();
    lower->addLayout(barBox);
    lower->addStretch();

    // Only the starting size: if the samples need more room, the layout's minimum size wins.
    resize(1480, 700);
}
