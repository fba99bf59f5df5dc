/*
 * Paints horizontal header sections by hand and leaves vertical ones to QHeaderView. The model
 * supplies the caption and, if it has one, the alignment.
 */
#include "widgets/OVHeaderView.h"

#include <QLinearGradient>
#include <QPainter>

OVHeaderView::OVHeaderView(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent)
{
}

void OVHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (orientation() == Qt::Vertical) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    painter->save();
    QLinearGradient g(rect.topLeft(), rect.bottomLeft());
    // Stops run from top to bottom and grow more transparent, alpha 200 down to 120, so what lies
    // behind shows through more at the lower edge.
    g.setColorAt(0, QColor(255, 255, 255, 200));
    g.setColorAt(0.4, QColor(250, 245, 255, 180));
    g.setColorAt(0.6, QColor(240, 240, 255, 160));
    g.setColorAt(0.8, QColor(230, 230, 255, 140));
    g.setColorAt(1, QColor(212, 221, 226, 120));
    painter->fillRect(rect, g);
    painter->setPen(QColor(212, 221, 226));
    // The line sits on the section's last pixel column, inside rect, so the next section does not
    // paint over it.
    painter->drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
    if (model()) {
        const QVariant align = model()->headerData(logicalIndex, orientation(), Qt::TextAlignmentRole);
        // A section without an alignment of its own falls back to the header's default.
        const int flags = align.isValid() ? align.toInt() : int(defaultAlignment());
        painter->setPen(Qt::black);
        painter->drawText(rect.adjusted(2, 0, -2, 0), flags,
            model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString());
    }
    painter->restore();
}
