#include "ui/panels/videosources.h"

#include "app/settings/SettingConfig.h"
#include "app/settings/source_config.h"
#include "ui/panels/FolderReveal.h"
#include "ui/panels/MediaFolderListing.h"
#include "ui/panels/MediaFolders.h"
#include "ui/panels/MediaMenuRules.h"
#include "ui/panels/MediaPanelEngine.h"
#include "ui/panels/MediaPictures.h"
#include "ui/panels/MediaThumbnails.h"
#include "ui/panels/MediaTips.h"
#include "ui/panels/PlayableRecording.h"
#include "ui/panels/TakePictureScreen.h"
#include "ui/panels/VsChildDelegate.h"
#include "ui/panels/widgetpagepicture.h"
#include "ui/panels/widgetpagevideo.h"
#include "widgets/MenuButton.h"
#include "widgets/OVButton.h"
#include "widgets/OVMenu.h"
#include "widgets/OVMenuAnimation.h"
#include "widgets/OVScrollBar.h"
#include "widgets/OvBasalTablewidget.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>

namespace {

const char* const kTabTexts[] = {QT_TRANSLATE_NOOP("videosources", "Video list"),
    QT_TRANSLATE_NOOP("videosources", "Pictrue"), QT_TRANSLATE_NOOP("videosources", "Record"),
    QT_TRANSLATE_NOOP("videosources", "Snapshot")};

} // namespace

