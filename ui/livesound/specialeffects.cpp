/*
 * Runs the live-effect window: it fills the tables from the saved lists, plays through the engine
 * and keeps what the user changes. m_liveList and m_quickList hold the data, and the items in the
 * tables show it, so a change must reach both and then be handed to m_listSaver. checkUpdateLive
 * loads the library or asks the server, and the replies lead on to loadLiveLists or
 * enterNoNetwork. m_currentSound points to the item on the play bar; code that removes items has
 * to clear or move it first. Digit keys come through one listener per process.
 */
#include "ui/livesound/specialeffects.h"

#include "app/qtpost/qt_post.h"
#include "app/settings/SettingConfig.h"
#include "platform/hotkeys/QuickKeyListener.h"
#include "platform/netpull/HttpTools.h"
#include "platform/tracewell/Logger.h"
#include "ui/livesound/HalvaneLiveSoundEngine.h"
#include "ui/livesound/OvSpecialTablewidget.h"
#include "ui/livesound/core/LiveLibrary.h"
#include "ui/livesound/core/LiveLists.h"
#include "ui/livesound/core/LiveSoundEngine.h"
#include "ui/livesound/core/QuickKeys.h"
#include "ui/livesound/core/SoundPaths.h"
#include "ui/livesound/generalSound.h"
#include "ui/livesound/generalanimation.h"
#include "widgets/EmptyPageNotice.h"
#include "widgets/FileDialog.h"
#include "widgets/MenuButton.h"
#include "widgets/OVButton.h"
#include "widgets/OVCheckBox.h"
#include "widgets/OVMenu.h"
#include "widgets/OVMenuAnimation.h"
#include "widgets/OVMessageBox.h"
#include "widgets/OVScrollBar.h"
#include "widgets/OVSlider.h"
#include "widgets/TitleBar.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMovie>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSocketNotifier>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTime>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

const char* const kLogSource = "ui\\specialeffects";

// The one listener of the process and the window its keys go to.
struct QuickKeyHookState {
    // Not owned. The window's destructor clears it when it still names that window, so later keys
    // find no target.
    specialeffects* window = nullptr;
    std::unique_ptr<QuickKeyListener> listener;
    // Declared after the listener and so destroyed before it; it watches a descriptor that comes
    // from the listener.
    std::unique_ptr<QSocketNotifier> notifier;
};

QuickKeyHookState& hookState()
{
    static QuickKeyHookState state;
    return state;
}

void drainQuickKeys()
{
    QuickKeyHookState& state = hookState();
    if (!state.listener)
        return;
    for (const QuickKeyListener::Key& key : state.listener->takeKeys()) {
        // A key runs window code, so both pointers are tested again before the next one, and the
        // rest of the batch is dropped when either is gone.
        if (!state.window || !state.listener)
            break;
        if (key.action == QuickKeyListener::Action::Digit)
            state.window->playQuickKey(key.digit);
        else if (key.action == QuickKeyListener::Action::Stop)
            state.window->stopCurrentPage();
    }
}

void installQuickKeyHook()
{
    QuickKeyHookState& state = hookState();
    // A second call while a listener runs changes nothing, which lets updateQuickKeyHook call this
    // on each page change.
    if (state.listener)
        return;
    // The listener is held locally until its connection is known to work. A failed try leaves the
    // shared state empty, and the next call can try again.
    auto listener = std::make_unique<QuickKeyListener>();
    if (!listener->connected())
        return; // no X11 display: the keys do nothing
    state.notifier = std::make_unique<QSocketNotifier>(listener->fd(), QSocketNotifier::Read);
    QObject::connect(state.notifier.get(), &QSocketNotifier::activated, [] { drainQuickKeys(); });
    state.listener = std::move(listener);
    // Events already read into the connection's queue raise no notice.
    QTimer::singleShot(0, [] { drainQuickKeys(); });
}

void removeQuickKeyHook()
{
    QuickKeyHookState& state = hookState();
    // The notifier goes first, while the descriptor it watches still belongs to a living listener.
    state.notifier.reset();
    state.listener.reset();
}

// Where the add dialog looks when it remembers no folder that is there.
QString musicLocation()
{
    return QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
}

// What went wrong with a request, in the transfer library's words.
QString transferError(const ov::http::tools::http_result& result)
{
    // The text may be null or empty; both give a fixed phrase, so a log line does not break off
    // after its colon.
    const std::shared_ptr<std::string>& text = std::get<3>(result);
    return text && !text->empty() ? QString::fromStdString(*text) : QStringLiteral("no reason given");
}

QString mmss(int seconds)
{
    // The seconds are added to midnight: 125 gives 02:05.
    return QTime(0, 0, 0).addSecs(seconds).toString(QStringLiteral("mm:ss"));
}

} // namespace

specialeffects::specialeffects(QWidget* parent, QObject* owner, std::shared_ptr<LiveSoundEngine> engine)
    : BasalWidget(parent, false)
    , m_owner(owner)
    , m_engine(std::move(engine))
{
    // Must come before anything that uses m_engine, which starts with prepareSavedQuickSounds
    // right below.
    if (!m_engine)
        m_engine = std::make_shared<HalvaneLiveSoundEngine>(nullptr, nullptr);
    // The saved quick area's sounds start decoding (and the sound server's
    // stream opening) before the window is built: a key pressed as the
    // window appears finds its sound ready. The area itself fills when the
    // library check has loaded the lists.
    prepareSavedQuickSounds();
    // A first value; loadUserSettings replaces it when the settings hold a MusicPath.
    m_musicFolder = FileDialog::startFolder(musicLocation());
    ui.setupUi(this);

    setBackgroundPicture(QStringLiteral(":/Resources/mainui_image/live_effect_bg.png"));
    m_titleOnStrip = true;
    setMinButtonVisible(false);
    m_resizable = false;
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setWindowIcon(QIcon(QStringLiteral(":/Resources/mainui_image/CameraWinIcon.png")));

    ui.stackedWidget->setCurrentIndex(0);
    if (TitleBar* bar = titleBar()) {
        connect(bar, &TitleBar::closeClicked, this, &specialeffects::closeClicked);
        if (bar->minButton()) {
            bar->minButton()->setButtonType(1);
            bar->minButton()->setPicture(QStringLiteral(":/Resources/mainui_image/window_minimize.png"));
        }
        if (bar->closeButton()) {
            bar->closeButton()->setButtonType(1);
            bar->closeButton()->setPicture(QStringLiteral(":/Resources/mainui_image/window_close.png"));
        }
        if (bar->iconLabel())
            bar->iconLabel()->hide();
    }
    setTitle(tr("Live effect"));
    // Esc closes the window as its close button does.
    m_escEnabled = true;

    initPictures();
    ui.lbMusicName->clear();
    ui.lbMusicTime->clear();
    ui.lbDownloadImg->hide();
    ui.btnRefresh->hide();
    initMenus();

    connect(ui.hSliderVoice, &QSlider::valueChanged, this, &specialeffects::setVolumeVaule);
    connect(ui.btnVoice, &QAbstractButton::toggled, this, &specialeffects::setVolumeState);
    connect(ui.btnadd, &QAbstractButton::clicked, this, &specialeffects::addNewMusic);
    connect(ui.keycbx, &QCheckBox::stateChanged, this, &specialeffects::checkUseKey);
    connect(ui.keycbxanimate, &QCheckBox::stateChanged, this, &specialeffects::checkUseKey);
    connect(ui.btnStop, &QAbstractButton::clicked, this, &specialeffects::stopSoundPlay);
    connect(ui.stopbtnanimate, &QAbstractButton::clicked, this, &specialeffects::onStopAnimatePlay);
    connect(ui.btnRefresh, &QAbstractButton::clicked, this, &specialeffects::refreshLibrary);

    for (QScrollArea* area : ui.groupScrollAreas)
        area->setVerticalScrollBar(new OVScrollBar(this));
    ui.anitableWidget->setVerticalScrollBar(new OVScrollBar(this));

    // Kind 0 is the quick area and kinds 1 and up are the groups, so a group's MusicType is its
    // kind minus 1. onSetQuickKey, onVoiceItemChange and deleteSoundWidget all count on this
    // offset.
    ui.quickTabWidget->setKind(0);
    for (int g = 0; g < Ui_specialeffects::kGroupCount; ++g)
        ui.groupTables[g]->setKind(g + 1);
    for (OvSpecialTablewidget* table : ui.groupTables) {
        connect(table, &OvSpecialTablewidget::ePressMusicItem, this, &specialeffects::TablewidgetClick);
        connect(table, &OvSpecialTablewidget::eVoiceItemChange, this, &specialeffects::onVoiceItemChange);
    }
    connect(ui.quickTabWidget, &OvSpecialTablewidget::ePressMusicItem, this, &specialeffects::TablewidgetClick);
    connect(ui.quickTabWidget, &OvSpecialTablewidget::eVoiceItemChange, this, &specialeffects::onVoiceItemChange);
    connect(ui.quickTabWidget, &OvSpecialTablewidget::eSetQuickKey, this, &specialeffects::onSetQuickKey);
    connect(ui.quickTabWidget, &OvSpecialTablewidget::eExistInQuick, this, &specialeffects::onExistInQuick);
    // Only these two tables get the delete menu: a quick slot can be emptied and the user's own
    // sound removed, while the other groups belong to the library.
    for (OvSpecialTablewidget* table : {ui.quickTabWidget, ui.groupTables[MusicTypeLocal]}) {
        table->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(table, &QWidget::customContextMenuRequested, this, &specialeffects::onTableWidgetContext);
    }
    connect(ui.anitableWidget, &QTableWidget::itemClicked, this, &specialeffects::onAnimateItemClicked);
    connect(ui.stackedWidget, &QStackedWidget::currentChanged, this, &specialeffects::updateStatusVisibility);
    connect(ui.subStackedWidget, &QStackedWidget::currentChanged, this, &specialeffects::updateStatusVisibility);

    // The newest window takes the keys. For an older one that is still alive, quickKeysListening
    // then returns false.
    hookState().window = this;

    resetSceneSound();
    loadUserSettings();

    // The slots are made after loadUserSettings because newSound reads the check box to decide
    // whether the badge shows. Each of the ten cells gets an item now, with its own digit, and
    // later fills only change what the item holds.
    for (int row = 0; row < QuickKeys::kRows; ++row) {
        for (int column = 0; column < QuickKeys::kColumns; ++column) {
            auto* item = new QTableWidgetItem;
            generalSound* slot = newSound(QuickKeys::keyForSlot(row, column));
            ui.quickTabWidget->setItem(row, column, item);
            ui.quickTabWidget->setCellWidget(row, column, slot);
        }
    }

    updateAnimationNotice();
    // Comes last: the check may load the lists at once, and filling them in needs the tables and
    // the ten slots.
    checkUpdateLive();
}

