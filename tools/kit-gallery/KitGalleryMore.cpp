/*
 * Builds the gallery's second panel, made of the samples that need more setup than a row of
 * states. Each helper creates one group under the parent it is given, puts it into a fixed state
 * and returns it; buildMoreKit() stacks the groups in a grid, each under its caption. Parents own
 * everything that stays on screen, so nothing is deleted by hand. The message box is the
 * exception: it lives only long enough to be photographed.
 */
#include "tools/kit-gallery/KitGalleryMore.h"

#include "widgets/ChannelMicroSlider.h"
#include "widgets/MenuButton.h"
#include "widgets/OVListViewDelegate.h"
#include "widgets/OVLineEdit.h"
#include "widgets/OVMenuAnimation.h"
#include "widgets/OVMessageBox.h"
#include "widgets/OVSlider.h"
#include "widgets/OVTableView.h"
#include "widgets/OVToolButton.h"
#include "widgets/OvBasalTablewidget.h"
#include "widgets/OvTimerLabel.h"
#include "widgets/OvVolumeSlider.h"
#include "widgets/ToolButtonSlider.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QStandardItem>
#include <QTime>

namespace {

// The same names exist in KitGallery.cpp; the unnamed namespace keeps the two sets apart when
// linking.
const QString kSub = QStringLiteral(":/Resources/submainui_image/");
const QString kMain = QStringLiteral(":/Resources/mainui_image/");

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: rgb(150, 178, 210); font-size: 11px;"));
    return l;
}

QLabel* snapshot(QWidget* w, QWidget* parent)
{
    // Takes the widget at the size it has now, without polishing or resizing it, so the caller
    // must have laid it out first.
    auto* l = new QLabel(parent);
    l->setPixmap(w->grab());
    return l;
}

QWidget* edits(QWidget* parent)
{
    // The box owns the four edits. Their fixed sizes and the stretch at the end keep them together
    // on the left when the box is wider than they are.
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* plain = new OVLineEdit(box);
    plain->setText(QObject::tr("我的虚拟摄像头"));
    plain->setFixedSize(130, 26);
    row->addWidget(plain);
    auto* rounded = new OVLineEdit(box);
    rounded->setStyleFrame(3);
    rounded->setText(QObject::tr("rounded"));
    rounded->setAttribute(Qt::WA_UnderMouse, true);
    rounded->setFixedSize(100, 26);
    row->addWidget(rounded);
    auto* hotkey = new OVLineEdit(box);
    hotkey->setHotkeyMode(true);
    hotkey->setText(QStringLiteral("Ctrl+Alt+A"));
    hotkey->setFixedSize(100, 26);
    row->addWidget(hotkey);
    auto* off = new OVLineEdit(box);
    off->setText(QObject::tr("禁用"));
    off->setEnabled(false);
    off->setFixedSize(70, 26);
    row->addWidget(off);
    row->addStretch();
    return box;
}