videosources::videosources(MediaPanelEngine& engine, QWidget* parent)
    : QWidget(parent)
    , m_engine(engine)
{
    resize(460, 580);
    setWindowTitle(QStringLiteral("videosources"));

    m_menuWidget = new OVMenuAnimation(this);
    m_menuWidget->setGeometry(5, 0, 450, 46);
    m_stack = new QStackedWidget(this);
    m_stack->setGeometry(0, 46, 460, 534);
    m_stack->setStyleSheet(QStringLiteral("background-color: rgba(214, 239, 255, 0);"));
    m_videoPage = new widgetpagevideo(engine);
    m_picturePage = new widgetpagepicture(engine, nullptr, false);
    m_recordPage = new QWidget;
    m_photoPage = new QWidget;
    m_stack->addWidget(m_videoPage);
    m_stack->addWidget(m_picturePage);
    m_stack->addWidget(m_recordPage);
    m_stack->addWidget(m_photoPage);

    m_btnStartRecord = new OVButton(m_recordPage);
    m_btnStartRecord->setGeometry(24, 12, 60, 26);
    m_btnStartRecord->setCursor(Qt::PointingHandCursor);
    m_btnStartRecord->setCheckable(true);
    m_btnTakePhoto = new OVButton(m_photoPage);
    m_btnTakePhoto->setGeometry(24, 12, 60, 26);
    m_btnTakePhoto->setCursor(Qt::PointingHandCursor);
    buildGrid(m_recordPage, m_recordScrollArea, m_recordAreaWidget, m_recordTable);
    buildGrid(m_photoPage, m_photoScrollArea, m_photoAreaWidget, m_photoTable);

    const QFont tabFont = [] {
        QFont font(QStringLiteral("Microsoft YaHei"));
        font.setPixelSize(13);
        return font;
    }();
    for (int key = 0; key < 4; ++key) {
        auto* button = new MenuButton(m_menuWidget);
        button->setText(tr(kTabTexts[key]));
        button->setFont(tabFont);
        m_tabs << button;
        m_menuWidget->addButton(button, key);
    }
    connect(m_menuWidget, &OVMenuAnimation::buttonClicked, this, &videosources::onMenuClicked);
    m_menuWidget->m_step = 40;
    m_menuWidget->setHintPictures(MediaPictures::sub("camera_navbar_selected.png"),
        MediaPictures::sub("camera_navbar_default.png"));
    m_menuWidget->setTextStyle(QColor(144, 144, 144), QColor(80, 79, 89), tabFont);
    m_menuWidget->initMenu();

    m_emptyRecord = new QLabel(m_recordPage);
    m_emptyRecord->setGeometry(180, 218, 100, 99);
    m_emptyRecord->setPixmap(QPixmap(MediaPictures::byLanguage("null_video_list.png")));
    m_emptyPhoto = new QLabel(m_photoPage);
    m_emptyPhoto->setGeometry(180, 209, 100, 108);
    m_emptyPhoto->setPixmap(QPixmap(MediaPictures::byLanguage("null_photo_list.png")));

    m_btnTakePhoto->setButtonType(1);
    m_btnTakePhoto->setPicture(MediaPictures::byLanguage("btn_takephoto.png"));
    m_btnStartRecord->setButtonType(6);
    m_btnStartRecord->setPicturePlacement(0, 0, 0);
    m_btnStartRecord->setIconPixmap(MediaPictures::byLanguage("record_stop_file.png"));

    m_recordPainter = new VsChildDelegate(this);
    m_photoPainter = new VsChildDelegate(this);
    connect(m_recordPainter, &VsChildDelegate::updateRecordIcon, this, &videosources::onUpdateReordIcon);
    for (VsChildDelegate* painter : {m_recordPainter, m_photoPainter}) {
        painter->showName = false;
        painter->showDeleteButton = false;
    }
    m_recordPainter->cellKind = RecordCell;
    m_photoPainter->cellKind = SnapshotCell;
    m_recordTable->setItemDelegate(m_recordPainter);
    m_photoTable->setItemDelegate(m_photoPainter);

    m_engine.gridThumbnail = [this](const QString& path, const QImage& picture) { onThumbnail(path, picture); };

    m_videoListFolder = MediaFolders::videoListFolder();
    m_photoListFolder = MediaFolders::photoListFolder();
    const auto shared = SettingConfig::instance().sourceConfig();
    source_config local;
    source_config& config = shared ? *shared : local;
    MediaList videoList;
    MediaList photoList;
    videoList.is_full = true;
    photoList.is_full = true;
    config.loadVideoList(videoList);
    config.loadPhotoList(photoList);
    m_videoPage->setVideoListDir(m_videoListFolder);
    m_videoPage->loadMediaList(videoList);
    m_picturePage->setListFolder(m_photoListFolder);
    m_picturePage->loadPhotoList(photoList);

    listFolder(m_recordTable, MediaFolders::recordFolder(), 0);
    listFolder(m_photoTable, MediaFolders::snapshotFolder(), 1);
    m_stack->setCurrentIndex(0);


    connect(m_videoPage, &widgetpagevideo::eChangeVideoPlayState, this, &videosources::onChangeVideoPlayState);
    connect(m_videoPage, &widgetpagevideo::eResetPlaySetting, this, &videosources::eResetPlaySetting);
    connect(m_recordTable, &OvBasalTablewidget::addPlayingList, this, &videosources::onAddRecording);
    connect(m_photoTable, &OvBasalTablewidget::addPlayingList, m_picturePage, &widgetpagepicture::addFromPhoto);
    connect(m_photoTable, &OvBasalTablewidget::addPlayingList, this, &videosources::onAddPlayingList);
    for (OvBasalTablewidget* grid : {m_recordTable, m_photoTable})
        connect(grid, &OvBasalTablewidget::mouseRClicked, this, &videosources::showRClickedMenu);
    connect(m_videoPage, &widgetpagevideo::eDeleteFromPlayingList, this, &videosources::onDelPlayingList);
    connect(m_picturePage, &widgetpagepicture::eDeleteFromPlayingList, this, &videosources::onDelPlayingList);
    connect(m_btnTakePhoto, &QPushButton::clicked, this, &videosources::eTakePhoto, Qt::QueuedConnection);
    connect(m_btnStartRecord, &QPushButton::clicked, this, &videosources::onStartRecord);
}