void specialeffects::onEscapeKey()
{
    // As the close button: hidden, and the owner hears it. After the key has
    // been delivered: it is still on its way through the window.
    QMetaObject::invokeMethod(
        this,
        [this] {
            clickedClosed();
            emit closeClicked();
        },
        Qt::QueuedConnection);
}

specialeffects::~specialeffects()
{
    QuickKeyHookState& state = hookState();
    // Another window may have taken the keys since; the listener then keeps running for that one.
    if (state.window == this) {
        removeQuickKeyHook();
        state.window = nullptr;
    }
}

bool specialeffects::english() const
{
    // Language 0 selects the Chinese pictures; any other value counts as English.
    return SettingConfig::instance().language() != 0;
}

QString specialeffects::picture(const char* englishPath, const char* chinesePath) const
{
    return QLatin1String(english() ? englishPath : chinesePath);
}

void specialeffects::initPictures()
{
    ui.keycbx->setPicture(QStringLiteral(":/Resources/submainui_image/checkbox_green.png"));
    ui.keycbxanimate->setPicture(QStringLiteral(":/Resources/submainui_image/checkbox_green.png"));
    ui.btnVoice->setButtonType(6);
    ui.btnVoice->setPicturePlacement(0, 0, 0);
    ui.btnVoice->setIconPixmap(QStringLiteral(":/Resources/mainui_image/voice_btn.png"));
    ui.hSliderVoice->setSliderPicture(QStringLiteral(":/Resources/mainui_image/slider_voice.png"), 3);
    ui.btnStop->setButtonType(1);
    ui.btnStop->setPicture(picture(":/Resources/english_image/stop.png", ":/Resources/mainui_image/stop.png"));
    ui.stopbtnanimate->setButtonType(1);
    ui.stopbtnanimate->setPicture(
        picture(":/Resources/english_image/stop_animate.png", ":/Resources/mainui_image/stop_animate.png"));
    ui.btnadd->setButtonType(1);
    ui.btnadd->setPicture(
        picture(":/Resources/english_image/live_effect_add.png", ":/Resources/mainui_image/live_effect_add.png"));
    ui.lbBottom->setPixmap(QPixmap(QStringLiteral(":/Resources/submainui_image/voice_bottom.png")));
    ui.btnRefresh->setButtonType(1);
    ui.btnRefresh->setPicture(picture(":/Resources/english_image/refresh_network_small.png",
        ":/Resources/submainui_image/refresh_network_small.png"));
}

void specialeffects::initMenus()
{
    const QFont font(QStringLiteral("Microsoft YaHei"));
    QFont menuFont = font;
    menuFont.setPixelSize(14);
    const QColor normal(144, 144, 144);
    const QColor checked(68, 139, 240);

    const QString pages[2] = {tr("Audio"), tr("Animation")};
    connect(ui.menu_widget, &OVMenuAnimation::buttonClicked, this, &specialeffects::onEffectMenu);
    for (int i = 0; i < 2; ++i) {
        m_pageButtons[i] = new MenuButton;
        m_pageButtons[i]->setText(pages[i]);
        ui.menu_widget->addButton(m_pageButtons[i], i);
    }
    ui.menu_widget->m_step = 38;
    ui.menu_widget->setHintPictures(QStringLiteral(":/Resources/submainui_image/camera_navbar_default.png"),
        QStringLiteral(":/Resources/submainui_image/camera_navbar_selected.png"));
    ui.menu_widget->setTextStyle(normal, checked, menuFont);
    ui.menu_widget->initMenu();

    // The order must match the pages of subStackedWidget and the indexes of ui.groupTables.
    // onSubMenu turns a button's place into a page, and updateStatusVisibility uses that page
    // number as the group.
    const QString groups[6] = {tr("Common"), tr("Host"), tr("DJ"), tr("Funny"), tr("Vocals"), tr("Local")};
    connect(ui.subMenu, &OVMenuAnimation::buttonClicked, this, &specialeffects::onSubMenu);
    ui.subMenu->m_animated = false;
    for (int i = 0; i < 6; ++i) {
        m_groupButtons[i] = new MenuButton;
        m_groupButtons[i]->setText(groups[i]);
        ui.subMenu->addButton(m_groupButtons[i], i);
    }
    ui.subMenu->m_step = 24;
    ui.subMenu->setTextStyle(normal, checked, menuFont);
    ui.subMenu->initMenu();
}

OvSpecialTablewidget* specialeffects::musicTable(int type) const
{
    // Null for a type that is not a sound group, so callers have to test the result.
    return LiveLists::isSoundGroup(type) ? ui.groupTables[type] : nullptr;
}

// The sound items of this window are made here so that their playVoiceEnd reaches
// setVoiceTimerState; an item made elsewhere would leave the play bar running at its end. The
// window is the first parent, and setCellWidget later hands the item to its table.
generalSound* specialeffects::newSound(int key)
{
    auto* sound = new generalSound(this, ui.keycbx->isChecked(), key);
    connect(sound, &generalSound::playVoiceEnd, this, &specialeffects::setVoiceTimerState);
    return sound;
}