QWidget* sliders(QWidget* parent)
{
    auto* box = new QWidget(parent);
    // There is no layout here: children are placed by coordinates and must fit this size. The last
    // button ends at 446 + 27 = 473 and 98 + 27 = 125, just inside 480 x 128, so moving or
    // enlarging a sample may mean enlarging the box.
    box->setFixedSize(480, 128);
    const QString strip = kSub + QStringLiteral("slider_hor.png");
    // Makes one slider in the left column. The callers step y by 28 for a height of 22, which
    // leaves 6 pixels between neighbours. The slider is returned so that a caller can add to it,
    // as the first one does with its value tip.
    const auto horizontal = [&](int y, int value, bool hover, bool enabled, bool twoPart) {
        auto* s = new OVSlider(Qt::Horizontal, box);
        s->setRange(0, 100);
        s->setValue(value);
        s->setSliderPicture(strip, 3);
        s->setGrooveMode(twoPart);
        s->setEnabled(enabled);
        s->setAttribute(Qt::WA_UnderMouse, hover);
        s->setGeometry(0, y, 180, 22);
        return s;
    };
    horizontal(0, 35, false, true, true)->showValueTip();
    horizontal(28, 70, true, true, true);
    horizontal(56, 50, false, true, false);
    horizontal(84, 50, false, false, true);
    auto* vertical = new OVSlider(Qt::Vertical, box);
    vertical->setRange(0, 100);
    vertical->setValue(60);
    vertical->setSliderPicture(kSub + QStringLiteral("slider_ver.png"), 3);
    vertical->setGeometry(236, 0, 22, 110);

    // The groove and handle pictures are assigned through pointers that the slider must already
    // hold: the pixmaps behind them are replaced, not the pointers.
    auto* level = new OvVolumeSlider(box);
    level->setObjectName(QStringLiteral("horizontalSlider"));
    level->setOrientation(Qt::Horizontal);
    *level->m_groove = QPixmap(kMain + QStringLiteral("volume_groove.png"));
    *level->m_handle = QPixmap(kMain + QStringLiteral("volume_handle.png"));
    level->setRange(0, 100);
    level->setValue(80);
    // Set directly, without a setter. Nothing has been painted yet, so no repaint has to be asked
    // for. It differs from the value of 80, so the two can be told apart in the picture.
    level->m_level = 65;
    level->setGeometry(276, 6, 90, 10);
    auto* levelOff = new OvVolumeSlider(box);
    levelOff->setOrientation(Qt::Horizontal);
    *levelOff->m_groove = QPixmap(kMain + QStringLiteral("volume_groove.png"));
    *levelOff->m_handle = QPixmap(kMain + QStringLiteral("volume_handle.png"));
    levelOff->setRange(0, 100);
    levelOff->setValue(40);
    levelOff->setEnabled(false);
    levelOff->setGeometry(276, 30, 90, 10);

    auto* timer = new OvTimerLabel(box);
    timer->setGeometry(276, 56, 110, 28);
    timer->setTime(QTime(0, 12, 34));

    auto* popup = new ChannelMicroSlider(box);
    popup->move(410, 0);
    popup->voiceButton()->setIconPixmap(kMain + QStringLiteral("voice_btn.png"));
    popup->setValue(45);
    popup->show();
    auto* button = new ToolButtonSlider(box, QString());
    button->setButtonType(6);
    button->setIconPixmap(kMain + QStringLiteral("voice_btn.png"));
    button->setGeometry(446, 98, 27, 27);
    return box;
}

QWidget* tabs(QWidget* parent)
{
    auto* bar = new OVMenuAnimation(parent);
    bar->setFixedSize(420, 34);
    bar->m_step = 30;
    // The position in this array is also the number each button is added under, 0 to 4.
    const char* names[] = {"摄像头", "视频", "图片", "屏幕", "窗口"};
    for (int i = 0; i < 5; ++i) {
        auto* b = new MenuButton(bar);
        b->setText(QObject::tr(names[i]));
        bar->addButton(b, i);
    }
    bar->setHintPictures(kMain + QStringLiteral("tab_hint.png"), kMain + QStringLiteral("tab_strip.png"));
    // Works on a copy of the bar's font, which reaches the tabs only through setTextStyle().
    QFont font = bar->font();
    font.setPixelSize(14);
    bar->setTextStyle(QColor(150, 170, 196), QColor(10, 152, 252), font);
    bar->initMenu();
    // 2 is the number the third tab was added under.
    bar->setRedPoint(2, true);
    return bar;
}

QWidget* grid(QWidget* parent)
{
    auto* g = new OvBasalTablewidget(parent);
    g->m_kind = 3;
    // Rows and columns must exist before the loop, because a table ignores an item set outside its
    // range.
    g->setRowCount(1);
    g->setColumnCount(3);
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->setShowGrid(false);
    g->setFrameShape(QFrame::NoFrame);
    g->setIconSize(QSize(40, 40));
    const char* glyphs[] = {"CameraWinIcon.png", "recordIcon.png", "ovelaIcon.png"};
    for (int c = 0; c < 3; ++c) {
        g->setColumnWidth(c, 70);
        // the screens' delegates draw the cells; the plain item shows its icon
        auto* it = new QTableWidgetItem(QIcon(kMain + QLatin1String(glyphs[c])), QString());
        // Gives the cells the keys k0, k1 and k2, so each one differs.
        it->setData(OvBasalTablewidget::KeyRole, QStringLiteral("k%1").arg(c));
        g->setItem(0, c, it);
    }
    g->setRowHeight(0, 56);
    // Three columns of 70 make 210 and the row is 56 high, so 214 x 58 holds everything and no
    // scroll bar appears. More columns or a taller row need a larger size here.
    g->setFixedSize(214, 58);
    return g;
}

