/*
 * Shows the rows of a VideoPlaylist in a one-column table and turns clicks, menu commands and
 * engine callbacks into playlist calls. The playlist holds the list, the mode and the playing row;
 * the table is a view that syncTable refills after a change. Rows are known by an id, kept in each
 * item under RowIdRole and used as the key for m_icons and m_durations. Edits go through
 * listChanged, which refills the table and saves, while play-state changes call syncTable alone
 * and write nothing.
 */
#include "ui/panels/widgetpagevideo.h"

#include "app/settings/SettingConfig.h"
#include "app/settings/source_config.h"
#include "ui/panels/MediaDuration.h"
#include "ui/panels/MediaPanelEngine.h"
#include "ui/panels/MediaPictures.h"
#include "ui/panels/MediaThumbnails.h"
#include "ui/panels/MediaTips.h"
#include "ui/panels/fileDelegate.h"
#include "widgets/FileDialog.h"
#include "widgets/OVButton.h"
#include "widgets/OVComboBox.h"
#include "widgets/OVMenu.h"
#include "widgets/OVScrollBar.h"
#include "widgets/OvBasalTablewidget.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>

namespace {

constexpr int kRowHeight = 88;

QString textOf(const char* mark)
{
    return QString::fromLatin1(mark);
}

} // namespace

widgetpagevideo::widgetpagevideo(MediaPanelEngine& engine, QWidget* parent)
    : QWidget(parent)
    , m_engine(engine)
    , m_playlist(engine)
{
    setObjectName(QStringLiteral("widgetpagevideo"));
    resize(460, 534);
    setWindowTitle(tr("widgetpagevideo"));

    m_addLocalBtn = new OVButton(this);
    m_addLocalBtn->setGeometry(24, 12, 60, 26);
    m_addLocalBtn->setCursor(Qt::PointingHandCursor);
    m_cmbPlayMode = new OVComboBox(this);
    m_cmbPlayMode->setGeometry(275, 12, 90, 26);
    m_cmbPlayMode->setMinimumSize(73, 23);
    m_cmbPlayMode->setAutoFillBackground(false);
    m_cmbPlayMode->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));
    m_cmbPlayMode->setDuplicatesEnabled(false);
    m_cmbPlayMode->setFrame(true);
    m_btnClear = new OVButton(this);
    m_btnClear->setGeometry(380, 12, 60, 26);
    m_btnClear->setFont(QFont(QStringLiteral("微软雅黑")));
    m_btnClear->setCursor(Qt::PointingHandCursor);

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setGeometry(0, 56, 458, 440);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setLineWidth(1);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setVerticalScrollBar(new OVScrollBar(this));
    m_videoAreaWidget = new QWidget;
    m_videoAreaWidget->setGeometry(0, 0, 458, 440);
    m_table = new OvBasalTablewidget(m_videoAreaWidget);
    m_table->setGeometry(5, 0, 440, 440);
    m_table->setColumnCount(1);
    m_table->setStyleSheet(QStringLiteral("background-color:rgba(0,0,0,0);"));
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setFrameShadow(QFrame::Sunken);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setShowGrid(false);
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setDefaultSectionSize(440);
    m_table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->setMouseTracking(true);
    m_table->m_kind = 0;
    m_scrollArea->setWidget(m_videoAreaWidget);

    m_emptyPicture = new QLabel(this);
    m_emptyPicture->setGeometry(180, 218, 100, 99);
    m_emptyPicture->setPixmap(QPixmap(MediaPictures::byLanguage("null_video_list.png")));
    m_emptyPicture->show();

    m_addLocalBtn->setButtonType(1);
    m_addLocalBtn->setPicture(MediaPictures::byLanguage("local_add.png"));
    m_btnClear->setButtonType(1);
    m_btnClear->setPicture(MediaPictures::byLanguage("video_clear.png"));

    m_delegate = new fileDelegate(this);
    m_table->setItemDelegate(m_delegate);

    // The position in this list is the mode number given to the playlist and saved as play_type,
    // so the order must stay.
    for (const char* mode :
        {QT_TR_NOOP("Order"), QT_TR_NOOP("Loop"), QT_TR_NOOP("Shuffle"), QT_TR_NOOP("Once"), QT_TR_NOOP("Singlecycle")})
        m_cmbPlayMode->addItem(QIcon(), tr(mode), QVariant());
    m_cmbPlayMode->setCurrentIndex(VideoLoop);
    // Set by hand because the box is connected only further down, which also keeps this first
    // choice from being saved.
    m_playlist.setMode(VideoLoop);


    // Both callbacks capture this page, so the destructor has to take them back.
    m_engine.endOfMedia = [this] { onEndOfMedia(); };
    m_engine.listThumbnail = [this](const QString& path, const QImage& picture) { onThumbnailReady(path, picture); };

    connect(m_table, &OvBasalTablewidget::mouseRClicked, this, &widgetpagevideo::showRClickedMenu);
    connect(m_delegate, &fileDelegate::updatePlayIcon, this, &widgetpagevideo::updatePlayIcon);
    connect(m_table, &OvBasalTablewidget::clickdeVideoItem, this, &widgetpagevideo::ClickedMediaItem,
        Qt::QueuedConnection);
    connect(m_btnClear, &QPushButton::clicked, this, &widgetpagevideo::onShowClearTip);
    connect(m_addLocalBtn, &QPushButton::clicked, this, &widgetpagevideo::addLocalSource);
    connect(m_cmbPlayMode, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        m_playlist.setMode(index);
        listChanged();
    });
}

