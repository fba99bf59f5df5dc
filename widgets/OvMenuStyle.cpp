/*
 * Restyles popup menus through three overrides of a proxy around Fusion: one sizes the items, one
 * paints the panel behind them and one paints each item. The panel goes down first and the items
 * are painted over it, so whatever an item leaves unpainted shows the panel picture. Requests that
 * do not concern menus go on to the base style.
 */
#include "widgets/OvMenuStyle.h"

#include <QPainter>
#include <QPixmap>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

// QProxyStyle takes ownership of the Fusion style created here, so it is not deleted in this
// class.
OvMenuStyle::OvMenuStyle(int itemWidth)
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    , m_itemWidth(itemWidth)
{
}

QSize OvMenuStyle::sizeFromContents(
    ContentsType type, const QStyleOption* option, const QSize& size, const QWidget* widget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_MenuItem) {
        // The width ignores the text, so a long entry does not widen the menu. Separators are 4
        // pixels high, other items 26.
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option))
            result = QSize(m_itemWidth, item->menuItemType == QStyleOptionMenuItem::Separator ? 4 : 26);
    }
    return result;
}

void OvMenuStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    // Returning without the base call keeps Fusion's own frame from being painted along with the
    // panel picture.
    if (element == PE_FrameMenu)
        return;
    if (element == PE_PanelMenu) {
        drawPanel(option->rect, painter);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void OvMenuStyle::drawPanel(const QRect& r, QPainter* painter) const
{
    static const QString path = QStringLiteral(":/Resources/submainui_image/menu_background.png");
    const QPixmap pic(path);
    if (pic.isNull())
        return;
    // QRect::right() is left + width - 1, so R and B are the first pixels outside. A panel at 0
    // with width 100 gives R = 100, and its right corners start at 90.
    const int l = r.left(), t = r.top(), R = r.right() + 1, B = r.bottom() + 1;
    const int pw = pic.width(), ph = pic.height();
    // Skips spans that are empty or negative, as on a panel no wider than its two 10-pixel
    // corners.
    const auto tile = [&](int x1, int y1, int x2, int y2, const QRect& piece) {
        if (x2 > x1 && y2 > y1)
            painter->drawTiledPixmap(QRect(x1, y1, x2 - x1, y2 - y1), pic.copy(piece));
    };
    // The corners are copied unscaled, 10 by 10 pixels each.
    painter->drawPixmap(l, t, pic, 0, 0, 10, 10);
    painter->drawPixmap(R - 10, t, pic, pw - 10, 0, 10, 10);
    painter->drawPixmap(l, B - 10, pic, 0, ph - 10, 10, 10);
    painter->drawPixmap(R - 10, B - 10, pic, pw - 10, ph - 10, 10, 10);
    // Edges and centre repeat a 4-pixel piece taken just inside the corners, so a panel of any
    // size is filled without stretching the picture.
    tile(l + 10, t, R - 10, t + 10, QRect(10, 0, 4, 10));
    tile(l, t + 10, l + 10, B - 10, QRect(0, 10, 10, 4));
    tile(l + 10, B - 10, R - 10, B, QRect(10, ph - 10, 4, 10));
    tile(R - 10, t + 10, R, B - 10, QRect(pw - 10, 10, 10, 4));
    tile(l + 10, t + 10, R - 10, B - 10, QRect(10, 10, 4, 4));
}

void OvMenuStyle::drawControl(
    ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    // Left unpainted so that the panel shows below and beside the items.
    if (element == CE_MenuEmptyArea)
        return;
    if (element == CE_MenuItem) {
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            drawItem(item, painter);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void OvMenuStyle::drawItem(const QStyleOptionMenuItem* item, QPainter* painter) const
{
    const QRect r = item->rect;
    const bool enabled = item->state & State_Enabled;
    const bool selected = item->state & State_Selected;
    painter->save();
    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        // For the 4-pixel separator this gives top + 2, as (4 + 1) / 2 rounds down.
        const int y = r.top() + (r.height() + 1) / 2;
        painter->setPen(QColor(213, 213, 213));
        painter->drawLine(r.left() + 28, y, r.left() + r.width() - 2, y);
        painter->restore();
        return;
    }
    // A selected but disabled item gets a grey bar instead of the blue one; unselected rows are
    // not filled.
    if (selected)
        painter->fillRect(r, enabled ? QColor(10, 152, 252) : QColor(220, 220, 220));
    if (!item->icon.isNull()) {
        // The icon picture holds three frames side by side: normal, selected, disabled. At 42
        // pixels wide a frame is 14, so the disabled one starts at x = 28. The width is read from
        // the pixmap received because QIcon may return a smaller one than asked for.
        const QPixmap icon = item->icon.pixmap(QSize(42, 14), QIcon::Normal, QIcon::Off);
        const int frame = !enabled ? 2 : selected ? 1 : 0;
        const int fw = icon.width() / 3;
        const int y = r.top() + r.height() / 2 - icon.height() / 2;
        painter->drawPixmap(QPoint(r.left() + 15, y), icon, QRect(frame * fw, 0, fw, icon.height()));
    } else if (item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked) {
        // The tick is two strokes and an end point at fixed offsets from the item's corner. An
        // item with an icon does not reach this branch, so it shows no tick even when checked.
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(QColor(100, 100, 100), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->drawLine(r.left() + 7, r.top() + 11, r.left() + 10, r.top() + 14);
        painter->drawLine(r.left() + 10, r.top() + 14, r.left() + 16, r.top() + 7);
        painter->setPen(QPen(QColor(100, 100, 100), 1));
        painter->drawPoint(r.left() + 17, r.top() + 6);
    }
    painter->setBrush(Qt::NoBrush);
    painter->setPen(!enabled ? QColor(Qt::gray) : selected ? QColor(250, 250, 250) : QColor(80, 79, 89));
    painter->setFont(item->font);
    QString text = item->text;
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    // What follows the tab is the shortcut, which is not drawn: "Open\tCtrl+O" becomes "Open".
    if (tab >= 0)
        text.truncate(tab);
    const int textWidth = QFontMetrics(item->font).boundingRect(text).width();
    // The rectangle includes both corner points, so a 60-pixel text gets 62 pixels, from 36 to 97.
    // Being barely wider than the text, it makes centring look like left alignment.
    const QRect textRect(QPoint(r.left() + 36, r.top() + 1), QPoint(r.left() + textWidth + 37, r.bottom() + 1));
    painter->drawText(textRect, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextShowMnemonic, text);
    painter->restore();
}
