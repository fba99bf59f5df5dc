/*
 * Shows still pictures in a four-column grid and runs a slide show from them through
 * MediaPanelEngine. The table items are the list itself: name, path and flags sit in their data
 * roles, packed from cell 0 without gaps. playPicture starts the show and its timer, and each tick
 * has onCurPicPlayEnd move to the picture nextPicture picks for the mode. m_current and m_menuItem
 * are bare pointers into the grid, so code that frees an item must move or clear them first. Edits
 * end in listChanged, which saves unless a load is running.
 */
#include "ui/panels/widgetpagepicture.h"

#include "app/settings/SettingConfig.h"
#include "app/settings/source_config.h"
#include "ui/panels/FolderReveal.h"
#include "ui/panels/MediaPanelEngine.h"
#include "ui/panels/MediaPictures.h"
#include "ui/panels/MediaThumbnails.h"
#include "ui/panels/MediaTips.h"
#include "ui/panels/PictureShowOrder.h"
#include "ui/panels/VsChildDelegate.h"
#include "widgets/FileDialog.h"
#include "widgets/OVButton.h"
#include "widgets/OVComboBox.h"
#include "widgets/OVMenu.h"
#include "widgets/OVScrollBar.h"
#include "widgets/OvBasalTablewidget.h"
#include "widgets/OvCameraScrollbar.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>

namespace {

constexpr int kCellHeight = 85;

} // namespace