// The engine is held by reference and must outlive the page. Clearing the callbacks keeps it from
// calling into a destroyed object.
widgetpagevideo::~widgetpagevideo()
{
    m_engine.endOfMedia = nullptr;
    m_engine.listThumbnail = nullptr;
}

void widgetpagevideo::setVideoListDir(const QString& folder)
{
    // An empty folder is ignored, and the thumbnails stay with the folder set before.
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    m_folder = folder;
}

QTableWidgetItem* widgetpagevideo::itemAt(int row) const
{
    return m_table->item(row, 0);
}

QTableWidgetItem* widgetpagevideo::playingItem() const
{
    const int row = m_playlist.rowOf(m_playlist.playing());
    return row < 0 ? nullptr : itemAt(row);
}

bool widgetpagevideo::emptyPictureShown() const
{
    return !m_emptyPicture->isHidden();
}

// Id 0 stands for no row: a null item gives it, and so does an item without a RowIdRole value.
quint64 widgetpagevideo::idOf(const QTableWidgetItem* item) const
{
    return item ? item->data(RowIdRole).toULongLong() : 0;
}

// Items belong to positions, not to rows: they are reused and refilled, and surplus ones at the
// end are freed by setRowCount. With rows A, B and C, deleting B makes the second item show C and
// frees the third. An item pointer is therefore no lasting handle on a row; keep the id instead.
void widgetpagevideo::syncTable()
{
    const QList<VideoPlaylist::Row>& rows = m_playlist.rows();
    m_table->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const VideoPlaylist::Row& row = rows[i];
        QTableWidgetItem* item = itemAt(i);
        if (!item) {
            item = new QTableWidgetItem;
            m_table->setItem(i, 0, item);
        }
        item->setData(RowIdRole, row.id);
        item->setData(NameRole, row.name);
        item->setText(row.name);
        item->setData(InPlayRole, row.inPlay);
        item->setData(PathRole, row.path);
        item->setData(OrdinalRole, i + 1);
        item->setData(FileNameRole, QFileInfo(row.path).fileName());
        item->setData(DurationRole, m_durations.value(row.id));
        item->setData(FromRecordPhotoRole, row.fromRecord);
        item->setIcon(m_icons.value(row.id));
        if (row.id == m_playlist.playing()) {
            item->setData(PlayMarkRole,
                m_playlist.mark() == VideoPlaylist::MarkPause ? textOf("video_is_pause") : textOf("video_is_play"));
        }
    }
    // Three rows give 3 * 88 = 264 pixels. An empty list gives 0, and the empty picture is shown
    // instead.
    const int height = static_cast<int>(rows.size()) * kRowHeight;
    m_table->setFixedHeight(height);
    m_videoAreaWidget->setFixedHeight(height);
    m_emptyPicture->setVisible(rows.isEmpty());
    QTableWidgetItem* playing = playingItem();
    m_delegate->setPlayingItem(playing);
    // The table's current item is moved only when the playing id has changed, so a sync for a new
    // thumbnail or a rename leaves the user's selection alone.
    if (m_playlist.playing() != m_shownPlaying) {
        // The row the user clicked to play stays marked only while it plays:
        // the mark moves on with the list and goes when the list ends.
        m_shownPlaying = m_playlist.playing();
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i].id != m_shownPlaying)
                itemAt(i)->setData(PlayMarkRole, QVariant());
        }
        if (playing) {
            m_table->setCurrentItem(playing);
        } else {
            m_table->clearSelection();
            m_table->setCurrentItem(nullptr);
        }
    }
    m_table->viewport()->update();
}

