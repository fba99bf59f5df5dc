/*
 * Builds the capture toolbar and its fold-out cursor panel, and turns what the user does there
 * into signals. Most controls end in a slot that updates a flag and emits; the capture that owns
 * the toolbar reacts to the signal. The highlight switch, size and colour are kept in atomics
 * instead, because a grab thread reads them for each frame. Starting a rebroadcast also arms an
 * Esc watch, and every way of ending one disarms it again. Clicks made from code take the same
 * route as the user's, so the button, the flag and the signal stay in step.
 */
#include "src/screencap/ScreenCutBar.h"

#include "platform/basekit/AppPaths.h"
#include "platform/x11capture/EscapeWatcher.h"
#include "widgets/OVButton.h"
#include "widgets/OVCheckBox.h"
#include "widgets/OVComboBox.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSettings>
#include <QTableWidget>

namespace {

constexpr int kBarWidth = 394;
constexpr int kBarHeight = 30;
constexpr int kPanelHeight = 45;
constexpr int kPanelWidth = 335;

// Draws the fill and a border one pixel wide. QPainter's outline reaches one pixel past the given
// width and height, so the rectangle is made one smaller: a 394 by 30 widget is drawn as 393 by 29
// and its right and bottom edges stay visible.
void paintFill(QWidget* widget, const QColor& fill)
{
    QPainter painter(widget);
    painter.setPen(QColor(213, 219, 222));
    painter.setBrush(fill);
    painter.drawRect(widget->rect().adjusted(0, 0, -1, -1));
}

// A missing file, a missing key or a value that is not a number all give 0, the same as a stored
// 0.
int readLanguageType()
{
    const std::string folder = ov::common::tools::get_app_data_directory_utf8("vantiro\\config");
    QSettings settings(QString::fromStdString(folder) + QStringLiteral("/settingConfig.ini"), QSettings::IniFormat);
    return settings.value(QStringLiteral("language/type"), 0).toInt();
}

// Row and column here are the row and column of the table in the panel. colorSelected looks the
// pressed cell up with the same indexes, so the two must keep the same shape.
const Qt::GlobalColor kColors[2][8] = {
    {Qt::black, Qt::darkCyan, Qt::darkRed, Qt::darkMagenta, Qt::darkGreen, Qt::darkYellow, Qt::darkBlue, Qt::darkGray},
    {Qt::white, Qt::cyan, Qt::red, Qt::magenta, Qt::green, Qt::yellow, Qt::blue, Qt::gray},
};

} // namespace

OVFillToolBar::OVFillToolBar(QWidget* parent)
    : QWidget(parent)
{
    // A child widget without a cursor of its own shows its parent's. WindowCapture puts a picture
    // cursor on the overlay, which would otherwise show over the bar too.
    setCursor(Qt::ArrowCursor);
}

void OVFillToolBar::paintEvent(QPaintEvent*)
{
    paintFill(this, Qt::white);
}

OVFillWidget::OVFillWidget(QWidget* parent)
    : QWidget(parent)
{
    setCursor(Qt::ArrowCursor);
}

void OVFillWidget::paintEvent(QPaintEvent*)
{
    paintFill(this, Qt::white);
}

ColorBlockWidget::ColorBlockWidget(QWidget* parent)
    : QWidget(parent)
{
}

void ColorBlockWidget::setColor(const QColor& color)
{
    color_ = color;
    update();
}

void ColorBlockWidget::paintEvent(QPaintEvent*)
{
    paintFill(this, color_);
}

