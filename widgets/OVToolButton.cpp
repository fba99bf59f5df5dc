/*
 * Draws a tool button by hand in layers and, when an arrow part is switched on, treats the
 * right-hand strip as a second button with its own pressed and checked flags. Mouse events update
 * those flags and request a repaint; paintEvent() then lays down background, pressed or hover
 * overlay, border, and finally the labels or image. The kind values are bit masks that decide
 * which layers appear. A popup is opened by the arrow, or by the whole button if there is no arrow
 * part, and menuHide() takes the checked look away when a menu closes. Choose the arrow part
 * before the first call of setPopup(), because the click is wired there once.
 */
#include "widgets/OVToolButton.h"

#include <QDebug>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionToolButton>
#include <QStylePainter>

OVToolButton::OVToolButton(QWidget* parent, const QString& text)
    : QToolButton(parent)
{
    setUp(text);
}

OVToolButton::OVToolButton(QWidget* parent, const QIcon& icon, const QString& text)
    : QToolButton(parent)
{
    setIcon(icon);
    setUp(text);
}

void OVToolButton::setUp(const QString& text)
{
    // The cursor in force at construction becomes the hover cursor until setHoverCursor() replaces
    // it.
    m_hoverCursor = cursor();
    setText(text);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // With the frame flat and the background transparent, the base class paints just its label, so
    // the layers drawn beforehand in paintEvent() stay visible.
    setStyleSheet(QStringLiteral("QToolButton, QToolButton:hover, QToolButton:pressed{                        "
                                 "border-style: flat; background-color: transparent;}"));
    // Moves must arrive with no button held, since mouseMoveEvent() repaints to shift the
    // highlight between the two parts.
    setMouseTracking(true);
}

void OVToolButton::setArrowPart(bool on)
{
    m_arrowPart = on;
}

void OVToolButton::setPopup(QWidget* popup)
{
    m_popup = popup;
    // A null popup just empties the pointer; showToolButtonMenu() then returns early, and the
    // click connection made earlier stays in place.
    if (!popup)
        return;
    // A popup of another class gets no such connection, so its closing does not run menuHide().
    // The unique connection keeps a menu that is set twice from calling the slot twice.
    if (auto* menu = qobject_cast<QMenu*>(popup))
        connect(menu, &QMenu::aboutToHide, this, &OVToolButton::menuHide, Qt::UniqueConnection);
    // The trigger is connected for the first popup and kept for later ones, as the slot reads
    // m_popup at the time of the click. A second connection would run it twice per click. The
    // value of m_arrowPart at this moment picks the signal; changing it later does not rewire
    // anything.
    if (!m_popupConnected) {
        m_popupConnected = true;
        if (m_arrowPart)
            connect(this, &OVToolButton::clickedArrow, this, &OVToolButton::showToolButtonMenu);
        else
            connect(this, &QAbstractButton::clicked, this, &OVToolButton::showToolButtonMenu);
    }
}

void OVToolButton::setArrowPicture(const QPixmap& picture)
{
    // A null picture is ignored, so the current one stays.
    if (!picture.isNull())
        m_arrowPicture = picture;
}

void OVToolButton::setArrowPicture(const QString& path)
{
    if (!path.isEmpty())
        m_arrowPicture = QPixmap(path);
}

void OVToolButton::setImages(const QImage& image, const QImage& disabledImage)
{
    m_image = image;
    m_disabledImage = disabledImage;
    update();
}

QRect OVToolButton::arrowRect() const
{
    // QRect::right() is the last column inside the rectangle. A button 100 wide has right() 99, so
    // with an arrow width of 20 the strip covers columns 79 to 98, and column 99 counts as the
    // button part when the mouse is tested.
    const QRect r = rect();
    return QRect(QPoint(r.right() - m_arrowWidth, r.top()), QPoint(r.right() - 1, r.bottom()));
}

QSize OVToolButton::sizeHint() const
{
    QSize s = QToolButton::sizeHint();
    if (m_arrowPart)
        s.rwidth() += m_arrowWidth;
    return s;
}

bool OVToolButton::event(QEvent* event)
{
    return QToolButton::event(event);
}

void OVToolButton::setButtonUnchecked()
{
    // The flag is cleared in every case; just the repaint depends on the button being checkable
    // and split.
    m_buttonChecked = false;
    if (isCheckable() && m_arrowPart)
        update();
}