// ---- pages, loading and the lists ----

void specialeffects::onSubMenu(MenuButton* button)
{
    for (int i = 0; i < 6; ++i) {
        if (button == m_groupButtons[i])
            ui.subStackedWidget->setCurrentIndex(i);
    }
}

void specialeffects::onEffectMenu(MenuButton* button)
{
    if (button == m_pageButtons[0])
        ui.stackedWidget->setCurrentIndex(0);
    else if (button == m_pageButtons[1])
        ui.stackedWidget->setCurrentIndex(1);
    else
        return;
    updateAnimationNotice();
    if (ui.stackedWidget->currentIndex() == 1 && !ui.lbAnimationNotice->isHidden()) {
        // Once for the process: the window says it each time it is looked at.
        static bool logged = false;
        if (!logged) {
            logged = true;
            OV_LOG(ov::logger::kNotice, kLogSource, __LINE__,
                "animations cannot play on this system: no Flash player can be hosted; the Animation page says so");
        }
    }
    updateQuickKeyHook();
}

void specialeffects::updateAnimationNotice()
{
    // playAnimationAt and updateQuickKeyHook read the notice's hidden flag instead of asking the
    // engine, so this method has to run before them when the answer may have changed.
    const bool playable = m_engine->animationsPlayable();
    ui.lbAnimationNotice->setVisible(!playable);
    ui.keycbxanimate->setVisible(playable);
    ui.stopbtnanimate->setVisible(playable);
}

void specialeffects::showLoading()
{
    // Outside a running check the label is hidden or holds the no-network picture, which the movie
    // would replace.
    if (m_libraryState == LibraryState::Checking)
        startLoadingMovie();
    updateAnimationNotice();
    updateStatusVisibility();
    showWindow();
}

void specialeffects::startLoadingMovie()
{
    ui.lbDownloadImg->clear();
    // Reused while it exists. loadLiveLists and enterNoNetwork delete it, and the next check then
    // makes a new one.
    if (!m_loadingMovie) {
        m_loadingMovie = new QMovie(
            picture(":/Resources/english_image/voice_loading.gif", ":/Resources/submainui_image/voice_loading.gif"),
            QByteArray(), this);
    }
    // The animation fills the label.
    ui.lbDownloadImg->setAlignment(Qt::AlignCenter);
    ui.lbDownloadImg->setContentsMargins(0, 0, 0, 0);
    ui.lbDownloadImg->setMovie(m_loadingMovie);
    m_loadingMovie->start();
}

void specialeffects::loadLiveLists()
{
    // The lists are read again even when an earlier fill already showed them, because the library
    // on disk may have been replaced in between.
    fillFromDisk();
    m_libraryState = LibraryState::Ready;
    ui.lbDownloadImg->hide();
    // The label lets go of the movie before it is deleted.
    ui.lbDownloadImg->clear();
    delete m_loadingMovie;
    m_loadingMovie = nullptr;
    updateStatusVisibility();
}

void specialeffects::fillFromDisk()
{
    // The first fill finds the tables as the constructor left them; later ones have to remove the
    // old items first, or sounds missing from the new list would stay on screen.
    if (m_listsLoaded)
        clearTables();
    m_liveList.clear();
    SettingConfig::instance().loadLiveMusicList(m_liveList);
    for (int t = MusicTypeCommon; t <= MusicTypeLocal; ++t)
        fillMusicTable(m_liveList, static_cast<MusicType>(t), ui.groupTables[t]);
    fillAnimationTable(m_liveList);
    m_quickList.clear();
    SettingConfig::instance().loadQuickMusicList(m_quickList);
    fillQuickArea(m_quickList);
    // From here on writeLiveLists may write the lists, and addMusicFiles and enterNoNetwork no
    // longer fill the tables from disk by themselves.
    m_listsLoaded = true;
    updateStatusVisibility();
}

void specialeffects::clearTables()
{
    // The sounds are made anew: the play bar must not keep one that goes.
    if (m_currentSound) {
        // Stopped before the pointer is cleared, since setVoiceTimerState(false) uses it to reset
        // the item's playing state.
        stopSoundPlay();
        m_currentSound = nullptr;
    }
    for (int g = 0; g < Ui_specialeffects::kGroupCount; ++g) {
        OvSpecialTablewidget* table = ui.groupTables[g];
        // Going down to 0 rows deletes the items and their widgets. setTableRows then brings back
        // empty rows, 3 for the user's own group and 4 for the others.
        table->setRowCount(0);
        setTableRows(table, g == MusicTypeLocal ? 3 : 4);
    }
    const int animationRows = ui.anitableWidget->rowCount();
    ui.anitableWidget->setRowCount(0);
    ui.anitableWidget->setRowCount(animationRows);
    // The slots are emptied, not removed: the constructor makes them once, and fillQuickArea skips
    // a key that has no item.
    for (int row = 0; row < QuickKeys::kRows; ++row) {
        for (int column = 0; column < QuickKeys::kColumns; ++column) {
            if (generalSound* slot = ui.quickTabWidget->soundAt(row, column))
                slot->clearSound();
        }
    }
}

void specialeffects::updateStatusVisibility()
{
    bool empty = true;
    // In the user's own group no download notice appears, because an empty one does not mean that
    // the library is missing.
    bool ownMusic = false;
    const bool soundPage = ui.stackedWidget->currentWidget() == ui.soundpage;
    if (soundPage) {
        // One look at cell (0, 0) is enough: a group is filled from there without gaps, and
        // removeLocalSound closes the gap it makes.
        const int group = ui.subStackedWidget->currentIndex();
        ownMusic = group == MusicTypeLocal;
        empty = group < 0 || group >= Ui_specialeffects::kGroupCount || !ui.groupTables[group]->soundAt(0, 0);
    } else {
        empty = ui.anitableWidget->cellWidget(0, 0) == nullptr;
    }
    // The Animation page of a system that cannot play animations says only
    // that: no library would make them play.
    const bool shown = m_libraryState != LibraryState::Ready && !ownMusic && empty
        && (soundPage || m_engine->animationsPlayable());
    ui.lbLibraryNotice->setReason(soundPage ? tr("The sound effects could not be downloaded from the effect server.")
                                            : tr("The animations could not be downloaded from the effect server."));
    // During a check the label shows the loading movie alone. After a failure the same label holds
    // the no-network picture, and the button and the reason join it.
    ui.lbDownloadImg->setVisible(shown);
    ui.btnRefresh->setVisible(shown && m_libraryState == LibraryState::NoNetwork);
    ui.lbLibraryNotice->setVisible(shown && m_libraryState == LibraryState::NoNetwork);
}

void specialeffects::setTableRows(QTableWidget* table, int rows)
{
    table->setRowCount(rows);
    // The table is made as tall as all its rows, and the group's area widget below likewise, so
    // the scrolling is left to the scroll area around them.
    table->setFixedHeight(rows * OvSpecialTablewidget::kRowHeight);
    for (int g = 0; g < Ui_specialeffects::kGroupCount; ++g) {
        if (table == ui.groupTables[g])
            ui.groupAreaWidgets[g]->setFixedHeight(rows * OvSpecialTablewidget::kRowHeight);
    }
}