ScreenCutBar::ScreenCutBar(QWidget* parent)
    : QWidget(parent)
{
    // Moves arrive even with no button held, so mouseMoveEvent has to check for itself that a drag
    // is under way.
    setMouseTracking(true);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, QColor(102, 102, 102));
    pal.setColor(QPalette::Text, QColor(102, 102, 102));
    pal.setColor(QPalette::ButtonText, QColor(102, 102, 102));
    pal.setColor(QPalette::Window, QColor(255, 255, 255));
    setPalette(pal);

    languageType_ = readLanguageType();
    QString folder;
    // Types other than 0 and 1 leave the folder empty, and buildBar then skips the pictures that
    // depend on the language.
    if (languageType_ == 1)
        folder = QStringLiteral(":/Resources/english_image/");
    else if (languageType_ == 0)
        folder = QStringLiteral(":/Resources/submainui_image/");
    buildBar(folder);
    buildPanel();
    // Just the height of the bar: the panel starts hidden, and layoutPanel makes room for it when
    // it opens.
    setFixedSize(kBarWidth, kBarHeight);
}

ScreenCutBar::~ScreenCutBar()
{
    // Either form of the Esc watch refers to this object, so it is taken down before the members
    // go.
    removeEscapeWatch();
}

QWidget* ScreenCutBar::bar() const
{
    return bar_;
}

QWidget* ScreenCutBar::panel() const
{
    return panel_;
}

void ScreenCutBar::buildBar(const QString& languageFolder)
{
    bar_ = new OVFillToolBar(this);
    bar_->setGeometry(0, 0, kBarWidth, kBarHeight);
    bar_->setFixedSize(kBarWidth, kBarHeight);
    auto* layout = new QHBoxLayout(bar_);
    layout->setContentsMargins(3, 2, 3, 2);

    follow_ = new OVCheckBox(bar_);
    follow_->setText(tr("Follow"));
    follow_->setPicture(QStringLiteral(":/Resources/submainui_image/chkEffect.png"));
    follow_->setFixedSize(75, 22);
    connect(follow_, &QCheckBox::stateChanged, this, &ScreenCutBar::setMouseFollow);

    for (QLabel*& separator : separators_) {
        separator = new QLabel(bar_);
        separator->setPixmap(QPixmap(QStringLiteral(":/Resources/submainui_image/SeparatorLine.png")));
        separator->setFixedSize(1, 12);
    }

    cursorSettings_ = new OVButton(bar_);
    cursorSettings_->setButtonType(1);
    if (!languageFolder.isEmpty())
        cursorSettings_->setStripPicture(languageFolder + QStringLiteral("mouse_setting.png"));
    cursorSettings_->setCheckable(true);
    cursorSettings_->setFixedSize(60, 22);
    // A checkable button toggles before it emits clicked, so showCursorSetting can read
    // isChecked() as the new state.
    connect(cursorSettings_, &QPushButton::clicked, this, &ScreenCutBar::showCursorSetting);

    sizes_ = new OVComboBox(bar_);
    sizes_->setFocusPolicy(Qt::NoFocus);
    // An invalid size stands for no fixed size. It travels through fixedSizeSelect like the real
    // sizes.
    sizes_->addItem(tr("Custom size"), QSize(-1, -1));
    sizes_->addItem(QStringLiteral("480 * 360"), QSize(480, 360));
    sizes_->addItem(QStringLiteral("640 * 480"), QSize(640, 480));
    sizes_->addItem(QStringLiteral("360 * 640"), QSize(360, 640));
    sizes_->setFixedSize(100, 26);
    // The activated signal comes from a choice by the user; setting the index from code does not
    // send it.
    connect(sizes_, &QComboBox::activated, this, &ScreenCutBar::fixedSizeChanged);

    cast_ = new OVButton(bar_);
    cast_->setButtonType(6);
    cast_->setPicturePlacement(0, 0, 0);
    if (!languageFolder.isEmpty())
        cast_->setIconPixmap(languageFolder + QStringLiteral("stop_cast.png"));
    cast_->setCheckable(true);
    cast_->setFixedSize(50, 22);
    connect(cast_, &QPushButton::clicked, this, &ScreenCutBar::rebroadcast);

    close_ = new OVButton(bar_);
    close_->setButtonType(1);
    if (!languageFolder.isEmpty())
        close_->setPicture(languageFolder + QStringLiteral("screencapclose.png"));
    close_->setFixedSize(50, 22);
    connect(close_, &QPushButton::clicked, this, &ScreenCutBar::exitRecord);

    layout->addWidget(follow_);
    layout->addWidget(separators_[0]);
    layout->addWidget(cursorSettings_);
    layout->addWidget(sizes_);
    layout->addWidget(cast_);
    layout->addWidget(separators_[1]);
    layout->addWidget(close_);
}

