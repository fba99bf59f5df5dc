/*
 * Paints each row directly from its display text and does not call the standard painting, so the
 * standard delegate adds only the base of the row height.
 */
#include "ui/mainscreen/mySongchildDelegate.h"

#include <QPainter>

mySongchildDelegate::mySongchildDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

QSize mySongchildDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(size.height() + 15);
    return size;
}

void mySongchildDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    static constexpr int kColumnX[3] = {0, 195, 300};
    static constexpr int kColumnWidth[3] = {120, 100, 65};
    static constexpr int kElideWidth = 80;

    // The painter is shared with the other rows, so the font and pens set here must not stay on
    // it.
    painter->save();
    QFont font(QStringLiteral("微软雅黑"), 10);
    font.setWeight(QFont::Weight(450));
    painter->setFont(font);
    painter->setPen(Qt::black);
    const QRect row = option.rect;
    const QStringList fields = index.data(Qt::DisplayRole).toString().split(QLatin1Char('_'));
    const QFontMetrics metrics(font);
    // "a_b" fills the first two columns and leaves the third empty; fields past the third are not
    // drawn.
    for (int i = 0; i < 3 && i < fields.size(); ++i) {
        const QRect cell(row.x() + kColumnX[i], row.y(), kColumnWidth[i], row.height());
        painter->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(fields[i], Qt::ElideRight, kElideWidth));
    }
    const bool enabled = option.state & QStyle::State_Enabled;
    const bool active = option.state & (QStyle::State_MouseOver | QStyle::State_Selected);
    if (enabled && active) {
        for (int b = 0; b < 4; ++b) {
            const QPixmap& picture = buttonPictures[b];
            // A missing picture leaves its 15-pixel place free, since the position goes by b.
            if (picture.isNull())
                continue;
            const QRect firstFrame(0, 0, picture.width() / 3, picture.height());
            // In a row 300 wide starting at x = 0 the buttons stand at 100, 115, 130 and 145,
            // centred in the height.
            const QPoint at(row.x() + row.width() / 3 + 15 * b, row.y() + (row.height() - picture.height()) / 2);
            painter->drawPixmap(at, picture, firstFrame);
        }
        painter->setPen(QColor(102, 229, 255));
        painter->drawLine(row.bottomLeft(), row.bottomRight());
    }
    painter->restore();
}