void specialeffects::fillMusicTable(const MusicMap& live, MusicType type, OvSpecialTablewidget* table)
{
    if (!live.contains(type) || !table)
        return;
    const QList<MusicItem>& items = live[type];
    const int columns = table->columnCount();
    // rowsFor gives at least the present number of rows, so a fill can make the table grow but
    // does not shrink it.
    const int rows = LiveLists::rowsFor(items.size(), columns, table->rowCount());
    if (rows != table->rowCount())
        setTableRows(table, rows);
    const bool englishNames = english();
    for (int k = 0; k < items.size(); ++k) {
        // The place in the list decides the cell: with 5 columns item 7 goes to row 1, column 2.
        // Swaps, additions and deletions have to keep the list and the table in this same order.
        const int row = k / columns;
        const int column = k % columns;
        if (row >= table->rowCount())
            break;
        const MusicItem& m = items[k];
        // Made without a key; setSoundInfo brings the stored one, and setKeyEnabled after it hides
        // the badge when that key is negative.
        generalSound* sound = newSound(-1);
        sound->setSoundInfo(
            // The user's own sounds carry only the name they were added with.
            m.keyValue, englishNames && !m.englishname.isEmpty() ? m.englishname : m.name, m.time, m.path,
            QFile::exists(m.path) ? 0 : 1);
        sound->setKeyEnabled(ui.keycbx->isChecked());
        // The item holds no text but is needed: clicks, the context menu and the search for a free
        // cell in addMusicFiles all go by it.
        table->setItem(row, column, new QTableWidgetItem);
        table->setCellWidget(row, column, sound);
    }
}

void specialeffects::fillAnimationTable(const MusicMap& live)
{
    if (!live.contains(MusicTypeAnimate))
        return;
    const QList<MusicItem>& items = live[MusicTypeAnimate];
    const int columns = QuickKeys::kAnimationColumns;
    for (int k = 0; k < items.size(); ++k) {
        const int row = k / columns;
        const int column = k % columns;
        if (row >= ui.anitableWidget->rowCount())
            break;
        const MusicItem& m = items[k];
        auto* animation = new generalanimation(this);
        // The thumbnail lies beside the animation under the same base name, with .png as its
        // ending; setAnimation finds the .gif in the same way.
        const int dot = m.path.lastIndexOf(QLatin1Char('.'));
        const QString picturePath = (dot < 0 ? m.path : m.path.left(dot)) + QStringLiteral(".png");
        animation->setKeyText(QString::number(QuickKeys::animationKeyNumber(row, column)), picturePath);
        animation->setAnimation(m.name, m.path);
        animation->setKeyEnabled(ui.keycbxanimate->isChecked());
        ui.anitableWidget->setItem(row, column, new QTableWidgetItem);
        ui.anitableWidget->setCellWidget(row, column, animation);
    }
}

generalSound* specialeffects::quickSlot(int key) const
{
    // For -1 or any other number outside 0 to 9 there is no cell and the result is null, so a
    // caller may pass the key of a sound that has none.
    const std::optional<QuickKeys::Cell> cell = QuickKeys::slotForKey(key);
    return cell ? ui.quickTabWidget->soundAt(cell->row, cell->column) : nullptr;
}

void specialeffects::fillQuickArea(const MusicMap& quick)
{
    for (auto group = quick.cbegin(); group != quick.cend(); ++group) {
        if (!LiveLists::isSoundGroup(group.key()))
            continue;
        for (const MusicItem& m : group.value()) {
            // An entry whose key is outside the area is skipped, and a later entry on the same key
            // overwrites an earlier one.
            if (generalSound* slot = quickSlot(m.keyValue))
                slot->setSoundInfo(m.keyValue, m.name, m.time, m.path, 0);
        }
    }
    ui.quickTabWidget->viewport()->update();
    prepareQuickSounds();
}

void specialeffects::prepareSavedQuickSounds()
{
    // Read into a local map, so m_quickList stays empty until fillFromDisk fills it together with
    // the tables.
    MusicMap saved;
    SettingConfig::instance().loadQuickMusicList(saved);
    m_engine->prepareSceneAudio(LiveLists::quickAreaPaths(saved));
}

void specialeffects::prepareQuickSounds()
{
    // The paths are taken from the slots and not from m_quickList, so callers change the slots
    // first. Swapping two slots needs no new call, because the set of files stays the same.
    QStringList paths;
    for (int row = 0; row < QuickKeys::kRows; ++row) {
        for (int column = 0; column < QuickKeys::kColumns; ++column) {
            const generalSound* slot = ui.quickTabWidget->soundAt(row, column);
            if (slot && !slot->soundPath().isEmpty())
                paths << slot->soundPath();
        }
    }
    m_engine->prepareSceneAudio(paths);
}

void specialeffects::updateSoundKeyMarks(bool on)
{
    // Goes by the quick list because a sound of a group shows a badge only when it has a key. An
    // entry's row and column name the sound's cell in its group table, which is why each move of a
    // sound must also be written to its quick entry.
    for (auto group = m_quickList.cbegin(); group != m_quickList.cend(); ++group) {
        OvSpecialTablewidget* table = musicTable(group.key());
        if (!table)
            continue;
        for (const MusicItem& m : group.value()) {
            if (m.keyValue < 0)
                continue;
            generalSound* sound = table->soundAt(m.row, m.column);
            if (!sound)
                break;
            sound->setKeyEnabled(on);
        }
    }
}

void specialeffects::setGroupSoundKey(MusicType type, int row, int column, int key)
{
    OvSpecialTablewidget* table = musicTable(type);
    generalSound* sound = table ? table->soundAt(row, column) : nullptr;
    if (!sound)
        return;
    // The lists were already changed by LiveLists; this shows the result on the item. The key goes
    // first, as setKeyEnabled looks at it: -1 hides the badge.
    sound->setKey(key);
    sound->setKeyEnabled(ui.keycbx->isChecked());
}

// ---- playback ----

void specialeffects::resetSceneSound()
{
    ui.hSliderVoice->setValue(100);
    // Sent directly as well, because setValue raises no signal when the slider already stands at
    // 100.
    m_engine->setSceneSoundLevel(100);
    m_loudspeakerDevice = SettingConfig::instance().loudspeakerDevice();
}

void specialeffects::TablewidgetClick(QTableWidgetItem* item)
{
    auto* table = qobject_cast<OvSpecialTablewidget*>(sender());
    // Other buttons are let go, as the right one belongs to the context menu.
    if (!table || !item || table->pressedButton() != Qt::LeftButton)
        return;
    playSoundAt(table, item->row(), item->column());
}

void specialeffects::playSoundAt(OvSpecialTablewidget* table, int row, int column)
{
    generalSound* sound = table ? table->soundAt(row, column) : nullptr;
    if (!sound || sound->soundPath().isEmpty())
        return;
    if (ui.stackedWidget->currentWidget() != ui.soundpage)
        return;
    if (m_currentSound && m_currentSound->soundName() != sound->soundName()) {
        m_currentSound->setPlaying(false, 0);
        m_currentSound->update();
    }
    // Set before setVoiceTimerState, which works on this pointer. Playing the same sound again
    // starts both its ticks and its file from the beginning.
    m_currentSound = sound;
    setVoiceTimerState(true);
    m_engine->playSceneAudio(sound->soundPath(), m_loudspeakerDevice);
}

// Handles the play bar and the one timer shared by all sounds, and does not touch the engine:
// playSoundAt starts the file and stopSoundPlay stops it. It is also the slot for playVoiceEnd, so
// a sound whose ticks have run out ends up here with false.
void specialeffects::setVoiceTimerState(bool on)
{
    if (!on) {
        if (m_voiceTimer && m_voiceTimer->isActive())
            m_voiceTimer->stop();
        // The pointer is kept after a stop, so code that removes items has to clear it even when
        // nothing plays.
        if (m_currentSound) {
            m_currentSound->setPlaying(false, 0);
        }
        ui.lbMusicName->clear();
        ui.lbMusicTime->hide();
        return;
    }
    if (!m_currentSound)
        return;
    m_currentSound->setPlaying(true, 0);
    ui.lbMusicName->setText(m_currentSound->soundName());
    ui.lbMusicTime->clear();
    ui.lbMusicTime->show();
    if (!m_voiceTimer) {
        m_voiceTimer = new QTimer(this);
        connect(m_voiceTimer, &QTimer::timeout, this, &specialeffects::onVoiceTimer);
    }
    // Starting a timer that already runs begins a new full interval, which suits the tick just set
    // back to 0.
    m_voiceTimer->start(generalSound::kTickMs);
}