void widgetpagevideo::listChanged()
{
    syncTable();
    if (!m_loading)
        saveMediaList();
}

// The row comes in with id 0; the id that add returns is the key for its icon and duration. The
// length is asked for once, here, and later syncs read the stored text.
void widgetpagevideo::addRow(VideoPlaylist::Row row, const QIcon& icon)
{
    const quint64 id = m_playlist.add(row);
    m_icons.insert(id, icon);
    m_durations.insert(id, MediaDuration::format(m_engine.mediaSeconds(row.path)));
}

// The playlist is first loaded with no entries, then filled through addRow so that each row gets
// its icon and duration. m_loading keeps the mode box change from saving a list that was just
// read.
void widgetpagevideo::loadMediaList(const MediaList& list)
{
    m_loading = true;
    m_playlist.load(MediaList{list.is_full, 0, {}});
    m_icons.clear();
    m_durations.clear();
    const QPixmap defaultPicture(MediaPictures::sub("video_default.png"));
    for (const MediaListItem& item : list.items) {
        // An entry whose thumbnail has gone (or does not load: cut short by
        // an older run) keeps its row with the default picture and asks for
        // a new one; dropping it would lose it at the next save.
        const QPixmap stored(MediaThumbnails::thumbnailPath(m_folder, item.path));
        if (stored.isNull() && QFile::exists(item.path))
            m_engine.requestThumbnail(item.path, MediaPanelEngine::ForVideoList);
        addRow({0, item.name, item.path, item.in_play, item.from_record_photo},
            QIcon(stored.isNull() ? defaultPicture : stored));
    }
    m_cmbPlayMode->setCurrentIndex(list.play_type);
    // Needed besides the line above: the box sends no signal when it already shows this mode, and
    // the load at the top was given mode 0.
    m_playlist.setMode(list.play_type);
    m_loading = false;
    syncTable();
}

void widgetpagevideo::saveMediaList()
{
    if (auto shared = SettingConfig::instance().sourceConfig())
        shared->saveVideoList(m_playlist.build());
    else
        source_config().saveVideoList(m_playlist.build());
}

void widgetpagevideo::addLocalSource()
{
    const QStringList chosen = FileDialog::openFileNames(this, tr("addvideo"),
        SettingConfig::instance().videoOpenPath(), tr("Media file(*.avi *.mp4 *.mov *.wmv *.rmvb *.mkv  *.flv)"));
    if (!chosen.isEmpty())
        addFiles(chosen);
}

// A name clash skips only that file: of a, b and c with b already listed, a and c are added. The
// list is saved once, after the loop.
void widgetpagevideo::addFiles(const QStringList& paths)
{
    const QPixmap defaultPicture(MediaPictures::sub("video_default.png"));
    for (const QString& chosen : paths) {
        const QString path = QDir::toNativeSeparators(chosen);
        const QFileInfo info(path);
        if (info.path() != SettingConfig::instance().videoOpenPath())
            SettingConfig::instance().setVideoOpenPath(info.path());
        const QString name = info.completeBaseName();
        bool taken = false;
        for (const VideoPlaylist::Row& row : m_playlist.rows())
            taken = taken || (!row.name.isEmpty() && row.name == name);
        if (taken) {
            if (notify)
                notify(tr("exist same name video") + QLatin1Char('\n') + tr("please add after rename"));
            else
                MediaTips::tell(this, m_sameNameTip, tr("exist same name video"), tr("please add after rename"));
            continue;
        }
        m_engine.requestThumbnail(path, MediaPanelEngine::ForVideoList);
        // The default picture stands in, on disk and in the row, until onThumbnailReady replaces
        // both.
        MediaThumbnails::store(defaultPicture.toImage(), MediaThumbnails::thumbnailPath(m_folder, path));
        addRow({0, name, path, true, false}, QIcon(defaultPicture));
    }
    listChanged();
}