// Signals are connected last. Choosing the first play mode before the connect keeps onIsSinglePlay
// from saving a list that is still empty.
widgetpagepicture::widgetpagepicture(MediaPanelEngine& engine, QWidget* parent, bool intervalControl)
    : QWidget(parent)
    , m_engine(engine)
    , m_intervalControl(intervalControl)
{
    setObjectName(QStringLiteral("widgetpagepicture"));
    resize(460, 534);
    setWindowTitle(tr("widgetpagepicture"));
    const QFont yahei(QStringLiteral("微软雅黑"));

    m_btnAddPicture = new OVButton(this);
    m_btnAddPicture->setGeometry(24, 12, 60, 26);
    m_btnAddPicture->setCursor(Qt::PointingHandCursor);
    m_btnPlay = new OVButton(this);
    m_btnPlay->setGeometry(190, 12, 70, 26);
    m_btnPlay->setFont(yahei);
    m_btnPlay->setCursor(Qt::PointingHandCursor);
    m_btnPlay->setCheckable(true);
    m_picspinBox = new QSpinBox(this);
    m_picspinBox->setGeometry(220, 13, 42, 20);
    m_picspinBox->setRange(3, 100);
    m_picomboBox = new OVComboBox(this);
    m_picomboBox->setGeometry(275, 12, 90, 26);
    m_picomboBox->setMinimumSize(73, 23);
    m_picomboBox->setAutoFillBackground(false);
    m_picomboBox->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));
    m_picomboBox->setDuplicatesEnabled(false);
    m_picomboBox->setFrame(true);
    m_btnClear = new OVButton(this);
    m_btnClear->setGeometry(380, 12, 60, 26);
    m_btnClear->setFont(yahei);
    m_btnClear->setCursor(Qt::PointingHandCursor);

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setGeometry(0, 56, 458, 425);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setWidgetResizable(true);
    m_pictureAreaWidget = new QWidget;
    m_pictureAreaWidget->setGeometry(0, 0, 458, 425);
    m_table = new OvBasalTablewidget(m_pictureAreaWidget);
    m_table->setGeometry(24, 0, 420, 425);
    m_table->setMinimumSize(400, 0);
    m_table->setStyleSheet(QStringLiteral("background-color:rgba(0,0,0,0);"));
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setFrameShadow(QFrame::Sunken);
    // The table does not scroll by itself: relayout makes it as tall as its content, and
    // m_scrollArea scrolls it.
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(false);
    m_table->setRowCount(0);
    m_table->setColumnCount(kColumns);
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setDefaultSectionSize(105);
    m_table->verticalHeader()->setDefaultSectionSize(kCellHeight);
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->m_kind = 1;
    m_table->setMouseTracking(true);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setVerticalScrollBar(new OvCameraScrollbar(m_table));
    m_scrollArea->setWidget(m_pictureAreaWidget);
    m_scrollArea->setVerticalScrollBar(new OVScrollBar(this));

    m_btnAddPicture->setButtonType(1);
    m_btnAddPicture->setPicture(MediaPictures::byLanguage("local_add.png"));
    m_btnPlay->setButtonType(6);
    m_btnPlay->setPicturePlacement(0, 0, 0);
    m_btnPlay->setIconPixmap(MediaPictures::byLanguage("picture_play.png"));
    m_btnClear->setButtonType(1);
    m_btnClear->setPicture(MediaPictures::byLanguage("video_clear.png"));

    m_delegate = new VsChildDelegate(this);
    m_delegate->cellKind = PictureCell;
    m_delegate->showName = false;
    m_delegate->showDeleteButton = false;
    m_table->setItemDelegate(m_delegate);

    m_emptyPicture = new QLabel(this);
    m_emptyPicture->setGeometry(180, 209, 100, 108);
    m_emptyPicture->setPixmap(QPixmap(MediaPictures::byLanguage("null_photo_list.png")));
    m_emptyPicture->show();

    // The position in this list is the mode number. It is passed to PictureShowOrder and saved as
    // play_type, so reordering the entries would change what saved lists mean.
    for (const char* mode : {QT_TR_NOOP("Order"), QT_TR_NOOP("Loop"), QT_TR_NOOP("Shuffle"), QT_TR_NOOP("SingleOnly")})
        m_picomboBox->addItem(QIcon(), tr(mode), QVariant());
    m_picomboBox->setCurrentIndex(PictureLoop);

    if (m_intervalControl) {
        m_picspinBox->show();
        // The value only goes out as a signal, and only while a picture is current; the slide
        // timer keeps to kSlideInterval.
        connect(m_picspinBox, qOverload<int>(&QSpinBox::valueChanged), this, [this](int value) {
            if (m_current)
                emit PicPlayInterval(value);
        });
    } else {
        m_picspinBox->hide();
    }


    connect(m_table, &OvBasalTablewidget::clickedItem, this, &widgetpagepicture::ClickedPictureItem);
    // Queued, so that the table has finished its own event first: the slot frees the very item the
    // signal carries.
    connect(m_table, &OvBasalTablewidget::deleteItem, this, &widgetpagepicture::DeletePictureItem,
        Qt::QueuedConnection);
    connect(m_table, &OvBasalTablewidget::mouseRClicked, this, &widgetpagepicture::showRClickedMenu);
    connect(m_btnAddPicture, &QPushButton::clicked, this, &widgetpagepicture::addNewPicture);
    connect(m_btnClear, &QPushButton::clicked, this, &widgetpagepicture::onShowClearTip);
    connect(m_btnPlay, &QPushButton::clicked, this, &widgetpagepicture::onPlayPicture);
    connect(m_picomboBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &widgetpagepicture::onIsSinglePlay);
}

bool widgetpagepicture::emptyPictureShown() const
{
    return !m_emptyPicture->isHidden();
}

bool widgetpagepicture::slideTimerRunning() const
{
    return m_slideTimer && m_slideTimer->isActive();
}

void widgetpagepicture::setListFolder(const QString& folder)
{
    m_folder = folder;
    QDir().mkpath(folder);
}

// Counts up to the first cell without a picture, which is right only while the items stay packed
// from cell 0.
int widgetpagepicture::pictureCount() const
{
    int count = 0;
    while (pictureAt(count))
        ++count;
    return count;
}

// With four columns, index 6 is row 1, column 2. A blank cell, an index past the grid and an item
// with a null name give nullptr.
QTableWidgetItem* widgetpagepicture::pictureAt(int index) const
{
    QTableWidgetItem* item = m_table->item(index / kColumns, index % kColumns);
    return item && !item->data(NameRole).toString().isNull() ? item : nullptr;
}

int widgetpagepicture::indexOf(const QTableWidgetItem* item) const
{
    return item && item->tableWidget() == m_table ? item->row() * kColumns + item->column() : -1;
}