void OVToolButton::setArrowUnchecked()
{
    m_arrowChecked = false;
    if (isCheckable() && m_arrowPart)
        update();
}

QPoint OVToolButton::popupPosition(
    const QRect& screen, const QPoint& global, const QSize& button, int arrowWidth, const QSize& popup, int margin)
{
    // The popup starts at the left edge of the arrow strip, directly below the button. With the
    // button at (100, 200), size 120 x 30, arrow width 20 and margin 0, that is x = 100 + 120 - 20
    // = 200 and y = 230.
    int x = global.x() + button.width() - arrowWidth - margin;
    int y = global.y() + button.height();
    // If it would reach the bottom, the popup's lower edge is lined up with the button's lower
    // edge instead. On a 1920 x 1080 area, a 30 high button at y = 1000 and a popup 200 high give
    // 1030 + 202 >= 1079, so y becomes 830.
    if (y + popup.height() + 2 >= screen.bottom())
        y = global.y() + button.height() - popup.height();
    // At the right edge the popup is pushed left: 150 wide on a width of 1920, it ends up at x =
    // 1770.
    if (x + popup.width() + 2 >= screen.width())
        x = screen.width() - popup.width();
    return QPoint(x, y);
}

void OVToolButton::showToolButtonMenu()
{
    // m_popup is a QPointer, so it also reads as null once the popup has been destroyed elsewhere.
    if (!m_popup)
        return;
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    // The size hint is used because a popup that has not been shown yet may not have its final
    // size.
    const QPoint at = popupPosition(available, mapToGlobal(QPoint(0, 0)), size(), m_arrowWidth, m_popup->sizeHint(),
        m_popup->contentsMargins().left());
    m_popup->move(at);
    m_popup->show();
}

void OVToolButton::menuHide()
{
    // An unsplit button keeps its state in QAbstractButton, while a split one keeps it in
    // m_arrowChecked, which needs an explicit repaint.
    if (!m_arrowPart) {
        setChecked(false);
        return;
    }
    m_arrowChecked = false;
    if (isCheckable())
        update();
}

void OVToolButton::mousePressEvent(QMouseEvent* event)
{
    // The base class goes first so that isDown() is already true when the repaint below is carried
    // out.
    QToolButton::mousePressEvent(event);
    if (!m_arrowPart)
        return;
    if (arrowRect().contains(event->position().toPoint())) {
        qDebug() << "arrow pressed!";
        m_arrowPressed = true;
    } else {
        m_buttonPressed = true;
    }
    update();
}

void OVToolButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_arrowPart) {
        if (arrowRect().contains(event->position().toPoint())) {
            // A click on a part that is already checked unchecks it, provided the press began on
            // that part. Nothing here checks a part; that is left to setArrowChecked() and
            // setButtonChecked(). The flag changes before the signal, so slots asking
            // arrowChecked() see the new state.
            if (m_arrowChecked && m_arrowPressed)
                m_arrowChecked = false;
            m_arrowPressed = m_buttonPressed = false;
            emit clickedArrow();
        } else {
            if (m_buttonChecked && m_buttonPressed)
                m_buttonChecked = false;
            m_arrowPressed = m_buttonPressed = false;
            update();
            emit clickedButton();
        }
    }
    // Running last, the base release emits clicked() after clickedArrow() or clickedButton(), so
    // slots of the part signals still find isDown() true.
    QToolButton::mouseReleaseEvent(event);
}

void OVToolButton::mouseMoveEvent(QMouseEvent* event)
{
    QToolButton::mouseMoveEvent(event);
    if (m_arrowPart)
        update();
}

void OVToolButton::enterEvent(QEnterEvent* event)
{
    QToolButton::enterEvent(event);
    // The cursor found on entry is put back on leaving, so one set while the mouse is inside is
    // lost at that point.
    m_savedCursor = cursor();
    setCursor(m_hoverCursor);
}

void OVToolButton::leaveEvent(QEvent* event)
{
    QToolButton::leaveEvent(event);
    setCursor(m_savedCursor);
}