// The recording must carry its path under PathRole. It stays with its owner; only the path and
// icon are copied. The last flag marks the row as a recording, so deleting it later leaves the
// thumbnail file alone.
void widgetpagevideo::addFromRecord(QTableWidgetItem* recording)
{
    if (!recording)
        return;
    const QString path = recording->data(PathRole).toString();
    if (path.isNull())
        return;
    addRow({0, QFileInfo(path).baseName(), path, true, true}, recording->icon());
    listChanged();
}

// More than one row can have the same path: each gets the icon, but the file is stored only until
// one store succeeds. A picture for a path no longer listed is dropped. The list file holds no
// icons, so syncTable is enough and nothing is saved.
void widgetpagevideo::onThumbnailReady(const QString& path, const QImage& picture)
{
    const QImage thumb = MediaThumbnails::videoListThumbnail(picture);
    bool saved = false;
    for (const VideoPlaylist::Row& row : m_playlist.rows()) {
        if (row.path != path)
            continue;
        m_icons.insert(row.id, QIcon(QPixmap::fromImage(thumb)));
        if (!saved)
            saved = MediaThumbnails::store(thumb, MediaThumbnails::thumbnailPath(m_folder, path));
    }
    syncTable();
}

// The playlist decides by id whether the click starts, pauses or resumes, and the result picks the
// signal. Other results send none, yet the table is synced as well. menuCmd may pass null, which
// is ignored.
void widgetpagevideo::ClickedMediaItem(QTableWidgetItem* item)
{
    if ((QApplication::mouseButtons() & Qt::RightButton) || !item || item->data(NameRole).toString().isNull())
        return;
    switch (m_playlist.click(idOf(item))) {
    case VideoPlaylist::ClickResult::StartedFirst:
        emit eResetPlaySetting(true);
        break;
    case VideoPlaylist::ClickResult::Paused:
        emit eChangeVideoPlayState(false);
        break;
    case VideoPlaylist::ClickResult::Resumed:
        emit eChangeVideoPlayState(true);
        break;
    default:
        break;
    }
    syncTable();
}

void widgetpagevideo::onEndOfMedia()
{
    m_playlist.endOfMedia();
    syncTable();
}

// Returns the row now playing, or -1 when the playlist answers with id 0.
int widgetpagevideo::playAdjacent(int direction)
{
    const quint64 id = m_playlist.playAdjacent(direction);
    syncTable();
    return id ? m_playlist.rowOf(id) : -1;
}

void widgetpagevideo::setPlayState(int state)
{
    m_playlist.setPlayState(state);
    syncTable();
}

void widgetpagevideo::clearPlayingItem()
{
    m_playlist.clearPlaying();
    syncTable();
}

// Meant to run after the file was renamed on disk, since a missing newPath changes nothing. The
// loop ends right after the rename because row refers into the list being changed.
void widgetpagevideo::updateItemPath(const QString& oldPath, const QString& newPath)
{
    if (!QFileInfo::exists(newPath))
        return;
    for (const VideoPlaylist::Row& row : m_playlist.rows()) {
        if (row.path == oldPath) {
            m_playlist.rename(row.id, QFileInfo(newPath).completeBaseName(), newPath);
            break;
        }
    }
    listChanged();
}

void widgetpagevideo::removeItemByPath(const QString& path)
{
    for (int i = 0; i < m_table->rowCount(); ++i) {
        QTableWidgetItem* item = itemAt(i);
        if (item && item->data(PathRole).toString() == path) {
            // deleteItem reads this item flag only to decide on the signal, so clearing it stops
            // eDeleteFromPlayingList. The thumbnail is judged by the playlist row's own
            // fromRecord, which is untouched, so a recording still keeps its file.
            item->setData(FromRecordPhotoRole, false);
            deleteItem(item);
            return;
        }
    }
}

