/*
 * Paints a grid cell as layers in a fixed order, each over the one before: thumbnail, name, badge,
 * the shortcuts of the cell kind, then loading or download signs and the state frame. What to draw
 * comes from the item's roles and the delegate's public settings. Timers cut the next frame from a
 * picture strip, store it and emit a signal; paint only reads the stored pictures. Loading entries
 * are filed under NameRole, so an item must carry the same name when loading starts, when it is
 * painted and when loading stops.
 */
#include "ui/panels/VsChildDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QTableWidgetItem>
#include <QTimer>

namespace {

const QString kDelegate = QStringLiteral(":/Resources/Delegate/");

} // namespace

VsChildDelegate::VsChildDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
    , m_frame(kDelegate + "frame.png")
    , m_photoFrame(kDelegate + "photo_frame.png")
    , m_configFrame(kDelegate + "configFrame.png")
    , m_selectedIcon(kDelegate + "selected_icon.png")
    , m_deleteIcon(kDelegate + "delete_icon.png")
    , m_shortcutMask(kDelegate + "shortcut_mask.png")
    , m_shortcutAdd(kDelegate + "shortcut_add.png")
    , m_shortcutDel(kDelegate + "shortcut_del.png")
    , m_videoFlag(kDelegate + "video_flag.png")
    , m_alreadyAdd(kDelegate + "already_add.png")
    , m_recording(kDelegate + "recording.png")
    , m_matMask(kDelegate + "mat_mask.png")
    , m_unloadMask(kDelegate + "unload_mask.png")
    , m_downloadIcon(kDelegate + "download_icon.png")
    , m_loadingImg(kDelegate + "loading_img.png")
    , m_newSource(kDelegate + "new_source.png")
{
}

VsChildDelegate::~VsChildDelegate() = default;

QPixmap VsChildDelegate::frameOf(const QPixmap& strip, int frame, int frames)
{
    if (strip.isNull())
        return {};
    // Frames lie side by side and count from 0: in a strip 240 wide with 3 frames, frame 1 covers
    // x 80 to 159.
    const int w = strip.width() / frames;
    return strip.copy(frame * w, 0, w, strip.height());
}

QRect VsChildDelegate::thumbnailRect(const QRect& cell) const
{
    // Portrait and catalogue thumbnails move in by half the selected icon, which leaves room at
    // the top and left for the pictures hung half over the corners. The other kinds start at the
    // cell's own corner.
    const int s = m_selectedIcon.width();
    const int sh = m_selectedIcon.height();
    switch (cellKind) {
    case PictureCell:
    case RecordCell:
    case SnapshotCell:
        return QRect(cell.topLeft(), QSize(100, 75));
    case PortraitCell:
        return QRect(cell.topLeft() + QPoint(s / 2, sh / 2), QSize(60, 80));
    default:
        return QRect(cell.topLeft() + QPoint(s / 2, sh / 2), QSize(80, 60));
    }
}

QSize VsChildDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize hint = QStyledItemDelegate::sizeHint(option, index);
    // Cells of a table have no parent index and get 20 more; children in a tree get 15.
    hint.rheight() += index.parent().isValid() ? 15 : 20;
    return hint;
}

void VsChildDelegate::drawDeleteButton(QPainter* painter, const QModelIndex& index, QPoint corner, bool hovered) const
{
    if (!showDeleteButton || index.data(NoDeleteRole).toBool() || !hovered)
        return;
    painter->drawPixmap(corner, frameOf(m_deleteIcon, index.data(DeleteHoverRole).toBool() ? 1 : 0, 2));
}

void VsChildDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    // Fills opt.icon from the model, which is where the thumbnail below comes from.
    initStyleOption(&opt, index);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    const QString name = index.data(NameRole).toString();
    // A cell without an item yields a null name and stays blank. The painter was saved above, so
    // each early return has to restore it.
    if (name.isNull()) {
        painter->restore();
        return;
    }
    // Stays null until the entry's first tick, 250 ms after startLoading; until then the cell is
    // painted as not loading.
    QPixmap loading;
    const auto found = m_loading.constFind(name);
    if (found != m_loading.constEnd() && !found->picture.isNull())
        loading = found->picture;

    const QRect r = thumbnailRect(opt.rect);
    const int L = r.left();
    const int T = r.top();
    const int w = r.width();
    const int h = r.height();
    // B is the last pixel row of the thumbnail, not the one below it: T 10 and h 60 give 69.
    const int B = T + h - 1;
    const int s = m_selectedIcon.width();
    // A disabled cell counts as neither hovered nor selected, whatever its other state bits say.
    const bool enabled = opt.state & QStyle::State_Enabled;
    const bool hovered = enabled && (opt.state & QStyle::State_MouseOver);
    const bool selected = enabled && (opt.state & QStyle::State_Selected);

    const QPixmap thumb = opt.icon.pixmap(QSize(w, h), QIcon::Normal, QIcon::Off);
    // Without a thumbnail nothing at all is drawn, not even the name or a frame.
    if (thumb.isNull()) {
        painter->restore();
        return;
    }
    painter->drawPixmap(L, T, thumb);

    if (showName) {
        painter->setPen(QColor(102, 102, 102));
        const QString text = opt.fontMetrics.elidedText(name, Qt::ElideRight, w);
        painter->drawText(QRect(L, B, w, 26), Qt::AlignCenter, text);
    }

    const int badge = index.data(BadgeRole).toInt();
    if (badge == 2 || badge == 3) {
        // The strip is placed to end on row B: with B 69 and a height of 14 it covers rows 56 to
        // 69.
        const int mh = m_matMask.height();
        painter->setPen(Qt::white);
        painter->drawPixmap(L, B - mh + 1, m_matMask);
        painter->drawText(QRect(L, B - mh + 1, m_matMask.width(), mh), Qt::AlignCenter,
            badge == 2 ? tr("GIF") : tr("视频"));
    }

    const bool shortcutHover = index.data(ShortcutHoverRole).toBool();
    if (cellKind == PictureCell && hovered) {
        painter->drawPixmap(L, B - 22, m_shortcutMask);
        painter->drawPixmap(L + 41, B - 20, frameOf(m_shortcutDel, shortcutHover ? 1 : 0, 3));
    }
    if (cellKind == RecordCell) {
        // The recording picture is null until the first tick after setRecording, hence the null
        // check before drawing.
        const QPixmap flag = index.data(RecordingRole).toBool() ? m_recordPicture : m_videoFlag;
        if (!flag.isNull())
            painter->drawPixmap(L + w - 1 - flag.width() - 6, T + 6, flag);
    }
    if (cellKind == RecordCell || cellKind == SnapshotCell) {
        // An item already in play shows its mark in place of the add button, hovered or not.
        if (index.data(InPlayRole).toBool()) {
            painter->drawPixmap(L, T, m_alreadyAdd);
        } else if (hovered) {
            painter->drawPixmap(L, B - 22, m_shortcutMask);
            painter->drawPixmap(L + 41, B - 20, frameOf(m_shortcutAdd, shortcutHover ? 1 : 0, 3));
        }
    }

    const QPoint corner(L - s / 2, T - s / 2);
    const bool downloaded = index.data(DownloadedRole).toBool();
    // An applied cell ends here, so it shows no loading picture, new-source sign or selection
    // frame. The delete button still appears on hover.
    if (index.data(AppliedRole).toBool()) {
        painter->drawPixmap(L, T, cellKind == PortraitCell ? frameOf(m_configFrame, 0, 3) : frameOf(m_frame, 1, 2));
        painter->drawPixmap(L + w - 1 - s / 2, T - m_selectedIcon.height() / 2, m_selectedIcon);
        drawDeleteButton(painter, index, corner, hovered);
        painter->restore();
        return;
    }
    if (!loading.isNull()) {
        painter->drawPixmap(L, T, m_unloadMask);
        const int lw = m_loadingImg.width();
        const int lh = m_loadingImg.height();
        // The strip holds three frames one above another, so a third of its height is centred: h
        // 60 and lh 72 give an offset of (60 - 24) / 2 = 18.
        painter->drawPixmap(L + (w - lw) / 2, T + (h - lh / 3) / 2, loading);
    } else if (!downloaded) {
        // An item with no DownloadedRole data reads as false, so items of any cell kind must set
        // the role to be rid of this sign.
        painter->drawPixmap(L, T, m_newSource);
    }
    // Selection goes before hover: a selected cell gets no hover frame, download icon or delete
    // button from the branch below.
    if (selected) {
        if (cellKind == CatalogueCell)
            painter->drawPixmap(L, T, frameOf(m_frame, 1, 2));
        else if (cellKind == PortraitCell)
            painter->drawPixmap(L, T, frameOf(m_configFrame, 0, 3));
        else
            painter->drawPixmap(L, T, frameOf(m_photoFrame, 2, 3));
    } else if (hovered) {
        // Only catalogue cells offer the download, and not while one is shown as loading. The icon
        // strip has three frames side by side, so a third of its width is centred.
        if (cellKind == CatalogueCell && !downloaded && loading.isNull()) {
            painter->drawPixmap(L, T, m_unloadMask);
            const int dw = m_downloadIcon.width();
            const int dh = m_downloadIcon.height();
            painter->drawPixmap(L + (w - dw / 3) / 2, T + (h - dh) / 2,
                frameOf(m_downloadIcon, index.data(DownloadHoverRole).toBool() ? 1 : 0, 3));
        }
        if (cellKind == CatalogueCell)
            painter->drawPixmap(L, T, frameOf(m_frame, 0, 2));
        else if (cellKind == PortraitCell)
            painter->drawPixmap(L, T, frameOf(m_configFrame, 1, 3));
        else
            painter->drawPixmap(L, T, frameOf(m_photoFrame, 1, 3));
        drawDeleteButton(painter, index, corner, hovered);
    } else if (cellKind == PortraitCell) {
        // At rest, portrait and photo cells still get a frame from their strips of three.
        // Catalogue cells get none, as their strip of two is used for hover and for selected or
        // applied.
        painter->drawPixmap(L, T, frameOf(m_configFrame, 2, 3));
    } else if (cellKind != CatalogueCell) {
        painter->drawPixmap(L, T, frameOf(m_photoFrame, 0, 3));
    }
    painter->restore();
}