// Puts the items into the grid in order and hands them to the table, which then owns them. Callers
// must empty the grid first, as setItem refuses an item that still belongs to a table. Five items
// give (5 + 3) / 4 = 2 rows and a height of 170; no items leave one blank row.
void widgetpagepicture::relayout(const QList<QTableWidgetItem*>& items)
{
    const int count = static_cast<int>(items.size());
    const int rows = qMax(1, (count + kColumns - 1) / kColumns);
    m_table->setRowCount(rows);
    for (int i = 0; i < count; ++i)
        m_table->setItem(i / kColumns, i % kColumns, items[i]);
    m_table->setFixedHeight(rows * kCellHeight);
    m_pictureAreaWidget->setFixedHeight(rows * kCellHeight);
    m_emptyPicture->setVisible(count == 0);
    m_table->viewport()->update();
}

// Takes the items out and lays them out again with the new one last. Only pointers move, so
// m_current and m_menuItem stay valid. Saving is left to the caller.
void widgetpagepicture::append(QTableWidgetItem* item)
{
    QList<QTableWidgetItem*> items;
    const int count = pictureCount();
    for (int i = 0; i < count; ++i)
        items << m_table->takeItem(i / kColumns, i % kColumns);
    items << item;
    relayout(items);
}

// Setting the mode box in loadPhotoList reaches this method while the grid still holds the old
// list; without the check that list would be written with the new mode.
void widgetpagepicture::listChanged()
{
    if (!m_loading)
        savePhotoList();
}

void widgetpagepicture::addNewPicture()
{
    const QStringList chosen = FileDialog::openFileNames(this, tr("添加图片"),
        SettingConfig::instance().pictureOpenPath(),
        tr("Picture file(*.BMP *.JPG *.GIF *.JPEG *.JPE *.JFIF *.TIF *.TIFF *.PNG)"));
    if (!chosen.isEmpty())
        addFiles(chosen);
}

void widgetpagepicture::addFiles(const QStringList& paths)
{
    for (const QString& chosen : paths) {
        const QString path = QDir::toNativeSeparators(chosen);
        const QFileInfo info(path);
        // The next add dialog opens in this folder. It is remembered even when the file then fails
        // to decode.
        if (info.path() != SettingConfig::instance().pictureOpenPath())
            SettingConfig::instance().setPictureOpenPath(info.path());
        const QImage image = MediaThumbnails::decodePicture(path, MediaThumbnails::kGridSize);
        if (image.isNull())
            continue;
        // baseName ends at the first dot, so trip.1.jpg and trip.2.jpg both become "trip" and the
        // second one clashes, even within one batch.
        const QString name = info.baseName();
        bool taken = false;
        for (int i = 0, n = pictureCount(); i < n && !taken; ++i)
            taken = pictureAt(i)->data(NameRole).toString() == name;
        if (taken) {
            if (notify)
                notify(tr("exist same name picture") + QLatin1Char('\n') + tr("please add after rename"));
            else
                MediaTips::tell(this, m_sameNameTip, tr("exist same name picture"), tr("please add after rename"));
            // Of a, b and c with b already listed, a is added and saved, and c is not looked at.
            break;
        }
        auto* item = new QTableWidgetItem;
        item->setIcon(QIcon(QPixmap::fromImage(MediaThumbnails::pictureListThumbnail(image))));
        item->setData(NameRole, name);
        item->setData(PathRole, path);
        item->setData(InPlayRole, true);
        item->setData(FromRecordPhotoRole, false);
        item->setData(DownloadedRole, true);
        append(item);
    }
    listChanged();
}

// Reads only the path and makes a new item, so the snapshot stays with its owner.
// FromRecordPhotoRole is set so that a later delete or clear reports the path through
// eDeleteFromPlayingList.
void widgetpagepicture::addFromPhoto(QTableWidgetItem* snapshot)
{
    if (!snapshot || snapshot->data(PathRole).toString().isNull())
        return;
    const QString path = QDir::toNativeSeparators(snapshot->data(PathRole).toString());
    const QImage image = MediaThumbnails::decodePicture(path, MediaThumbnails::kGridSize);
    if (image.isNull())
        return;
    auto* item = new QTableWidgetItem;
    item->setIcon(QIcon(QPixmap::fromImage(MediaThumbnails::pictureListThumbnail(image))));
    item->setData(NameRole, QFileInfo(path).baseName());
    item->setData(PathRole, QFileInfo(path).filePath());
    item->setData(InPlayRole, true);
    item->setData(FromRecordPhotoRole, true);
    item->setData(DownloadedRole, true);
    append(item);
    listChanged();
}