void videosources::buildGrid(QWidget* page, QScrollArea*& area, QWidget*& inner, OvBasalTablewidget*& grid)
{
    area = new QScrollArea(page);
    area->setGeometry(0, 56, 458, 425);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(true);
    area->setVerticalScrollBar(new OVScrollBar(this));
    inner = new QWidget;
    inner->setGeometry(0, 0, 458, 425);
    grid = new OvBasalTablewidget(inner);
    grid->setGeometry(24, 0, 420, 425);
    grid->setStyleSheet(QStringLiteral("background-color:rgba(0,0,0,0);"));
    grid->setFrameShape(QFrame::NoFrame);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setShowGrid(false);
    grid->setColumnCount(kColumns);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setDefaultSectionSize(105);
    grid->verticalHeader()->setDefaultSectionSize(kCellHeight);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setMouseTracking(true);
    grid->m_kind = 2;
    grid->setRowCount(0);
    grid->setFixedHeight(0);
    inner->setFixedHeight(0);
    area->setWidget(inner);
}

QList<QTableWidgetItem*> videosources::cells(const OvBasalTablewidget* grid) const
{
    QList<QTableWidgetItem*> out;
    for (int i = 0;; ++i) {
        QTableWidgetItem* item = grid->item(i / kColumns, i % kColumns);
        if (!item)
            return out;
        out << item;
    }
}

bool videosources::emptyPictureShown(const OvBasalTablewidget* grid) const
{
    return !(grid == m_recordTable ? m_emptyRecord : m_emptyPhoto)->isHidden();
}

OvBasalTablewidget* videosources::gridOf(const QTableWidgetItem* item) const
{
    if (item && item->tableWidget() == m_recordTable)
        return m_recordTable;
    if (item && item->tableWidget() == m_photoTable)
        return m_photoTable;
    return nullptr;
}

void videosources::placeCells(OvBasalTablewidget* grid, const QList<QTableWidgetItem*>& items)
{
    const QList<QTableWidgetItem*> present = cells(grid);
    for (QTableWidgetItem* item : present)
        grid->takeItem(item->row(), item->column());
    const int count = static_cast<int>(items.size());
    const int rows = (count + kColumns - 1) / kColumns;
    grid->setRowCount(rows);
    for (int i = 0; i < count; ++i)
        grid->setItem(i / kColumns, i % kColumns, items[i]);
    grid->setFixedHeight(rows * kCellHeight);
    (grid == m_recordTable ? m_recordAreaWidget : m_photoAreaWidget)->setFixedHeight(rows * kCellHeight);
    (grid == m_recordTable ? m_emptyRecord : m_emptyPhoto)->setVisible(count == 0);
    grid->viewport()->update();
}

QIcon videosources::recordingIcon(const QString& path)
{
    const QImage stored(MediaThumbnails::thumbnailPath(m_videoListFolder, path));
    if (!stored.isNull())
        return QIcon(QPixmap::fromImage(stored));
    m_engine.requestThumbnail(path, MediaPanelEngine::ForRecordGrid);
    return QIcon(QPixmap(MediaPictures::sub("video_default.png")));
}

QSet<QString> videosources::listedPaths(int kind) const
{
    QSet<QString> paths;
    if (kind == 0) {
        for (const VideoPlaylist::Row& row : m_videoPage->playlist().rows())
            paths.insert(row.path);
    } else {
        for (const MediaListItem& entry : m_picturePage->buildPhotoList().items)
            paths.insert(QDir::fromNativeSeparators(entry.path));
    }
    return paths;
}

QTableWidgetItem* videosources::makeCell(const QString& path, int kind, const QSet<QString>& listed)
{
    auto* item = new QTableWidgetItem;
    const QFileInfo info(path);
    item->setData(NameRole, info.completeBaseName());
    item->setData(PathRole, path);
    item->setData(DownloadedRole, true);
    bool inPlay = false;
    if (kind == 0) {
        inPlay = listed.contains(path);
        item->setIcon(recordingIcon(path));
    } else {
        inPlay = listed.contains(QDir::fromNativeSeparators(path));
        const QImage picture = MediaThumbnails::decodePicture(path, MediaThumbnails::kGridSize);
        if (!picture.isNull())
            item->setIcon(QIcon(QPixmap::fromImage(MediaThumbnails::gridThumbnail(picture))));
    }
    item->setData(InPlayRole, inPlay && info.exists());
    return item;
}