void specialeffects::onVoiceTimer()
{
    if (!m_currentSound)
        return;
    m_currentSound->advancePlayTick();
    // advancePlayTick may emit playVoiceEnd, and setVoiceTimerState(false) then runs before the
    // call returns. The time label is hidden by then, so the text set below is not seen after the
    // last tick.
    if (!m_currentSound)
        return;
    // 150 ticks of 20 ms make 3 seconds; the division drops the part of a second already begun.
    const int elapsed = m_currentSound->tick() * generalSound::kTickMs / 1000;
    ui.lbMusicTime->setText(QStringLiteral("%1/%2").arg(mmss(elapsed), mmss(m_currentSound->seconds())));
}

void specialeffects::stopSoundPlay()
{
    setVoiceTimerState(false);
    m_engine->stopPlaySceneAudio();
}

void specialeffects::setVolumeVaule(int value)
{
    // Mute wins over the slider: a value set by code while muted stays silent, and setVolumeState
    // applies it when the sound comes back.
    m_engine->setSceneSoundLevel(ui.btnVoice->isChecked() ? 0 : value);
}

void specialeffects::setVolumeState(bool muted)
{
    ui.hSliderVoice->setEnabled(!muted);
    m_engine->setSceneSoundLevel(muted ? 0 : ui.hSliderVoice->value());
}

void specialeffects::onAnimateItemClicked(QTableWidgetItem* item)
{
    if (!item || (QApplication::mouseButtons() & Qt::RightButton))
        return;
    playAnimationAt(item->row(), item->column());
}

void specialeffects::playAnimationAt(int row, int column)
{
    auto* animation = qobject_cast<generalanimation*>(ui.anitableWidget->cellWidget(row, column));
    if (!animation || animation->animationPath().isEmpty() || !ui.lbAnimationNotice->isHidden())
        return;
    m_engine->startOverFlash(animation->animationPath());
}

void specialeffects::onStopAnimatePlay()
{
    m_engine->stopOverFlash();
}

void specialeffects::stopCurrentPage()
{
    if (ui.stackedWidget->currentWidget() != ui.soundpage)
        onStopAnimatePlay();
    else
        stopSoundPlay();
}

// ---- quick area and keys ----

void specialeffects::playQuickKey(int digit)
{
    if (ui.stackedWidget->currentWidget() == ui.soundpage) {
        const std::optional<QuickKeys::Cell> cell = QuickKeys::slotForKey(digit);
        generalSound* slot = cell ? ui.quickTabWidget->soundAt(cell->row, cell->column) : nullptr;
        // clearSound sets the length to 0, so the digit of an emptied slot does nothing.
        if (slot && slot->seconds() != 0)
            playSoundAt(ui.quickTabWidget, cell->row, cell->column);
        return;
    }
    if (const std::optional<QuickKeys::Cell> cell = QuickKeys::animationCellForDigit(digit))
        playAnimationAt(cell->row, cell->column);
}

bool specialeffects::quickKeysListening() const
{
    // False as well when the boxes ask for keys but no X11 display could be reached, since no
    // listener is stored then.
    const QuickKeyHookState& state = hookState();
    return state.window == this && state.listener != nullptr;
}

void specialeffects::updateQuickKeyHook()
{
    // The keys follow the box of the page the user sees.
    const bool soundPage = ui.stackedWidget->currentWidget() == ui.soundpage;
    // Keys that could start no animation are not listened to.
    const bool wanted = m_hookEnabled
        && (soundPage ? ui.keycbx->isChecked()
                      : ui.keycbxanimate->isChecked() && ui.lbAnimationNotice->isHidden());
    if (wanted) {
        // A window created later may have taken the keys; this takes them back for the window
        // whose page or box has just changed.
        hookState().window = this;
        installQuickKeyHook();
    } else {
        removeQuickKeyHook();
    }
}

void specialeffects::setKeyboardHookEnabled(bool on)
{
    // Held apart from the boxes, so switching the keys off and on again leaves the user's choice
    // as it was.
    m_hookEnabled = on;
    updateQuickKeyHook();
}

void specialeffects::checkUseKey(int state)
{
    const bool on = state != 0;
    // Both boxes share this slot, and sender() tells them apart. A direct call has neither box as
    // its sender and changes nothing.
    if (sender() == ui.keycbx) {
        ui.btnStop->setPicture(on
                ? picture(":/Resources/english_image/stop_f9.png", ":/Resources/mainui_image/stop_f9.png")
                : picture(":/Resources/english_image/stop.png", ":/Resources/mainui_image/stop.png"));
        ui.btnStop->update();
        // The ten slots all take the flag, while in the groups updateSoundKeyMarks reaches just
        // the sounds that have a quick entry.
        for (int row = 0; row < QuickKeys::kRows; ++row) {
            for (int column = 0; column < QuickKeys::kColumns; ++column) {
                if (generalSound* slot = ui.quickTabWidget->soundAt(row, column))
                    slot->setKeyEnabled(on);
            }
        }
        updateSoundKeyMarks(on);
    } else if (sender() == ui.keycbxanimate) {
        ui.stopbtnanimate->setPicture(on
                ? picture(
                    ":/Resources/english_image/stop_f9_animate.png", ":/Resources/mainui_image/stop_f9_animate.png")
                : picture(":/Resources/english_image/stop_animate.png", ":/Resources/mainui_image/stop_animate.png"));
        ui.stopbtnanimate->update();
        for (int row = 0; row < ui.anitableWidget->rowCount(); ++row) {
            for (int column = 0; column < ui.anitableWidget->columnCount(); ++column) {
                if (auto* a = qobject_cast<generalanimation*>(ui.anitableWidget->cellWidget(row, column)))
                    a->setKeyEnabled(on);
            }
        }
    } else {
        return;
    }
    updateQuickKeyHook();
    m_listSaver.requestSave();
}

void specialeffects::onSetQuickKey(bool replaced, MusicType kind, int row, int column, generalSound* slot)
{
    if (!slot)
        return;
    // `kind` carries a table kind in spite of its type: 1 stands for the first group. So 3 becomes
    // group 2, the index into ui.groupTables.
    const auto type = static_cast<MusicType>(static_cast<int>(kind) - 1);
    OvSpecialTablewidget* table = musicTable(type);
    generalSound* source = table ? table->soundAt(row, column) : nullptr;
    if (!source)
        return;
    MusicItem placed;
    placed.name = source->soundName();
    placed.path = source->soundPath();
    placed.time = source->seconds();
    // The cell is the one in the group table, not the slot's: later changes use it to find the
    // item whose badge has to change.
    placed.row = row;
    placed.column = column;
    const QList<LiveLists::KeyChange> freed
        = LiveLists::placeInQuick(m_quickList, m_liveList, type, placed, slot->key(), replaced);
    // A sound that had to leave the slot may belong to another group than the new one, so each
    // change names its own type and cell.
    for (const LiveLists::KeyChange& change : freed)
        setGroupSoundKey(change.type, change.row, change.column, -1);
    m_listSaver.requestSave();
    prepareQuickSounds();
}

void specialeffects::onExistInQuick(QString name, int key)
{
    // Both values go into one call of arg, so a name that contains "%2" is not taken for a
    // placeholder.
    showTip(QStringLiteral("\"%1\" %2").arg(name, tr("already exist quickarea")),
        QStringLiteral(" %1%2").arg(tr("quick key")).arg(key));
}