// Decodes the file again on each call, because the grid keeps only a small icon.
QImage widgetpagepicture::slideFrameOf(const QTableWidgetItem* item) const
{
    const QString path = item ? item->data(PathRole).toString() : QString();
    return MediaThumbnails::slideFrame(MediaThumbnails::decodePicture(path, MediaThumbnails::kSlideSize));
}

// showPicture gets true only when no show was running; a running one is stopped first and the new
// frame goes out with false. An item without a path is ignored and m_current stays as it was.
void widgetpagepicture::playPicture(QTableWidgetItem* item)
{
    if (!item || item->data(PathRole).toString().isEmpty())
        return;
    const QImage frame = slideFrameOf(item);
    m_current = item;
    if (m_engine.picturesPlaying()) {
        m_engine.stopPictures();
        m_engine.showPicture(frame, false);
    } else {
        m_engine.showPicture(frame, true);
        m_btnPlay->setChecked(true);
    }
    emit eSlideShown(item->data(PathRole).toString());
    if (!m_slideTimer) {
        m_slideTimer = new QTimer(this);
        m_slideTimer->setInterval(kSlideInterval);
        connect(m_slideTimer, &QTimer::timeout, this, &widgetpagepicture::onCurPicPlayEnd);
    }
    // A running timer is not restarted: a picture picked 1500 ms after the last tick is stepped on
    // after the remaining 500 ms.
    if (!m_slideTimer->isActive())
        m_slideTimer->start(kSlideInterval);
}

// PictureShowOrder decides from index, count and mode, and draws random numbers from 0 to bound -
// 1 through the function passed in. A negative answer means no next picture.
QTableWidgetItem* widgetpagepicture::nextPicture(QTableWidgetItem* item) const
{
    const int next = PictureShowOrder::next(indexOf(item), pictureCount(), m_picomboBox->currentIndex(),
        [](int bound) { return static_cast<int>(QRandomGenerator::global()->bounded(bound)); });
    return next < 0 ? nullptr : pictureAt(next);
}

// Runs on each timer tick. While there is a next picture the timer just goes on; otherwise the
// show ends and the no-source picture goes up. m_current then stays on the last picture, whereas
// stopShow clears it.
void widgetpagepicture::onCurPicPlayEnd()
{
    QTableWidgetItem* next = nextPicture(m_current);
    if (next) {
        m_current = next;
        m_engine.showPicture(slideFrameOf(next), false);
        emit eSlideShown(next->data(PathRole).toString());
        return;
    }
    if (m_slideTimer)
        m_slideTimer->stop();
    m_btnPlay->setChecked(false);
    m_engine.stopPictures();
    m_engine.switchSource(MediaPanelEngine::SourceNone);
    m_engine.showNoSourcePicture(horizontalMode);
}

// Does not put up the no-source picture; DeletePictureItem does that itself after the call.
void widgetpagepicture::stopShow()
{
    if (m_slideTimer)
        m_slideTimer->stop();
    m_btnPlay->setChecked(false);
    m_current = nullptr;
    m_engine.stopPictures();
    m_engine.switchSource(MediaPanelEngine::SourceNone);
}

void widgetpagepicture::setPlaying(bool play)
{
    if (!play) {
        stopShow();
        return;
    }
    QTableWidgetItem* item = m_table->currentItem() && pictureAt(indexOf(m_table->currentItem()))
        ? m_table->currentItem()
        : pictureAt(0);
    if (!item) {
        // A click has already checked the button by now, so with an empty list it must be set
        // back.
        m_btnPlay->setChecked(false);
        return;
    }
    playPicture(item);
}

// The engine's state decides, not the button's, because a checkable button flips itself before it
// sends clicked.
void widgetpagepicture::onPlayPicture()
{
    setPlaying(!m_engine.picturesPlaying());
}

// Clears only the page's own state; the engine is not told. playPicture makes a new timer when one
// is needed.
void widgetpagepicture::resetPicturePlay()
{
    delete m_slideTimer;
    m_slideTimer = nullptr;
    m_btnPlay->setChecked(false);
    m_current = nullptr;
}