void videosources::listFolder(OvBasalTablewidget* grid, const QString& folder, int kind)
{
    const MediaFolderListing::Result listing = MediaFolderListing::list(
        folder, kind == 0 ? MediaFolderListing::kRecordTypes : MediaFolderListing::kSnapshotTypes);
    const QSet<QString> listed = listedPaths(kind);
    QList<QTableWidgetItem*> items;
    for (const QString& path : listing.files) {
        // A recording cut before its first picture (a full disk, a crash)
        // or left empty would only fail when played.
        if (kind == 0 && !PlayableRecording::plays(path))
            continue;
        items << makeCell(path, kind, listed);
    }
    placeCells(grid, items);
}

void videosources::addMediaFile(const QString& rawPath, int kind)
{
    const QString path = QDir::toNativeSeparators(rawPath);
    OvBasalTablewidget* grid = kind == 0 ? m_recordTable : m_photoTable;
    QTableWidgetItem* cell = nullptr;
    if (kind == 0) {
        cell = new QTableWidgetItem;
        cell->setData(NameRole, QFileInfo(path).fileName());
        cell->setData(InPlayRole, false);
        cell->setData(PathRole, path);
        cell->setData(RecordingRole, true);
        cell->setData(DownloadedRole, true);
        cell->setIcon(QIcon(QPixmap::fromImage(MediaThumbnails::blackCanvas(MediaThumbnails::kGridSize))));
        // Earlier recordings whose files went meanwhile are not shown beside it.
        dropGoneRecordings();
        m_recordPainter->setRecording(true);
        m_recordingItem = cell;
        m_menuWidget->clickButton(2);
        m_stack->setCurrentIndex(2);
        m_recordScrollArea->verticalScrollBar()->setValue(0);
        m_btnStartRecord->setChecked(true);
    } else {
        if (!QFileInfo::exists(path))
            return;
        cell = makeCell(path, 1, listedPaths(1));
        m_menuWidget->clickButton(3);
        m_stack->setCurrentIndex(3);
        m_photoScrollArea->verticalScrollBar()->setValue(0);
    }
    QList<QTableWidgetItem*> items = cells(grid);
    items.prepend(cell);
    placeCells(grid, items);
    grid->setCurrentItem(cell);
}

void videosources::recordStopped()
{
    m_btnStartRecord->setChecked(false);
    if (m_recordingItem) {
        QTableWidgetItem* finished = m_recordingItem;
        m_recordingItem = nullptr;
        finished->setData(RecordingRole, false);
        m_recordPainter->setRecording(false);
        const QString path = finished->data(PathRole).toString();
        if (QFileInfo::exists(path)) {
            finished->setIcon(recordingIcon(path));
        } else {
            // Nothing playable was kept (no picture came, the disk was full
            // from the start, the file or its folder was deleted): the list
            // shows no entry for it.
            removeCells(m_recordTable, {finished});
        }
    }
    // A recording that ends may have ended because its folder went, and the
    // earlier recordings with it.
    dropGoneRecordings();
    m_recordTable->viewport()->update();
}

void videosources::recordingFinished(const QString& path)
{
    for (QTableWidgetItem* cell : cells(m_recordTable)) {
        if (cell == m_recordingItem || cell->data(PathRole).toString() != path)
            continue;
        if (QFileInfo::exists(path))
            cell->setIcon(recordingIcon(path));
        else
            removeCells(m_recordTable, {cell});
        break;
    }
    m_recordTable->viewport()->update();
}

void videosources::removeCells(OvBasalTablewidget* grid, const QList<QTableWidgetItem*>& gone)
{
    QList<QTableWidgetItem*> items = cells(grid);
    for (QTableWidgetItem* item : gone)
        items.removeAll(item);
    placeCells(grid, items); // takes every cell out, the removed ones included
    for (QTableWidgetItem* item : gone) {
        if (m_menuItem == item)
            m_menuItem = nullptr;
        delete item;
    }
}

bool videosources::recordingGone(const QTableWidgetItem* item) const
{
    return item != m_recordingItem && !QFileInfo::exists(item->data(PathRole).toString());
}

bool videosources::dropIfGone(QTableWidgetItem* item)
{
    if (!item || gridOf(item) != m_recordTable || !recordingGone(item))
        return false;
    removeCells(m_recordTable, {item});
    return true;
}