void VsChildDelegate::setRecording(bool on)
{
    if (on) {
        // Switching on twice reuses the timer and merely restarts its 300 ms interval, so the sign
        // does not blink at double speed.
        if (!m_recordTimer) {
            m_recordTimer = new QTimer(this);
            connect(m_recordTimer, &QTimer::timeout, this, &VsChildDelegate::onChangePixmap);
        }
        m_recordTimer->start(300);
        return;
    }
    if (m_recordTimer) {
        m_recordTimer->stop();
        delete m_recordTimer;
        m_recordTimer = nullptr;
    }
    m_recordFrame = 0;
}

void VsChildDelegate::onChangePixmap()
{
    // The frame alternates between 0 and 1; after a fresh start the first tick shows frame 1.
    m_recordFrame = m_recordFrame >= 1 ? 0 : m_recordFrame + 1;
    m_recordPicture = frameOf(m_recording, m_recordFrame, 2);
    emit updateRecordIcon();
}

void VsChildDelegate::releaseTimer(QTimer* timer)
{
    // Disconnecting first cuts the timer off from onShowLoading; deleteLater then keeps the object
    // alive until control is back in the event loop.
    disconnect(timer, &QTimer::timeout, this, &VsChildDelegate::onShowLoading);
    if (timer->isActive())
        timer->stop();
    timer->deleteLater();
}

void VsChildDelegate::startLoading(QTableWidgetItem* item)
{
    if (!item)
        return;
    const QString name = item->data(NameRole).toString();
    const auto old = m_loading.find(name);
    // Starting a name again begins its animation anew. The old timer must be released first,
    // because overwriting the entry would lose the pointer to it and leave it ticking.
    if (old != m_loading.end()) {
        releaseTimer(old->timer);
        m_loading.erase(old);
    }
    LoadingEntry entry;
    entry.timer = new QTimer(this);
    connect(entry.timer, &QTimer::timeout, this, &VsChildDelegate::onShowLoading, Qt::UniqueConnection);
    entry.timer->start(250);
    m_loading.insert(name, entry);
}

void VsChildDelegate::stopLoading(QTableWidgetItem* item)
{
    if (!item)
        return;
    const auto found = m_loading.find(item->data(NameRole).toString());
    if (found == m_loading.end())
        return;
    // The iterator is no longer valid after erase, so the timer is taken out before.
    QTimer* timer = found->timer;
    m_loading.erase(found);
    releaseTimer(timer);
}

void VsChildDelegate::onShowLoading()
{
    // One slot serves all loading timers; the sender is matched against the stored pointers to
    // find the entry that is due.
    auto* timer = qobject_cast<QTimer*>(sender());
    for (auto it = m_loading.begin(); it != m_loading.end(); ++it) {
        if (it->timer != timer)
            continue;
        it->frame = it->frame >= 2 ? 0 : it->frame + 1;
        // These frames are stacked downwards, so frameOf does not fit: a strip 72 high gives
        // frames of 24, and frame 2 starts at y 48.
        const int fh = m_loadingImg.height() / 3;
        it->picture = m_loadingImg.isNull() ? QPixmap() : m_loadingImg.copy(0, it->frame * fh, m_loadingImg.width(), fh);
        emit updateLoading(it.key());
    }
}