void widgetpagepicture::ClickedPictureItem(QTableWidgetItem* item)
{
    if (QApplication::mouseButtons() & Qt::RightButton)
        return;
    if (item && item->data(InPlayRole).toBool())
        playPicture(item);
}

// The order matters. The show moves off the item while it is still in the grid, because
// nextPicture needs its index; then the pointers to it are dropped, and only then is it taken out
// and freed. Null, foreign and blank items are ignored.
void widgetpagepicture::DeletePictureItem(QTableWidgetItem* item)
{
    const int index = indexOf(item);
    if (index < 0 || !pictureAt(index))
        return;
    if (item->data(FromRecordPhotoRole).toBool())
        emit eDeleteFromPlayingList(item->data(PathRole).toString(), false);
    if (item == m_current) {
        QTableWidgetItem* next = m_engine.picturesPlaying() ? nextPicture(item) : nullptr;
        // A next picture equal to the deleted one counts as none, since m_current would be left on
        // a freed item.
        if (next && next != item) {
            m_current = next;
            m_engine.showPicture(slideFrameOf(next), false);
            emit eSlideShown(next->data(PathRole).toString());
        } else if (m_engine.picturesPlaying()) {
            stopShow();
            m_engine.showNoSourcePicture(horizontalMode);
        } else {
            m_current = nullptr;
        }
    }
    if (item == m_menuItem)
        m_menuItem = nullptr;
    QList<QTableWidgetItem*> items;
    // Counted before the loop, because taking items empties the cells pictureCount looks at.
    // Deleting index 1 of 5 moves the old 2, 3 and 4 to 1, 2 and 3, and two rows become one.
    const int count = pictureCount();
    for (int i = 0; i < count; ++i) {
        QTableWidgetItem* taken = m_table->takeItem(i / kColumns, i % kColumns);
        if (taken != item)
            items << taken;
    }
    delete item;
    relayout(items);
    listChanged();
}

void widgetpagepicture::onShowClearTip()
{
    if (!pictureAt(0))
        return;
    if (confirm)
        ClearPictureTableItem(confirm(tr("clear all photo")));
    else
        MediaTips::ask(this, m_clearTip, tr("clear all photo"), [this](bool agree) { ClearPictureTableItem(agree); });
}

// Clearing frees the items, so whatever needs them comes first: the show is stopped and entries
// with FromRecordPhotoRole are reported by path.
void widgetpagepicture::ClearPictureTableItem(bool agree)
{
    if (!agree)
        return;
    delete m_slideTimer;
    m_slideTimer = nullptr;
    if (m_engine.picturesPlaying()) {
        m_engine.stopPictures();
        m_engine.switchSource(MediaPanelEngine::SourceNone);
    }
    m_btnPlay->setChecked(false);
    for (int i = 0, n = pictureCount(); i < n; ++i) {
        if (pictureAt(i)->data(FromRecordPhotoRole).toBool())
            emit eDeleteFromPlayingList(pictureAt(i)->data(PathRole).toString(), false);
    }
    // The pictures themselves stay where the user keeps them; only the list
    // goes, and its file is written again at once.
    m_current = nullptr;
    m_menuItem = nullptr;
    m_table->clearContents();
    relayout({});
    listChanged();
}

// exec blocks until the menu closes and menuCmd runs inside it, so m_menuItem must be set before.
void widgetpagepicture::showRClickedMenu(QTableWidgetItem* item)
{
    m_menuItem = item;
    OVMenu menu(nullptr, 136);
    // A running show offers Stop, except in single-only mode on a picture other than the current
    // one, which offers Play.
    const bool play = !m_engine.picturesPlaying()
        || (m_picomboBox->currentIndex() == PictureSingleOnly && item != m_current);
    menu.addAction(new QAction(QIcon(MediaPictures::sub(play ? "menu_play.png" : "menu_pause.png")),
        play ? tr("Play") : tr("Stop"), &menu));
    menu.addAction(new QAction(QIcon(MediaPictures::sub("menu_preview.png")), tr("Preview"), &menu));
    menu.addAction(new QAction(QIcon(MediaPictures::sub("menu_opendir.png")), tr("Open the folder"), &menu));
    menu.addAction(new QAction(QIcon(MediaPictures::sub("menu_del.png")), tr("Delete"), &menu));
    connect(&menu, &QMenu::triggered, this, &widgetpagepicture::menuCmd);
    menu.exec(QCursor::pos());
}