void ScreenCutBar::buildPanel()
{
    panel_ = new OVFillWidget(this);
    auto* layout = new QHBoxLayout(panel_);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(5);

    highlight_ = new OVCheckBox(panel_);
    highlight_->setText(tr("Highlight"));
    highlight_->setPicture(QStringLiteral(":/Resources/submainui_image/chkEffect.png"));
    highlight_->setFixedSize(75, 20);
    connect(highlight_, &QCheckBox::stateChanged, this, &ScreenCutBar::setCursorHighLight);
    layout->addWidget(highlight_);

    sizeGroup_ = new QButtonGroup(this);
    sizeGroup_->setExclusive(true);
    for (int i = 0; i < 3; ++i) {
        auto* button = new OVButton(panel_);
        button->setButtonType(1);
        button->setStripPicture(QStringLiteral(":/Resources/submainui_image/cursor_%1.png").arg(i + 1));
        button->setCheckable(true);
        button->setFixedSize(20, 20);
        button->setEnabled(false);
        // The ids run from 1 to 3, the same numbers updateSizeChoice stores.
        sizeGroup_->addButton(button, i + 1);
        sizeButtons_[i] = button;
        layout->addWidget(button);
    }
    // Checked before the signal is connected. Nothing is missed, since sizeChoice_ already starts
    // at 1.
    sizeButtons_[0]->setChecked(true);
    // Changing the size toggles two buttons, one off and one on. The arguments are ignored and the
    // buttons are read afresh each time.
    connect(sizeGroup_, &QButtonGroup::idToggled, this, [this](int, bool) { updateSizeChoice(); });

    preview_ = new QLabel(panel_);
    // Black matches the starting value of color_, so the preview is right before any colour is
    // pressed.
    preview_->setPixmap(swatch(Qt::black));
    layout->addWidget(preview_);

    colors_ = new QTableWidget(2, 8, panel_);
    colors_->setFixedSize(112, 32);
    colors_->setDragDropMode(QAbstractItemView::NoDragDrop);
    colors_->setSelectionMode(QAbstractItemView::NoSelection);
    colors_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    colors_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    colors_->horizontalHeader()->hide();
    colors_->verticalHeader()->hide();
    colors_->setMouseTracking(true);
    colors_->setShowGrid(false);
    colors_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    colors_->setStyleSheet(QStringLiteral("border: no-border;"));
    for (int column = 0; column < 8; ++column)
        colors_->setColumnWidth(column, 16);
    for (int row = 0; row < 2; ++row) {
        colors_->setRowHeight(row, 16);
        for (int column = 0; column < 8; ++column) {
            auto* holder = new QWidget;
            auto* block = new ColorBlockWidget(holder);
            // A 14 by 14 block at (1, 1) in a 16 by 16 cell leaves a gap of one pixel on each
            // side.
            block->setGeometry(1, 1, 14, 14);
            block->setColor(QColor(kColors[row][column]));
            // Presses on the block go to the table's cell.
            block->setAttribute(Qt::WA_TransparentForMouseEvents);
            holder->setAttribute(Qt::WA_TransparentForMouseEvents);
            // The table takes ownership of the holder, and the block goes with it as its child.
            colors_->setCellWidget(row, column, holder);
        }
    }
    connect(colors_, &QTableWidget::cellPressed, this, &ScreenCutBar::colorSelected);
    layout->addWidget(colors_);

    panel_->setFixedHeight(kPanelHeight);
    panel_->hide();
}