void specialeffects::onVoiceItemChange(QTableWidgetItem* first, QTableWidgetItem* second, generalSound* moved)
{
    // Done before the early returns, so the play bar follows the sound even when no list needs a
    // change.
    if (moved)
        m_currentSound = moved;
    if (m_liveList.isEmpty() || !first || !second)
        return;
    auto* table = qobject_cast<OvSpecialTablewidget*>(sender());
    if (!table)
        return;
    // The cells have already swapped their sounds by now: `a` is the sound that lies in the drag's
    // start cell after the drop.
    generalSound* a = table->soundAt(first->row(), first->column());
    generalSound* b = table->soundAt(second->row(), second->column());
    if (!a || !b)
        return;
    // In the quick area the digits stay with the slots, so both sounds change keys and their group
    // items need new badges. In a group table the key travels with the sound, and only its place
    // in the lists changes.
    if (table->kind() == 0) {
        const QList<LiveLists::KeyChange> changed
            = LiveLists::swapQuickSlots(m_quickList, m_liveList, a->soundName(), a->key(), b->soundName(), b->key());
        for (const LiveLists::KeyChange& change : changed)
            setGroupSoundKey(change.type, change.row, change.column, change.key);
        m_listSaver.requestSave();
        return;
    }
    LiveLists::swapInGroup(m_liveList, m_quickList, static_cast<MusicType>(table->kind() - 1), a->soundName(),
        first->row(), first->column(), b->soundName(), second->row(), second->column());
    m_listSaver.requestSave();
}

// ---- context menu and the user's music ----

void specialeffects::onTableWidgetContext(QPoint at)
{
    auto* table = qobject_cast<OvSpecialTablewidget*>(sender());
    if (!table)
        return;
    QTableWidgetItem* item = table->itemAt(at);
    m_contextItem = item;
    if (!item)
        return;
    m_contextSound = table->soundAt(item->row(), item->column());
    if (!m_contextSound || m_contextSound->soundName().isEmpty())
        return;
    // deleteSoundWidget takes no arguments and reads the three context members, so they are set
    // before the menu opens.
    m_contextKind = table->kind();
    auto* menu = new OVMenu(this, 98);
    QAction* remove
        = menu->addAction(QIcon(QStringLiteral(":/Resources/submainui_image/menu_del.png")), tr("menu delete"));
    connect(remove, &QAction::triggered, this, &specialeffects::deleteSoundWidget);
    menu->exec(QCursor::pos());
    delete menu;
}

void specialeffects::deleteSoundAt(OvSpecialTablewidget* table, int row, int column)
{
    if (!table)
        return;
    // Fills the same context members as the menu does and then takes the same path through
    // deleteSoundWidget.
    m_contextItem = table->item(row, column);
    m_contextSound = table->soundAt(row, column);
    if (!m_contextItem || !m_contextSound || m_contextSound->soundName().isEmpty())
        return;
    m_contextKind = table->kind();
    deleteSoundWidget();
}

void specialeffects::deleteSoundWidget()
{
    if (m_contextSound && m_contextItem) {
        // From the quick area only the placement goes and the sound stays in its group. From the
        // user's own group the sound itself goes, with its list entry, its quick entry and its
        // file.
        if (m_contextKind == 0) {
            const std::optional<LiveLists::KeyChange> freed
                = LiveLists::freeQuickSlot(m_quickList, m_liveList, m_contextSound->soundName());
            if (freed)
                setGroupSoundKey(freed->type, freed->row, freed->column, -1);
            // Comes after freeQuickSlot, which is given the slot's name; clearing first would
            // leave it nothing to look for.
            m_contextSound->clearSound();
        } else if (m_contextKind == MusicTypeLocal + 1) {
            removeLocalSound();
        }
        m_listSaver.requestSave();
        prepareQuickSounds();
    }
    // Cleared at the end, because removeLocalSound has deleted the table item and given up the
    // widget they point to.
    m_contextSound = nullptr;
    m_contextItem = nullptr;
}

// Removes the sound and closes the gap by moving each later sound one cell back, up to the first
// empty cell. A widget taken out of its cell is deleted by the table, so each move makes a new
// item from the old one's record. With 5 columns, deleting (0, 4) brings the sound of (1, 0) to
// (0, 4) and that of (1, 1) to (1, 0). The file and the lists follow once the table is in order.
void specialeffects::removeLocalSound()
{
    OvSpecialTablewidget* table = ui.groupTables[MusicTypeLocal];
    generalSound* removed = m_contextSound;
    if (removed == m_currentSound) {
        stopSoundPlay();
        m_currentSound = nullptr;
    }
    const int row = m_contextItem->row();
    const int column = m_contextItem->column();
    // Copied now, because the widget is given up a few steps below while the file and the lists
    // are dealt with at the end.
    const QString name = removed->soundName();
    const QString path = removed->soundPath();
    // takeItem hands over the ownership, so the item is deleted here; those taken in the loop go
    // into another cell instead.
    delete table->takeItem(row, column);
    table->removeCellWidget(row, column);

    const int columns = table->columnCount();
    // Starts one past the freed cell, so index - 1 is the empty cell that the next sound moves
    // into.
    int index = row * columns + column + 1;
    for (;; ++index) {
        const int r = index / columns;
        const int c = index % columns;
        if (r >= table->rowCount())
            break;
        QTableWidgetItem* item = table->item(r, c);
        generalSound* sound = table->soundAt(r, c);
        if (!item || !sound)
            break;
        const int pr = (index - 1) / columns;
        const int pc = (index - 1) % columns;
        SoundItemInfo info;
        sound->getSoundInfo(info);
        // The playing state and the tick are not part of SoundItemInfo, so they are read here,
        // before the old item goes.
        const bool wasCurrent = sound == m_currentSound;
        const bool playing = sound->isPlaying();
        const int tick = sound->tick();
        table->takeItem(r, c);
        table->removeCellWidget(r, c);
        generalSound* moved = newSound(-1);
        moved->setSoundInfo(info.key, info.name, info.seconds, info.path, info.downloadState);
        moved->setKeyEnabled(ui.keycbx->isChecked());
        table->setItem(pr, pc, item);
        table->setCellWidget(pr, pc, moved);
        // The play bar follows the sound to its new item.
        if (wasCurrent) {
            m_currentSound = moved;
            moved->setPlaying(playing, tick);
        }
        // Without this the quick entry would still name the old cell, and later badge changes
        // would hit the wrong sound.
        LiveLists::moveQuickCell(m_quickList, MusicTypeLocal, info.name, pr, pc);
    }
    const int stopRow = index / columns;
    const int stopColumn = index % columns;
    // The loop stopped at the old number of sounds. With 21 sounds in 5 columns that is index 21,
    // row 4 and column 1: row 4 has just lost its only sound, so 4 rows are enough. Any other
    // column keeps the row. The table does not go below 3 rows.
    const int rows = stopColumn == 1 ? stopRow : stopRow + 1;
    if (rows >= 3 && rows < table->rowCount())
        setTableRows(table, rows);

    // An entry that points outside the library's own folder for user files loses its place in the
    // lists, but its file stays.
    if (SoundPaths::isUserSoundFile(path, LiveLibrary::libraryFolder()))
        QFile::remove(path);
    // Returns -1 for a sound without a quick key, and quickSlot then gives null, so no slot is
    // cleared.
    const int key = LiveLists::removeLocal(m_liveList, m_quickList, name);
    if (generalSound* slot = quickSlot(key))
        slot->clearSound();
}

// Shows the tip itself when the name is taken, so the caller just skips the file. The first cell
// without a sound ends the search, because the group has no gaps.
bool specialeffects::localNameExists(const QString& name)
{
    OvSpecialTablewidget* table = ui.groupTables[MusicTypeLocal];
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            generalSound* sound = table->soundAt(row, column);
            if (!sound)
                return false;
            if (sound->soundName() == name) {
                showTip(tr("exist same name effect"), tr("please add after rename"));
                return true;
            }
        }
    }
    return false;
}

void specialeffects::addNewMusic()
{
    // A folder that is gone (or a stored Windows path) starts in the user's music.
    const QStringList files = FileDialog::openFileNames(
        this, tr("add music"), FileDialog::startFolder(m_musicFolder, musicLocation()), tr("Music(*.mp3)"));
    if (!files.isEmpty())
        addMusicFiles(files);
}