void widgetpagepicture::menuCmd(QAction* action)
{
    // Actions are told apart by their translated text, so these strings must match the ones in
    // showRClickedMenu.
    const QString text = action->text();
    const QString path = m_menuItem ? m_menuItem->data(PathRole).toString() : QString();
    if (text == tr("Play"))
        setPlaying(true);
    else if (text == tr("Stop"))
        setPlaying(false);
    else if (text == tr("Preview") && !path.isEmpty())
        FolderReveal::openFile(path);
    else if (text == tr("Open the folder") && !path.isEmpty())
        MediaTips::showInFolder(this, m_folderTip, path);
    else if (text == tr("Delete"))
        DeletePictureItem(m_menuItem);
}

void widgetpagepicture::onIsSinglePlay(int index)
{
    m_engine.setPictureStatic(index == PictureSingleOnly);
    listChanged();
}

// Replaces the list without saving it or reporting the old entries. m_current and m_menuItem are
// cleared before clearContents deletes the items they point to.
void widgetpagepicture::loadPhotoList(const MediaList& list)
{
    m_loading = true;
    m_picomboBox->setCurrentIndex(list.play_type);
    m_current = nullptr;
    m_menuItem = nullptr;
    m_table->clearContents();
    QList<QTableWidgetItem*> items;
    for (const MediaListItem& entry : list.items) {
        auto* item = new QTableWidgetItem;
        item->setData(NameRole, entry.name);
        item->setData(InPlayRole, entry.in_play);
        item->setData(PathRole, entry.path);
        item->setData(FromRecordPhotoRole, entry.from_record_photo);
        item->setData(DownloadedRole, true);
        // A file that does not decode still gets its cell, with an empty icon, so the next save
        // keeps the entry.
        const QImage image = MediaThumbnails::decodePicture(entry.path, MediaThumbnails::kGridSize);
        item->setIcon(QIcon(QPixmap::fromImage(
            image.scaled(MediaThumbnails::kGridSize, Qt::KeepAspectRatio, Qt::SmoothTransformation))));
        items << item;
    }
    relayout(items);
    m_loading = false;
}

MediaList widgetpagepicture::buildPhotoList() const
{
    MediaList list;
    list.is_full = true;
    list.play_type = m_picomboBox->currentIndex();
    for (int i = 0, n = pictureCount(); i < n; ++i) {
        const QTableWidgetItem* item = pictureAt(i);
        // The braces fill the entry by position, so this order must match the fields of
        // MediaListItem.
        list.items.append({item->data(NameRole).toString(), item->data(InPlayRole).toBool(),
            item->data(PathRole).toString(), item->data(FromRecordPhotoRole).toBool()});
    }
    return list;
}

void widgetpagepicture::savePhotoList()
{
    if (auto shared = SettingConfig::instance().sourceConfig())
        shared->savePhotoList(buildPhotoList());
    else
        source_config().savePhotoList(buildPhotoList());
}

// Meant to run after the file was renamed on disk: if newPath does not exist, nothing changes. The
// old path must equal the stored string exactly, and only the first match is updated.
void widgetpagepicture::renamePicture(const QString& oldPath, const QString& newPath)
{
    if (!QFileInfo::exists(newPath))
        return;
    for (int i = 0, n = pictureCount(); i < n; ++i) {
        QTableWidgetItem* item = pictureAt(i);
        if (item->data(PathRole).toString() == oldPath) {
            item->setData(NameRole, QFileInfo(newPath).completeBaseName());
            item->setData(PathRole, newPath);
            break;
        }
    }
    listChanged();
}

void widgetpagepicture::removePicture(const QString& path)
{
    for (int i = 0, n = pictureCount(); i < n; ++i) {
        QTableWidgetItem* item = pictureAt(i);
        if (item->data(PathRole).toString() == path) {
            // With the flag cleared, DeletePictureItem does not send eDeleteFromPlayingList for
            // this path. The loop must end afterwards, as the item is freed and n is out of date.
            item->setData(FromRecordPhotoRole, false);
            DeletePictureItem(item);
            return;
        }
    }
}