// A black ring with a white one just inside it keeps the edge of the swatch visible whatever the
// fill colour is.
QPixmap ScreenCutBar::swatch(const QColor& color)
{
    QImage image(30, 30, QImage::Format_ARGB32);
    image.fill(color);
    QPainter painter(&image);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, 28, 28);
    painter.setPen(Qt::white);
    painter.drawRect(1, 1, 26, 26);
    painter.end();
    return QPixmap::fromImage(image);
}

// With false, the cursor settings, cast and close buttons remain. WindowCapture uses it this way,
// since a picked window sets the area itself.
void ScreenCutBar::showRegionControls(bool show)
{
    sizes_->setVisible(show);
    follow_->setVisible(show);
    separators_[0]->setVisible(show);
    separators_[1]->setVisible(show);
}

// This toggles: it starts a stopped rebroadcast and stops a running one, through the clicked
// signal and rebroadcast(). Callers must know the current state first.
void ScreenCutBar::clickCastButton()
{
    if (cast_)
        cast_->click();
}

void ScreenCutBar::resetRebroadcast()
{
    removeEscapeWatch();
    // The Esc watch is removed before this check, so it goes even when no rebroadcast is marked as
    // running.
    if (!rebroadcasting_)
        return;
    rebroadcasting_ = false;
    cast_->setChecked(true);
    // isHidden() asks whether the bar itself was hidden. isVisible() would also be false whenever
    // the toolbar around it is not showing.
    if (bar_->isHidden())
        bar_->show();
}

void ScreenCutBar::updateSizeChoice()
{
    int choice = 1;
    for (int i = 0; i < 3; ++i) {
        if (sizeButtons_[i]->isChecked())
            choice = i + 1;
    }
    // Stored once, after the scan, so a grab thread never reads a passing value. With no button
    // checked the choice is 1.
    sizeChoice_ = choice;
}

// rebroadcasting_ holds the real state and the button's look is set from it. setChecked does not
// emit clicked, so correcting the look cannot call this slot again.
void ScreenCutBar::rebroadcast()
{
    rebroadcasting_ = !rebroadcasting_;
    emit sglRebroad(rebroadcasting_);
    if (rebroadcasting_) {
        cast_->setChecked(false);
        // When the area follows the mouse the bar and panel disappear, and Esc is then the way to
        // stop.
        if (follow_->isChecked()) {
            bar_->hide();
            panel_->hide();
        }
        installEscapeWatch();
    } else {
        removeEscapeWatch();
        cast_->setChecked(true);
        if (bar_->isHidden())
            bar_->show();
        // An open panel is laid out again first, so that it is visible, and the click below then
        // unchecks the button. That folds the panel away and brings the toolbar back to the height
        // of the bar.
        if (cursorSettings_->isChecked())
            layoutPanel();
        if (panel_->isVisible())
            cursorSettings_->click();
    }
}

void ScreenCutBar::exitRecord()
{
    // A running rebroadcast is ended first, so listeners get sglRebroad(false) before exitCapture.
    if (rebroadcasting_)
        clickCastButton();
    emit exitCapture();
    hide();
}

void ScreenCutBar::setMouseFollow(int state)
{
    if (rebroadcasting_ && state != 0) {
        bar_->hide();
        panel_->hide();
    }
    emit mouseFollow(state != 0);
}

void ScreenCutBar::fixedSizeChanged(int index)
{
    const QVariant data = sizes_->itemData(index, Qt::UserRole);
    // An index outside the list, such as -1, gives an invalid value and no signal.
    if (!data.isValid())
        return;
    emit fixedSizeSelect(data.canConvert<QSize>() ? data.toSize() : QSize(-1, -1));
}

// The panel sits two pixels under the bar: with a bar 30 high it starts at y 32, and the toolbar
// becomes 30 + 45 + 2 = 77 high.
void ScreenCutBar::layoutPanel()
{
    bar_->move(0, 0);
    panel_->setGeometry(0, bar_->height() + 2, width(), kPanelHeight);
    panel_->show();
    setFixedHeight(bar_->height() + kPanelHeight + 2);
}