void specialeffects::addMusicFiles(const QStringList& files)
{
    // The user's own music needs no library: without one (offline, or
    // while it is still asked for) the lists on disk are taken first, so
    // that the saved list keeps what it held and gains this music.
    if (!m_listsLoaded)
        fillFromDisk();
    OvSpecialTablewidget* table = ui.groupTables[MusicTypeLocal];
    const int columns = table->columnCount();
    int free = 0;
    // Searches backwards for the last cell with an item; the new sounds go behind it. In an empty
    // table `free` stays 0.
    for (int index = table->rowCount() * columns - 1; index >= 0; --index) {
        if (table->item(index / columns, index % columns)) {
            free = index + 1;
            break;
        }
    }
    if (!m_liveList.contains(MusicTypeLocal))
        m_liveList.insert(MusicTypeLocal, {});
    const QString folder = LiveLibrary::libraryFolder() + QStringLiteral("/local/");
    QDir().mkpath(folder);
    // Each file the user chose and that is not added, with the reason.
    QStringList refused;
    // Paired with endDrag after the loop. The loop passes over files with continue and must not
    // return, or the pair would be broken.
    m_listSaver.beginDrag();
    for (const QString& file : files) {
        const int slash = std::max(file.lastIndexOf(QLatin1Char('/')), file.lastIndexOf(QLatin1Char('\\')));
        // The next dialog starts where the last chosen file came from, even when that file is
        // refused: "/music/a.mp3" gives "/music".
        m_musicFolder = slash < 0 ? file : file.left(slash);
        if (file.isEmpty())
            continue;
        const QFileInfo info(file);
        // Everything before the last dot: "my.song.mp3" becomes "my.song".
        const QString name = info.completeBaseName();
        if (localNameExists(name)) {
            // Two sentences, each closed as the language closes them.
            refused << tr("%1: %2. %3.", "file name, then the two sentences of the same-name tip")
                           .arg(info.fileName(), tr("exist same name effect"), tr("please add after rename"));
            continue;
        }
        const QString copy = folder + info.fileName();
        QString why;
        if (!copyIntoLibrary(file, copy, why)) {
            refused << QStringLiteral("%1: %2").arg(info.fileName(), why);
            continue;
        }
        // `free` moves on only after a sound was placed, so refused files leave no gap. With 3
        // rows of 5, a `free` of 15 gives row 3, and the table grows to 4 rows.
        const int row = free / columns;
        const int column = free % columns;
        if (row >= table->rowCount())
            setTableRows(table, row + 1);
        const int seconds = m_engine->mediaFileSeconds(file);
        generalSound* sound = newSound(-1);
        sound->setSoundInfo(-1, name, seconds, copy, 0);
        sound->setKeyEnabled(ui.keycbx->isChecked());
        table->setItem(row, column, new QTableWidgetItem);
        table->setCellWidget(row, column, sound);
        ++free;
        MusicItem item;
        item.name = name;
        item.path = copy;
        item.time = seconds;
        // Appended just as the sound took the next free cell, so the list keeps the order of the
        // table.
        m_liveList[MusicTypeLocal].append(item);
        m_listSaver.requestSave();
    }
    m_listSaver.endDrag();
    ui.groupScrollAreas[MusicTypeLocal]->verticalScrollBar()->setValue(
        ui.groupScrollAreas[MusicTypeLocal]->verticalScrollBar()->maximum());
    // One tip for the whole batch. It uses the same box as the tip from localNameExists and so
    // replaces one shown during the loop.
    if (!refused.isEmpty())
        showTip(tr("Not added:"), refused.join(QLatin1Char('\n')));
}

bool specialeffects::copyIntoLibrary(const QString& from, const QString& to, QString& why)
{
    const QFileInfo source(from);
    if (!source.isFile() || !source.isReadable()) {
        why = tr("the file cannot be read");
        return false;
    }
    // A file of that name in the folder belongs to no sound of the group
    // (the name was checked): a copy left by a session that ended before it
    // saved its lists. The new copy replaces it whole, or not at all.
    const QString part = to + QStringLiteral(".part");
    QFile::remove(part);
    QFile in(from);
    QFile out(part);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
        // The test stops at the first failure, so an open `in` means that the cause lies with
        // `out`.
        const QString cause = in.isOpen() ? out.errorString() : in.errorString();
        why = tr("the file cannot be copied into the library (%1)").arg(cause);
        return false;
    }
    char buffer[64 * 1024];
    qint64 n = 0;
    bool written = true;
    while (written && (n = in.read(buffer, sizeof buffer)) > 0)
        written = out.write(buffer, n) == n;
    // The loop ends with n at 0 at the end of the file, at -1 after a read error, or above 0 after
    // a short write; only the first counts. flush and fsync then bring the data to disk before
    // rename gives the file its final name.
    const bool complete = written && n == 0 && out.flush() && ::fsync(out.handle()) == 0;
    // Taken before close, which can reset the error.
    const QString writeError = out.errorString();
    out.close();
    // The part file lies in the target's folder, so rename puts it in place in one step and
    // replaces an older file of that name. It is not tried after an incomplete copy.
    if (!complete || std::rename(QFile::encodeName(part).constData(), QFile::encodeName(to).constData()) != 0) {
        // errno speaks for rename, the step that failed when the copy was complete; otherwise the
        // text saved from `out` is used.
        const QString cause = complete ? QString::fromLocal8Bit(std::strerror(errno)) : writeError;
        why = tr("the file cannot be copied into the library (%1)").arg(cause);
        QFile::remove(part);
        return false;
    }
    return true;
}

