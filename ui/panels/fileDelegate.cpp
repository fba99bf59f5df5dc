/*
 * Paints a row of the video list at fixed offsets from its top left corner: ordinal, thumbnail,
 * file name, duration and a play mark over the thumbnail. setPlayingItem keeps the playing item's
 * name and runs a timer; each tick stores the next effect frame and emits updatePlayIcon, and
 * paint reads what was stored. A row shows as playing only when its name matches and its
 * PlayMarkRole text says so, so both have to be kept up to date.
 */
#include "ui/panels/fileDelegate.h"

#include <QPainter>
#include <QTableWidgetItem>
#include <QTimer>

namespace {

const QString kPictures = QStringLiteral(":/Resources/submainui_image/");

} // namespace

fileDelegate::fileDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
    , m_line(kPictures + "video_line.png")
    , m_selectionMask(kPictures + "video_mask_dark.png")
    , m_hoverMask(kPictures + "video_mask_light.png")
    , m_stateStrip(kPictures + "video_state.png")
    , m_effectStrip(kPictures + "playing_effect.png")
{
}

QPixmap fileDelegate::frameOf(const QPixmap& strip, int frame, int frames)
{
    if (strip.isNull())
        return {};
    // Multiplying before dividing keeps the rounding from adding up: in a strip 100 wide with 6
    // frames, frame 5 starts at 83, not at 80.
    return strip.copy(strip.width() * frame / frames, 0, strip.width() / frames, strip.height());
}

QString fileDelegate::ordinalText(int ordinal)
{
    // 7 becomes "07", while 12 stays "12".
    return ordinal < 10 ? QStringLiteral("%1%2").arg(QStringLiteral("0")).arg(ordinal) : QString::number(ordinal);
}

QString fileDelegate::elideKeepingExtension(const QString& fileName, const QFontMetrics& metrics,
    const QFontMetrics& extensionMetrics, int width)
{
    // Only the part before the last dot is shortened: "clip.final.mp4" keeps ".mp4". If the
    // extension is 28 wide and the width 230, the base gets 202.
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? fileName : fileName.left(dot);
    const QString extension = dot < 0 ? QString() : fileName.mid(dot);
    const int room = width - extensionMetrics.boundingRect(extension).width();
    return metrics.elidedText(base, Qt::ElideRight, room) + extension;
}

void fileDelegate::setPlayingItem(QTableWidgetItem* item)
{
    m_hasPlaying = item != nullptr;
    // paint recognises the row by this name, so NameRole has to differ between rows.
    m_playingName = item ? item->data(NameRole).toString() : QString();
    if (item) {
        // Moving to another item keeps the timer and the frame counter; only a null item removes
        // the timer and sets the counter back to 0.
        if (!m_timer) {
            m_timer = new QTimer(this);
            connect(m_timer, &QTimer::timeout, this, &fileDelegate::onShowPlayEffect, Qt::UniqueConnection);
        }
        m_timer->start(100);
        return;
    }
    if (m_timer) {
        m_timer->stop();
        delete m_timer;
        m_timer = nullptr;
    }
    m_frameCounter = 0;
}

void fileDelegate::onShowPlayEffect()
{
    m_frameCounter = (m_frameCounter + 1) % 6;
    m_effectFrame = frameOf(m_effectStrip, m_frameCounter, 6);
    emit updatePlayIcon();
}

void fileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QString name = index.data(NameRole).toString();
    // Leaves before painter->save(), so there is nothing to restore.
    if (name.isEmpty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect r = opt.rect;
    const int left = r.left();
    const int top = r.top();
    const int bottom = r.bottom();

    painter->drawPixmap(left, bottom - 1, m_line);
    const bool enabled = opt.state & QStyle::State_Enabled;
    const bool hovered = enabled && (opt.state & QStyle::State_MouseOver);
    // The selection mask replaces the hover mask, but hovered stays true and the play mark below
    // still reacts to it.
    if (enabled && (opt.state & QStyle::State_Selected))
        painter->drawPixmap(left, top, m_selectionMask);
    else if (hovered)
        painter->drawPixmap(left, top, m_hoverMask);

    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setWeight(QFont::Thin);
    font.setPointSize(15);
    painter->setFont(font);
    painter->setPen(QColor(102, 102, 102, 255));
    painter->drawText(QRect(QPoint(left, top), QPoint(left + 59, bottom)), Qt::AlignCenter,
        ordinalText(index.data(OrdinalRole).toInt()));

    const QPixmap thumb = opt.icon.pixmap(QSize(80, 60), QIcon::Normal, QIcon::Off);
    // A row without a thumbnail ends with its line, mask and ordinal; name, duration and mark are
    // left out.
    if (thumb.isNull()) {
        painter->restore();
        return;
    }
    painter->drawPixmap(left + 59, top + 10, thumb);

    font.setPointSize(9);
    painter->setFont(font);
    const QFontMetrics small(font);
    const QString fileName = elideKeepingExtension(index.data(FileNameRole).toString(), opt.fontMetrics, small, 230);
    // From 180 to 409 inclusive is 230 pixels, the width given to the shortening above.
    painter->drawText(QRect(QPoint(left + 180, top + 16), QPoint(left + 409, top + 43)),
        Qt::AlignRight | Qt::AlignVCenter, fileName);
    painter->drawText(QRect(QPoint(left + 180, top + 43), QPoint(left + 409, top + 70)),
        Qt::AlignRight | Qt::AlignVCenter, index.data(DurationRole).toString());

    const QPoint mark(left + 79, top + 20);
    const bool playingRow = m_hasPlaying && m_playingName == name;
    const bool markHover = index.data(MarkHoverRole).toBool();
    const QString markText = index.data(PlayMarkRole).toString();
    if (hovered) {
        // Frames 2 and 3 belong to the row now playing, 0 and 1 to all others, a paused one
        // included; the odd frame of each pair is for the pointer on the mark.
        int frame = markHover ? 1 : 0;
        if (playingRow && markText == QLatin1String("video_is_play"))
            frame = markHover ? 3 : 2;
        painter->drawPixmap(mark, frameOf(m_stateStrip, frame, 4));
    } else if (playingRow) {
        if (markText == QLatin1String("video_is_play")) {
            // No effect frame exists until the timer's first tick, 100 ms after the first start.
            if (!m_effectFrame.isNull())
                painter->drawPixmap(mark, m_effectFrame);
        } else if (markText == QLatin1String("video_is_pause")) {
            // A paused row shows one fixed frame of the effect, although the timer may go on
            // ticking.
            painter->drawPixmap(mark, frameOf(m_effectStrip, 1, 6));
        }
    }
    painter->restore();
}