void videosources::dropGoneRecordings()
{
    QList<QTableWidgetItem*> gone;
    for (QTableWidgetItem* item : cells(m_recordTable))
        if (recordingGone(item))
            gone << item;
    if (!gone.isEmpty())
        removeCells(m_recordTable, gone);
}

void videosources::onAddRecording(QTableWidgetItem* item)
{
    // A file that is gone is added to no list, and its entry goes.
    if (!item || dropIfGone(item))
        return;
    m_videoPage->addFromRecord(item);
    item->setData(InPlayRole, true);
}

void videosources::onStartRecord()
{
    m_btnStartRecord->setChecked(false);
    emit eStartRecord();
}

void videosources::onUpdateReordIcon()
{
    if (m_recordingItem)
        m_recordTable->viewport()->update();
}

void videosources::onThumbnail(const QString& rawPath, const QImage& picture)
{
    const QString path = QDir::toNativeSeparators(rawPath);
    for (QTableWidgetItem* item : cells(m_recordTable)) {
        if (QDir::toNativeSeparators(item->data(PathRole).toString()) != path)
            continue;
        const QImage thumb = MediaThumbnails::gridThumbnail(picture);
        MediaThumbnails::store(thumb, MediaThumbnails::thumbnailPath(m_videoListFolder, path));
        item->setIcon(QIcon(QPixmap::fromImage(thumb)));
        return;
    }
}

QList<QAction*> videosources::menuActions(QTableWidgetItem* item, QObject* parent)
{
    const bool recordGrid = gridOf(item) == m_recordTable;
    const MediaMenuRules rules = MediaMenuRules::forCell(recordGrid, item && item->data(InPlayRole).toBool(),
        item && item == m_recordingItem);
    QList<QAction*> actions;
    auto add = [&](const char* text, const char* icon, bool enabled) {
        auto* action = new QAction(QIcon(MediaPictures::sub(icon)), tr(text), parent);
        action->setEnabled(enabled);
        actions << action;
    };
    if (!recordGrid)
        add(QT_TR_NOOP("Preview"), "menu_preview.png", rules.preview);
    add(QT_TR_NOOP("Open the folder"), "menu_opendir.png", rules.openFolder);
    add(QT_TR_NOOP("Add to playlist"), "menu_add.png", rules.addToPlaylist);
    add(QT_TR_NOOP("Rename"), "menu_rename.png", rules.rename);
    add(QT_TR_NOOP("Delete"), "menu_del.png", rules.remove);
    return actions;
}

void videosources::showRClickedMenu(QTableWidgetItem* item)
{
    OvBasalTablewidget* grid = gridOf(item);
    if (!grid)
        return;
    if (dropIfGone(item))
        return;
    m_menuOnRecordings = grid == m_recordTable;
    m_menuItem = item;
    OVMenu menu(nullptr, 136);
    menu.addActions(menuActions(item, &menu));
    connect(&menu, &QMenu::triggered, this, &videosources::menuCmd);
    menu.exec(QCursor::pos());
}

void videosources::menuCmd(QAction* action)
{
    runMenuCommand(m_menuItem, action->text());
}