void specialeffects::showTip(const QString& second, const QString& third)
{
    // One box is kept and reused. It is shown without waiting for an answer, so callers carry on
    // while it is open, and a new tip replaces the text of the last.
    if (!m_tipBox) {
        m_tipBox = new OVMessageBox(QMessageBox::Information, tr("Live effect"), QString(), QMessageBox::Ok, this);
        m_tipBox->setModal(false);
        // Tips name sounds and files: plain text, whatever a name holds.
        m_tipBox->setTextFormat(Qt::PlainText);
    }
    // The window stays above the others; its tips must too, or they open
    // behind it where nobody sees them.
    m_tipBox->setWindowFlag(Qt::WindowStaysOnTopHint, windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    m_tipBox->setText(second + QLatin1Char('\n') + third);
    // Sized first, because the centring below works with the box's width and height.
    m_tipBox->adjustSize();
    m_tipBox->move(mapToGlobal(rect().center()) - QPoint(m_tipBox->width() / 2, m_tipBox->height() / 2));
    // Needed even when the box was already open, since a change of window flags hides a widget.
    m_tipBox->show();
    m_tipBox->raise();
}

// ---- settings ----

void specialeffects::loadUserSettings()
{
    QSettings settings(SettingConfig::settingFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("UserSetValue"));
    if (settings.contains(QStringLiteral("MusicPath")))
        m_musicFolder = settings.value(QStringLiteral("MusicPath")).toString();
    // A change made here runs checkUseKey through the box's signal, so the stop button's picture
    // and the key listener follow. Without a stored value both boxes are off.
    ui.keycbx->setChecked(settings.value(QStringLiteral("VoiceQuick"), false).toBool());
    ui.keycbxanimate->setChecked(settings.value(QStringLiteral("AnimateQuick"), false).toBool());
}

void specialeffects::saveUserSettings()
{
    QSettings settings(SettingConfig::settingFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("UserSetValue"));
    settings.setValue(QStringLiteral("MusicPath"), m_musicFolder);
    settings.setValue(QStringLiteral("VoiceQuick"), ui.keycbx->isChecked());
    settings.setValue(QStringLiteral("AnimateQuick"), ui.keycbxanimate->isChecked());
}

void specialeffects::saveLiveEffectData()
{
    writeLiveLists();
}

void specialeffects::writeLiveLists()
{
    // Nothing loaded means nothing to keep: the files on disk stay.
    if (!m_listsLoaded || m_liveList.isEmpty())
        return;
    SettingConfig::instance().saveLiveMusicList(m_liveList);
    SettingConfig::instance().saveQuickMusicList(m_quickList);
    saveUserSettings();
}

// ---- library update ----

void specialeffects::refreshLibrary()
{
    OV_LOG(ov::logger::kNotice, kLogSource, __LINE__,
        "live effect library: Refresh asks " << LiveLibrary::serverAddress().toStdString() << " again");
    // Lets enterNoNetwork tell a repeated failure from a first one; it has to be set before the
    // check, which can lead there.
    m_retrying = true;
    checkUpdateLive();
}

void specialeffects::checkUpdateLive()
{
    // The loading picture stands in for the no-network one, and the words
    // and the button go, until the answer.
    m_libraryState = LibraryState::Checking;
    startLoadingMovie();
    updateStatusVisibility();
    QString version;
    QString log;
    // The answer picks one of three ways: Load reads the lists on disk, Download fetches the
    // package at once, and otherwise the server is first asked for its version, with
    // onLiveVersionReply deciding what follows.
    const LiveLibrary::Step step = LiveLibrary::check(version, log);
    if (!log.isEmpty())
        OV_LOG(1, kLogSource, __LINE__, log.toStdString());
    if (step == LiveLibrary::Step::Load) {
        loadLiveLists();
        return;
    }
    if (step == LiveLibrary::Step::Download) {
        downloadLiveLibrary();
        return;
    }
    // Kept for onLiveVersionReply, where the server's answer is judged against it.
    m_updateVersion = version;
    ov::http::tools::http_info request;
    request.kind = ov::http::tools::http_kind_text;
    request.urls.push_back((LiveLibrary::serverAddress() + QStringLiteral("/home/version/2")).toStdString());
    QPointer<specialeffects> self(this);
    request.callback = [self](ov::http::tools::http_result result, ov::http::tools::http_body body) {
        const int status = std::get<0>(result);
        const QString error = transferError(result);
        // The status, the body and the error text travel as copies, and self is tested in the
        // posted call, because the window can be closed at any time before the answer arrives.
        qt_post::instance().post([self, status, body, error]() {
            if (!self)
                return;
            const QByteArray bytes
                = body ? QByteArray(body->data(), static_cast<qsizetype>(body->size())) : QByteArray();
            // A missing body is passed as null, so judgeVersionReply can tell it from an empty
            // one.
            self->onLiveVersionReply(status, body ? &bytes : nullptr, error);
        });
    };
    ov::http::tools::start();
    ov::http::client::start();
    unsigned id = 0;
    ov::http::tools::http_send(id, request);
}

void specialeffects::downloadLiveLibrary()
{
    // A list there holds only the user's own music (made before any library
    // came): it shows while the library is fetched, and the library keeps it.
    if (QFile::exists(LiveLibrary::listFile()) && !m_listsLoaded)
        fillFromDisk();
    requestLivePackage();
}

void specialeffects::requestLivePackage()
{
    // Worked out once and captured by the callback, so the completion installs the very file that
    // this request was told to write.
    const QString target = LiveLibrary::packageTarget();
    ov::http::tools::http_info request;
    request.kind = ov::http::tools::http_kind_download;
    request.urls.push_back(
        (LiveLibrary::serverAddress() + QStringLiteral("/static/config/LiveEffect.zip")).toStdString());
    request.folder = LiveLibrary::cacheFolder().toStdString();
    request.file = target.toStdString();
    request.max_bytes = ov::http::tools::http_max_catalogue_bytes;
    QPointer<specialeffects> self(this);
    request.callback = [self, target](ov::http::tools::http_result result, ov::http::tools::http_body) {
        const int status = std::get<0>(result);
        const QString error = transferError(result);
        qt_post::instance().post([self, target, status, error]() {
            if (self)
                self->onLiveLibraryDownloaded(target, status, error);
        });
    };
    ov::http::tools::start();
    ov::http::client::start();
    unsigned id = 0;
    ov::http::tools::http_send(id, request);
}

void specialeffects::onLiveVersionReply(int status, const QByteArray* body, const QString& error)
{
    QString log;
    const LiveLibrary::Reply reply = LiveLibrary::judgeVersionReply(status, body, m_updateVersion, log);
    if (!log.isEmpty())
        OV_LOG(1, kLogSource, __LINE__, log.toStdString());
    switch (reply) {
    case LiveLibrary::Reply::NoNetwork:
        // The transfer's own error text comes first, with its status; when it is empty, the words
        // of judgeVersionReply stand in.
        enterNoNetwork(QStringLiteral("the version check failed: ")
            + (error.isEmpty() ? log : error + QStringLiteral(" (status ") + QString::number(status) + QLatin1Char(')')));
        break;
    case LiveLibrary::Reply::Load:
        loadLiveLists();
        break;
    case LiveLibrary::Reply::Download:
        // The library on disk stays until a whole new one replaces it.
        requestLivePackage();
        break;
    }
}

void specialeffects::onLiveLibraryDownloaded(const QString& zipPath, int status, const QString& error)
{
    // The same two values count as success as in generalSound::onDownloadFinished; any other ends
    // the try before install is called.
    if (status != 0 && status != 105) {
        enterNoNetwork(QStringLiteral("the download failed: ") + error + QStringLiteral(" (status ")
            + QString::number(status) + QLatin1Char(')'));
        return;
    }
    QString refusal;
    switch (LiveLibrary::install(zipPath, refusal)) {
    case LiveLibrary::Install::NoPackage:
        return;
    case LiveLibrary::Install::Installed:
        loadLiveLists();
        return;
    case LiveLibrary::Install::Failed:
        OV_LOG(2, kLogSource, __LINE__, refusal.toStdString());
        // The old library is untouched: it stays in use, and the user
        // learns that the update did not arrive.
        if (LiveLibrary::listHoldsLibrary())
            loadLiveLists();
        else
            enterNoNetwork(QStringLiteral("the package could not be installed: ") + refusal);
        showTip(tr("live effect update failed"), tr("please try again later"));
        return;
    }
}

// The common end of a failed version check, download or installation. It sets the state that lets
// updateStatusVisibility show the picture, the reason and the Refresh button, though only on a
// page that has nothing else to show.
void specialeffects::enterNoNetwork(const QString& why)
{
    OV_LOG(ov::logger::kNotice, kLogSource, __LINE__,
        "live effect library not fetched from " << LiveLibrary::serverAddress().toStdString() << ": "
                                                << why.toStdString() << "; its groups stay empty until Refresh");
    // A retry that failed too says so under the reason.
    if (m_retrying)
        ui.lbLibraryNotice->failedAgain();
    // Reset after use: the words for a repeated failure come back only when Refresh sets the mark
    // again.
    m_retrying = false;
    ui.lbDownloadImg->clear();
    delete m_loadingMovie;
    m_loadingMovie = nullptr;
    const QPixmap noNetwork(
        picture(":/Resources/english_image/no_network_small.png", ":/Resources/submainui_image/no_network_small.png"));
    // The picture stands centred above the Refresh button, apart from it.
    constexpr int kGap = 8;
    // The empty space above the picture inside the label. With the button at y 200, the label at y
    // 50 and a picture 90 high it is 200 - 8 - 90 - 50 = 52. A negative result, from too little
    // room, is raised to 0 below.
    const int above = ui.btnRefresh->y() - kGap - noNetwork.height() - ui.lbDownloadImg->y();
    ui.lbDownloadImg->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    ui.lbDownloadImg->setContentsMargins(0, std::max(above, 0), 0, 0);
    ui.lbDownloadImg->setPixmap(noNetwork);
    m_libraryState = LibraryState::NoNetwork;
    // Offline the user keeps what is on disk: their own music, and the
    // library they had.
    if (!m_listsLoaded && QFile::exists(LiveLibrary::listFile()))
        fillFromDisk();
    // Needed for the case where fillFromDisk did not run, as that method makes the same call
    // itself.
    updateStatusVisibility();
}