void OVToolButton::paintEvent(QPaintEvent* event)
{
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    if (m_styleDrawn) {
        QStylePainter sp(this);
        sp.drawControl(QStyle::CE_ToolButtonLabel, opt);
        return;
    }
    const QRect r = rect();
    // The position is read from the global cursor because a paint event carries none.
    const bool overArrow = m_arrowPart && arrowRect().contains(mapFromGlobal(QCursor::pos()));
    QPainter p(this);
    if ((m_backgroundStyle & 3) == 3)
        paintBackground(p, r);
    const bool enabled = isEnabled();
    const bool anyPartChecked = m_arrowChecked || m_buttonChecked;
    // For a split button this comes down to either part being checked; for an unsplit one, to
    // being down or checked. A pressed overlay takes precedence over the hover one, and a disabled
    // button gets neither.
    const bool showPressed = enabled
        && ((!m_arrowPart && !isDown() && isChecked()) || ((isDown() || m_arrowPart) && anyPartChecked)
            || (!m_arrowPart && isDown()));
    if (showPressed)
        paintPressedOverlay(p, r, m_arrowChecked);
    else if (enabled && underMouse())
        paintHoverOverlay(p, r, overArrow);
    // Bit 1 of each style value switches the border: the hover style while the mouse is over the
    // button, the pressed style while it is down or checked.
    const bool checkedForBorder = m_arrowPart ? anyPartChecked : isChecked();
    if (enabled
        && ((underMouse() && (m_hoverStyle & 1)) || (isDown() && (m_pressedStyle & 1))
            || ((m_pressedStyle & 1) && checkedForBorder)))
        paintBorder(p, r, overArrow);
    if (m_arrowPart || m_styleDrawnParts) {
        // Two painters must not be active on the same widget, so this one ends before the next
        // begins. The same holds before the base class paints below.
        p.end();
        QPainter lp(this);
        paintLabels(lp, opt, overArrow);
        return;
    }
    // paintImage() has no layout for text under the icon, so that style goes to the base class
    // along with buttons that have no image of their own.
    if (m_image.isNull() || toolButtonStyle() == Qt::ToolButtonTextUnderIcon) {
        p.end();
        QToolButton::paintEvent(event);
        return;
    }
    paintImage(p, opt);
}

void OVToolButton::paintBackground(QPainter& p, const QRect& r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(255, 255, 255));
    g.setColorAt(0.4, QColor(250, 245, 255));
    g.setColorAt(0.6, QColor(240, 240, 255));
    g.setColorAt(0.8, QColor(230, 230, 255));
    g.setColorAt(1, QColor(225, 225, 255));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    // The fill is inset by one pixel to leave room for the outline, whose straight lines stop
    // short of the corners and are joined by the arcs.
    p.drawRoundedRect(QRect(QPoint(r.left() + 1, r.top() + 1), QPoint(r.right() - 1, r.bottom() - 1)), 2, 2);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(50, 50, 50, 150));
    p.drawLine(r.left() + 1, r.top(), r.right() - 1, r.top());
    p.drawLine(r.left() + 1, r.bottom(), r.right() - 1, r.bottom());
    p.drawLine(r.left(), r.top() + 1, r.left(), r.bottom() - 1);
    p.drawLine(r.right(), r.top() + 1, r.right(), r.bottom() - 1);
    p.setRenderHint(QPainter::Antialiasing);
    // Arc angles are in sixteenths of a degree, counter-clockwise from three o'clock, so 90 * 16
    // is a quarter turn.
    p.drawArc(QRect(r.left(), r.top(), 2, 2), 90 * 16, 90 * 16);
    p.drawArc(QRect(r.right() - 2, r.top(), 2, 2), 0, 90 * 16);
    p.drawArc(QRect(r.left(), r.bottom() - 2, 2, 2), 180 * 16, 90 * 16);
    p.drawArc(QRect(r.right() - 2, r.bottom() - 2, 2, 2), 270 * 16, 90 * 16);
    if (m_arrowPart) {
        const int x = r.right() - m_arrowWidth;
        QLinearGradient fade(0, r.top(), 0, r.bottom());
        fade.setColorAt(0, QColor(50, 50, 50, 0));
        fade.setColorAt(0.2, QColor(50, 50, 50, 150));
        fade.setColorAt(0.8, QColor(50, 50, 50, 150));
        fade.setColorAt(1, QColor(50, 50, 50, 0));
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(QBrush(fade), 1));
        p.drawLine(x, r.top(), x, r.bottom());
    }
    p.restore();
}