void videosources::runMenuCommand(QTableWidgetItem* item, const QString& text)
{
    OvBasalTablewidget* grid = gridOf(item);
    if (!grid || dropIfGone(item))
        return;
    m_menuItem = item;
    m_menuOnRecordings = grid == m_recordTable;
    const bool recordGrid = m_menuOnRecordings;
    const MediaMenuRules rules
        = MediaMenuRules::forCell(recordGrid, item->data(InPlayRole).toBool(), item == m_recordingItem);
    const QString path = item->data(PathRole).toString();
    if (text == tr("Preview") && rules.preview) {
        FolderReveal::openFile(path);
    } else if (text == tr("Open the folder")) {
        MediaTips::showInFolder(this, m_folderTip, path);
    } else if (text == tr("Add to playlist") && rules.addToPlaylist) {
        if (recordGrid)
            m_videoPage->addFromRecord(item);
        else
            m_picturePage->addFromPhoto(item);
        item->setData(InPlayRole, true);
    } else if (text == tr("Rename") && rules.rename) {
        if (!m_renameDialog) {
            m_renameDialog = new TakePictureScreen(this);
            m_renameDialog->usageEvent = [this](int type, const QString& usage) {
                m_engine.sendUsageEvent(type, usage);
            };
            connect(m_renameDialog, &TakePictureScreen::eNewFileName, this, &videosources::onRenameSlot);
        }
        m_renameDialog->setFile(path);
        m_renameDialog->move(mapToGlobal(
            QPoint(width() / 2 - m_renameDialog->width() / 2, height() / 2 - m_renameDialog->height() / 2)));
        m_renameDialog->showWindow();
        return; // the cell stays the target until the rename completes
    } else if (text == tr("Delete") && rules.remove) {
        const QString question = tr("Delete the file \"%1\" from the disk?").arg(QFileInfo(path).fileName());
        if (confirm) {
            if (confirm(question))
                deleteCell(item);
        } else {
            // The cell is looked up again by its path when the answer comes.
            MediaTips::ask(this, m_deleteTip, question, [this, grid, path](bool agree) {
                if (!agree)
                    return;
                for (QTableWidgetItem* cell : cells(grid)) {
                    if (cell->data(PathRole).toString() == path) {
                        deleteCell(cell);
                        return;
                    }
                }
            });
        }
    }
    m_menuItem = nullptr;
}

void videosources::deleteCell(QTableWidgetItem* item)
{
    OvBasalTablewidget* grid = gridOf(item);
    if (!grid || item == m_recordingItem)
        return;
    const QString path = item->data(PathRole).toString();
    if (item->data(InPlayRole).toBool()) {
        if (grid == m_recordTable)
            m_videoPage->removeItemByPath(path);
        else
            m_picturePage->removePicture(path);
    }
    QFile::remove(path);
    removeCells(grid, {item});
}

void videosources::onRenameSlot(const QString& newPath)
{
    if (!m_menuItem || !QFileInfo::exists(newPath))
        return;
    const QString oldPath = m_menuItem->data(PathRole).toString();
    m_menuItem->setData(PathRole, newPath);
    m_menuItem->setData(NameRole, QFileInfo(newPath).completeBaseName());
    if (m_menuOnRecordings)
        MediaThumbnails::moveThumbnail(m_videoListFolder, oldPath, newPath);
    if (m_menuItem->data(InPlayRole).toBool()) {
        if (m_menuOnRecordings)
            m_videoPage->updateItemPath(oldPath, newPath);
        else
            m_picturePage->renamePicture(oldPath, newPath);
    }
    gridOf(m_menuItem)->viewport()->update();
    m_menuItem = nullptr;
}

void videosources::onAddPlayingList(QTableWidgetItem* item)
{
    if (item)
        item->setData(InPlayRole, true);
}

void videosources::onDelPlayingList(const QString& path, bool onRecords)
{
    if (path.isNull())
        return;
    OvBasalTablewidget* grid = onRecords ? m_recordTable : m_photoTable;
    for (QTableWidgetItem* item : cells(grid)) {
        if (item->data(PathRole).toString() == path) {
            item->setData(InPlayRole, false);
            grid->viewport()->update();
            return;
        }
    }
}

void videosources::onMenuClicked(MenuButton* button)
{
    const int index = static_cast<int>(m_tabs.indexOf(button));
    if (index >= 0)
        m_stack->setCurrentIndex(index);
}

void videosources::onChangeVideoPlayState(bool playing)
{
    emit eIsChangeVideoState(playing);
}

int videosources::playAdjacentVideo(int direction)
{
    return m_videoPage->playAdjacent(direction);
}

void videosources::setVideoPlayState(int state)
{
    m_videoPage->setPlayState(state);
}

void videosources::saveAll()
{
    m_picturePage->savePhotoList();
    m_videoPage->saveMediaList();
}

void videosources::clearPlayingVideo()
{
    m_videoPage->clearPlayingItem();
}

void videosources::resetPicturePlay()
{
    m_picturePage->resetPicturePlay();
}

void videosources::setHorizontalMode(bool landscape)
{
    m_videoPage->landscape = landscape;
    m_picturePage->horizontalMode = landscape;
}