void ScreenCutBar::showCursorSetting()
{
    if (cursorSettings_->isChecked()) {
        if (width() < kPanelWidth) {
            // Remembered so that closing the panel can restore it; -1 means the width was not
            // changed.
            savedWidth_ = width();
            setFixedWidth(kPanelWidth);
        }
        layoutPanel();
    } else {
        panel_->hide();
        if (savedWidth_ != -1) {
            setFixedWidth(savedWidth_);
            savedWidth_ = -1;
        }
        setFixedHeight(bar_->height());
    }
}

// Switching the highlight off disables the size buttons but keeps the chosen size and colour for
// the next time.
void ScreenCutBar::setCursorHighLight(int state)
{
    const bool on = state == Qt::Checked;
    for (OVButton* button : sizeButtons_)
        button->setEnabled(on);
    highlightOn_ = on;
}

void ScreenCutBar::colorSelected(int row, int column)
{
    // This is a public slot, so the cell is checked before it indexes kColors.
    if (row < 0 || row > 1 || column < 0 || column > 7)
        return;
    const QColor color(kColors[row][column]);
    // The colour is one atomic number, so a reader gets a whole colour. Row 1, column 2 is red and
    // is stored as 0xffff0000.
    color_ = color.rgba();
    preview_->setPixmap(swatch(color));
}

void ScreenCutBar::escapePressed()
{
    removeEscapeWatch();
    // The watcher's call is queued and may arrive after the rebroadcast has ended. Without this
    // check the click below would start a new one.
    if (!rebroadcasting_)
        return;
    clickCastButton();
    if (bar_->isHidden())
        bar_->show();
    if (cursorSettings_->isChecked())
        layoutPanel();
}

void ScreenCutBar::installEscapeWatch()
{
    if (escapeWatched_)
        return;
    escapeWatched_ = true;
    // Esc must stop the rebroadcast while another program has the keyboard
    // (the toolbar is hidden when following the mouse). The watcher calls
    // back on its own thread; the call is queued to this toolbar and dropped
    // if the toolbar is gone by then.
    escapeWatcher_ = std::make_unique<x11capture::EscapeWatcher>(
        [this] { QMetaObject::invokeMethod(this, &ScreenCutBar::escapePressed, Qt::QueuedConnection); });
    // A server without raw key events: Esc works while this program has the
    // keyboard.
    if (!escapeWatcher_->isActive()) {
        // The empty pointer, with escapeWatched_ still set, is how removeEscapeWatch knows that
        // the event filter is the one to remove.
        escapeWatcher_.reset();
        qApp->installEventFilter(this);
    }
}

void ScreenCutBar::removeEscapeWatch()
{
    if (!escapeWatched_)
        return;
    escapeWatched_ = false;
    if (escapeWatcher_)
        escapeWatcher_.reset();
    else if (qApp)
        qApp->removeEventFilter(this);
}

bool ScreenCutBar::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sits on the application and sees the events of all its objects. Returning true
    // keeps the Esc press from reaching the focused widget.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        escapePressed();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ScreenCutBar::mousePressEvent(QMouseEvent* event)
{
    dragOrigin_ = event->globalPosition().toPoint();
    // (-2, -2) marks the start of a drag and is not a position. WindowCapture reads the pointer
    // itself when it arrives.
    emit posChanged(QPoint(-2, -2));
}

void ScreenCutBar::mouseMoveEvent(QMouseEvent* event)
{
    // (-1, -1) means no press is active, so plain hovering is not reported.
    if (dragOrigin_ == QPoint(-1, -1))
        return;
    dragOrigin_ = event->globalPosition().toPoint();
    emit posChanged(dragOrigin_);
}

void ScreenCutBar::mouseReleaseEvent(QMouseEvent*)
{
    dragOrigin_ = QPoint(-1, -1);
    // (-1, -1) tells the capture that the drag is over.
    emit posChanged(QPoint(-1, -1));
}