void OVToolButton::paintPressedOverlay(QPainter& p, const QRect& r, bool arrowChecked)
{
    QRect area(QPoint(r.left(), r.top()), QPoint(r.right() - 1, r.bottom() - 1));
    if (m_arrowPart) {
        // The divider column is left free: at width 100 and arrow width 20 the arrow overlay
        // covers columns 80 to 98, the button overlay 0 to 78. If both parts are checked, the
        // arrow is the one shaded.
        area = arrowChecked ? QRect(QPoint(r.right() - m_arrowWidth + 1, r.top()), QPoint(r.right() - 1, r.bottom()))
                            : QRect(QPoint(r.left(), r.top()), QPoint(r.right() - m_arrowWidth - 1, r.bottom()));
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Bits 2 and 4 are independent and may be combined; 2 adds a white gloss on the lower half, 4
    // darkens the whole area.
    if (m_pressedStyle & 2) {
        QLinearGradient g(0, area.top(), 0, area.bottom());
        g.setColorAt(0, QColor(255, 255, 255, 0));
        g.setColorAt(0.5, QColor(255, 255, 255, 0));
        g.setColorAt(0.51, QColor(255, 255, 255, 10));
        g.setColorAt(1, QColor(255, 255, 255, 120));
        p.setBrush(g);
        p.drawRoundedRect(area, m_radius, m_radius);
    }
    if (m_pressedStyle & 4) {
        QLinearGradient g(0, area.top(), 0, area.bottom());
        g.setColorAt(0, QColor(0, 0, 0, 15));
        g.setColorAt(1, QColor(0, 0, 0, 40));
        p.setBrush(g);
        p.drawRoundedRect(area, m_radius, m_radius);
    }
    p.restore();
}

void OVToolButton::paintHoverOverlay(QPainter& p, const QRect& r, bool overArrow)
{
    QRect area(QPoint(r.left() + 1, r.top()), QPoint(r.right() - 1, r.bottom()));
    if (m_arrowPart)
        area = overArrow ? arrowRect() : r;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The gloss is the pressed one turned upside down, brightest at the top and gone past the
    // middle.
    if (m_hoverStyle & 2) {
        QLinearGradient g(0, area.top(), 0, area.bottom());
        g.setColorAt(0, QColor(255, 255, 255, 120));
        g.setColorAt(0.5, QColor(255, 255, 255, 10));
        g.setColorAt(0.51, QColor(255, 255, 255, 0));
        g.setColorAt(1, QColor(255, 255, 255, 0));
        p.setBrush(g);
        p.drawRoundedRect(area, 3, 3);
    }
    if (m_hoverStyle & 4) {
        QLinearGradient g(0, area.top(), 0, area.bottom());
        g.setColorAt(0, QColor(145, 215, 232, 100));
        g.setColorAt(1, QColor(145, 215, 232, 200));
        p.setBrush(g);
        p.drawRoundedRect(area, 3, 3);
    }
    p.restore();
}

void OVToolButton::paintBorder(QPainter& p, const QRect& r, bool overArrow)
{
    const int X1 = r.left(), Y1 = r.top(), X2 = r.right(), Y2 = r.bottom();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(0, 0, 0, 100));
    p.drawLine(X1 + 1, Y1, X2 - 1, Y1);
    p.drawLine(X1 + 1, Y2, X2 - 1, Y2);
    p.drawLine(X1, Y1 + 1, X1, Y2 - 1);
    p.drawLine(X2, Y1 + 1, X2, Y2 - 1);
    p.setPen(QColor(0, 0, 0, 35));
    for (const QPoint& pt : {QPoint(X1 + 1, Y1 + 1), QPoint(X1 + 1, Y2 - 1), QPoint(X2 - 1, Y1 + 1),
             QPoint(X2 - 1, Y2 - 1), QPoint(X1, Y1), QPoint(X1, Y2), QPoint(X2, Y1), QPoint(X2, Y2)})
        p.drawPoint(pt);
    p.setPen(QColor(255, 255, 255, 100));
    p.drawLine(X1 + 2, Y1 + 1, X2 - 2, Y1 + 1);
    p.drawLine(X1 + 2, Y2 - 1, X2 - 2, Y2 - 1);
    p.drawLine(X1 + 1, Y1 + 2, X1 + 1, Y2 - 2);
    p.drawLine(X2 - 1, Y1 + 2, X2 - 1, Y2 - 2);
    p.setPen(QColor(255, 255, 255, 50));
    for (const QPoint& pt :
        {QPoint(X1 + 1, Y1 + 1), QPoint(X1 + 1, Y2 - 1), QPoint(X2 - 1, Y1 + 1), QPoint(X2 - 1, Y2 - 1)})
        p.drawPoint(pt);
    // The hovered part is outlined a second time with the same translucent pen, which darkens it:
    // alpha 100 over alpha 100 gives about 161. Without the mouse over the arrow, the button part
    // gets this emphasis.
    if (m_arrowPart) {
        const int split = X2 - m_arrowWidth;
        p.setPen(QColor(0, 0, 0, 100));
        if (overArrow) {
            p.drawLine(split + 1, Y1, X2, Y1);
            p.drawLine(split + 1, Y2, X2, Y2);
            p.drawLine(X2, Y1, X2, Y2);
            p.setPen(QColor(0, 0, 0, 13));
            p.drawPoint(X2, Y1);
            p.drawPoint(X2, Y2);
        } else {
            p.drawLine(X1, Y1, split, Y1);
            p.drawLine(X1, Y2, split, Y2);
            p.drawLine(X1, Y1, X1, Y2);
            p.setPen(QColor(0, 0, 0, 13));
            p.drawPoint(X1, Y1);
            p.drawPoint(X1, Y2);
        }
    }
    p.restore();
}