// Null or stale items have no row and are ignored. The path and the thumbnail decision are copied
// out first, because row points into the playlist and must not be used after remove.
void widgetpagevideo::deleteItem(QTableWidgetItem* item)
{
    const quint64 id = idOf(item);
    const VideoPlaylist::Row* row = m_playlist.row(id);
    if (!row)
        return;
    const QString path = row->path;
    const bool ownThumbnail = !row->fromRecord;
    if (item->data(FromRecordPhotoRole).toBool())
        emit eDeleteFromPlayingList(path, true);
    m_playlist.remove(id);
    m_icons.remove(id);
    m_durations.remove(id);
    if (m_menuItem == id)
        m_menuItem = 0;
    // A recording's thumbnail belongs to the Record grid as well; only the
    // list's own thumbnails go with their rows.
    if (ownThumbnail)
        QFile::remove(MediaThumbnails::thumbnailPath(m_folder, path));
    listChanged();
}

void widgetpagevideo::updatePlayIcon()
{
    if (m_playlist.playing())
        m_table->viewport()->update();
}

// Keeps the id, not the item: exec runs its own event loop, and a thumbnail or the end of a video
// arriving meanwhile can refill the items through syncTable.
void widgetpagevideo::showRClickedMenu(QTableWidgetItem* item)
{
    m_menuItem = idOf(item);
    OVMenu menu(nullptr, 136);
    // Pause is offered only on the playing row while the player really plays; a paused row offers
    // Play. The first test keeps id 0 from matching when nothing plays.
    const bool pause = m_menuItem && m_menuItem == m_playlist.playing()
        && m_engine.playerState() == VideoPlaylistHost::Playing;
    menu.addAction(new QAction(QIcon(MediaPictures::sub(pause ? "menu_pause.png" : "menu_play.png")),
        pause ? tr("Pause") : tr("Play"), &menu));
    menu.addAction(new QAction(QIcon(MediaPictures::sub("menu_opendir.png")), tr("Open the folder"), &menu));
    menu.addAction(new QAction(QIcon(MediaPictures::sub("menu_del.png")), tr("Delete"), &menu));
    connect(&menu, &QMenu::triggered, this, &widgetpagevideo::menuCmd);
    menu.exec(QCursor::pos());
}

// Looks the row up again by id, so a row removed meanwhile gives a null item. Play and Pause share
// one call, as a click toggles. The texts must match those in showRClickedMenu.
void widgetpagevideo::menuCmd(QAction* action)
{
    const int row = m_playlist.rowOf(m_menuItem);
    QTableWidgetItem* item = row < 0 ? nullptr : itemAt(row);
    const QString text = action->text();
    if (text == tr("Play") || text == tr("Pause"))
        ClickedMediaItem(item);
    else if (text == tr("Open the folder") && item)
        MediaTips::showInFolder(this, m_folderTip, item->data(PathRole).toString());
    else if (text == tr("Delete"))
        deleteItem(item);
}

void widgetpagevideo::onShowClearTip()
{
    if (m_playlist.rows().isEmpty())
        return;
    if (confirm)
        ClearVideoTableItem(confirm(tr("clear all video")));
    else
        MediaTips::ask(this, m_clearTip, tr("clear all video"), [this](bool agree) { ClearVideoTableItem(agree); });
}

void widgetpagevideo::ClearVideoTableItem(bool agree)
{
    if (!agree)
        return;
    // Only the list's own thumbnails go: recordings keep theirs for the
    // Record grid, and the list file is written again at once.
    for (const VideoPlaylist::Row& row : m_playlist.rows()) {
        // Runs before m_playlist.clear(), since the paths come from the rows. Recordings are
        // reported instead of losing their thumbnail.
        if (row.fromRecord)
            emit eDeleteFromPlayingList(row.path, true);
        else
            QFile::remove(MediaThumbnails::thumbnailPath(m_folder, row.path));
    }
    m_playlist.clear();
    m_icons.clear();
    m_durations.clear();
    m_menuItem = 0;
    listChanged();
}