QWidget* table(QWidget* parent)
{
    auto* t = new OVTableView(parent);
    t->setHeaderVisible(true);
    for (const auto& row : {QStringList {QStringLiteral("OBS Studio"), QStringLiteral("30.1")},
             QStringList {QStringLiteral("Zoom"), QStringLiteral("5.17")},
             QStringList {QStringLiteral("Chromium"), QStringLiteral("120")}})
        t->appendRow({new QStandardItem(row[0]), new QStandardItem(row[1])});
    t->setHeaderText(0, QObject::tr("播放器"));
    t->setHeaderText(1, QObject::tr("版本"));
    t->setColumnWidth(0, 130);
    // Rows count from zero, so this selects the second one.
    t->selectRow(1);
    // Hands the delegate a pointer position in pixels, since no real mouse is over the table.
    t->listDelegate()->setHoverPos(QPoint(10, 64));
    t->setFixedSize(240, 122);
    return t;
}

QWidget* toolButtons(QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    // `state` is 0 for normal, 1 for hovered and 2 for pressed; another number leaves the button
    // normal. A split button is 104 wide instead of 84, 20 pixels more for its arrow part.
    const auto make = [&](const QString& text, int state, bool split) {
        auto* b = new OVToolButton(box, text);
        b->setButtonKind(4);
        b->setArrowKind(4);
        b->setPictureKind(3);
        b->setFixedSize(split ? 104 : 84, 28);
        if (split) {
            b->setArrowPart(true);
            b->setArrowPicture(kSub + QStringLiteral("combox_arrow.png"));
        }
        if (state == 1)
            b->setAttribute(Qt::WA_UnderMouse, true);
        if (state == 2)
            b->setDown(true);
        row->addWidget(b);
    };
    make(QObject::tr("选择"), 0, false);
    make(QObject::tr("悬停"), 1, false);
    make(QObject::tr("按下"), 2, false);
    make(QObject::tr("播放器"), 0, true);
    row->addStretch();
    return box;
}

QWidget* messageBox(QWidget* parent)
{
    // A local without a parent, destroyed on return. Only the label with its picture survives,
    // owned by `parent`.
    OVMessageBox box(QMessageBox::Information, QObject::tr("提示"), QObject::tr("确定要删除这个视频吗？"));
    OVMessageBox::addStandardButton(&box, QMessageBox::Ok);
    OVMessageBox::addStandardButton(&box, QMessageBox::Cancel);
    // Must be set before show(). The box then goes through the normal showing steps, which give it
    // its style, layout and size for the snapshot, but no window appears. show() also returns at
    // once, where exec() would wait for an answer.
    box.setAttribute(Qt::WA_DontShowOnScreen);
    box.show();
    QLabel* shot = snapshot(&box, parent);
    box.hide();
    return shot;
}

} // namespace

QWidget* buildMoreKit(QWidget* parent)
{
    auto* panel = new QWidget(parent);
    // Not called `grid`, because a local of that name would hide the function grid() called
    // further down.
    auto* grid2 = new QGridLayout(panel);
    grid2->setContentsMargins(0, 0, 0, 0);
    grid2->setHorizontalSpacing(16);
    grid2->setVerticalSpacing(6);
    int row = 0;
    // Puts the caption in `row` and the widget in the row below, so the caller must add 2 before
    // the next group. It does not advance `row` itself, which lets two groups share a pair of rows
    // by taking one column each. By default a group spans both columns.
    const auto add = [&](const QString& name, QWidget* w, int column = 0, int span = 2) {
        grid2->addWidget(caption(name, panel), row, column, 1, span);
        grid2->addWidget(w, row + 1, column, 1, span, Qt::AlignLeft | Qt::AlignTop);
    };
    add(QStringLiteral("OVLineEdit (plain, rounded hover, hot key, disabled)"), edits(panel));
    row += 2;
    add(QStringLiteral("OVSlider / OvVolumeSlider / OvTimerLabel / ChannelMicroSlider"), sliders(panel));
    row += 2;
    add(QStringLiteral("OVMenuAnimation"), tabs(panel));
    row += 2;
    add(QStringLiteral("OVToolButton (hover, pressed, split)"), toolButtons(panel));
    row += 2;
    // Stands beside the next group: same rows, columns 0 and 1, a span of one each.
    add(QStringLiteral("OVTableView"), table(panel), 0, 1);
    add(QStringLiteral("OvBasalTablewidget"), grid(panel), 1, 1);
    row += 2;
    add(QStringLiteral("OVMessageBox"), messageBox(panel));
    // The message box was added at row 10 and fills 10 and 11, so the stretch goes to the empty
    // row 12 and spare height collects below the samples. A group added after it must advance
    // `row` first.
    grid2->setRowStretch(row + 2, 1);
    return panel;
}