void OVToolButton::paintLabels(QPainter& p, const QStyleOptionToolButton& opt, bool overArrow)
{
    const QRect r = rect();
    QStyleOptionToolButton button = opt;
    button.rect = QRect(QPoint(r.left(), r.top()), QPoint(r.right() - m_arrowWidth, r.bottom()));
    // The state is rebuilt from nothing for each part, so that sunken and on can differ between
    // the button and its arrow.
    button.state = QStyle::State_Enabled;
    if (isDown() && !overArrow)
        button.state |= QStyle::State_Sunken;
    if (m_buttonChecked)
        button.state |= QStyle::State_On;
    style()->drawControl(QStyle::CE_ToolButtonLabel, &button, &p, this);

    QStyleOptionToolButton arrow = opt;
    arrow.rect = QRect(QPoint(r.right() - m_arrowWidth, r.top()), QPoint(r.right() - 1, r.bottom()));
    arrow.state = QStyle::State_Enabled;
    arrow.text.clear();
    // The arrow reuses the style's tool button label with the picture as its icon and the text
    // removed.
    arrow.icon = QIcon(m_arrowPicture);
    arrow.iconSize = m_arrowPicture.size();
    arrow.toolButtonStyle = Qt::ToolButtonIconOnly;
    if (isDown() && overArrow)
        arrow.state |= QStyle::State_Sunken;
    if (m_arrowChecked)
        arrow.state |= QStyle::State_On;
    style()->drawControl(QStyle::CE_ToolButtonLabel, &arrow, &p, this);

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = r;
        focus.backgroundColor = QColor(180, 180, 180);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

void OVToolButton::paintImage(QPainter& p, const QStyleOptionToolButton& opt)
{
    QImage image = m_image;
    QPoint shift;
    // The disabled image needs a button that is neither down nor checked; otherwise, or if none
    // was set, the normal image is used. An enabled button that is down or checked moves its
    // contents by one pixel to look sunk.
    if (!isEnabled() && !isDown() && !isChecked() && !m_disabledImage.isNull())
        image = m_disabledImage;
    else if (isEnabled() && (isDown() || isChecked()))
        shift = QPoint(1, 1);
    const QRect r = rect();
    switch (toolButtonStyle()) {
    case Qt::ToolButtonIconOnly: {
        QRect place(QPoint(), image.size());
        place.moveCenter(r.center());
        p.drawImage(place.topLeft() + shift, image);
        break;
    }
    case Qt::ToolButtonTextOnly:
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(r.translated(shift), Qt::AlignCenter, opt.text);
        break;
    default: {
        // The image is centred on the space an icon would take. With an icon width of 24, a 16 x
        // 16 image and a height of 30, it lands at (4, 7) and the text starts at x = 4 + 16 + 5 =
        // 25.
        const int cx = opt.iconSize.width() / 2;
        const QPoint at(cx - image.width() / 2, (r.height() - image.height()) / 2);
        p.drawImage(at + shift, image);
        p.setPen(palette().color(QPalette::ButtonText));
        const QRect text(QPoint(at.x() + image.width() + 5, r.top()), r.bottomRight());
        p.drawText(text.translated(shift), Qt::AlignLeft | Qt::AlignVCenter, opt.text);
        break;
    }
    }
}
