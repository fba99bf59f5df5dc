#include "widgets/BasalWidget.h"

#include "widgets/OVButton.h"
#include "widgets/TitleBar.h"
#include "widgets/WindowManagerProbe.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleHints>
#include <QTimer>
#include <QUrl>
#include <QWindow>

using namespace BasalHit;

namespace {

Qt::Edges edgesOf(Code zone)
{
    Qt::Edges edges;
    if (movesLeft(zone))
        edges |= Qt::LeftEdge;
    if (movesRight(zone))
        edges |= Qt::RightEdge;
    if (movesTop(zone))
        edges |= Qt::TopEdge;
    if (movesBottom(zone))
        edges |= Qt::BottomEdge;
    return edges;
}

} // namespace

BasalWidget::BasalWidget(QWidget* parent, bool opaque)
    : QWidget(parent)
    , m_fullWidthTitleBar(opaque)
{
    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
    if (!parent)
        flags |= Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
    setWindowFlags(flags);
    if (!opaque)
        setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_AlwaysShowToolTips);

    m_titleBar = new TitleBar(this, TitleBar::CloseButton);
    m_titleBar->setTitleText(QString());
    if (!parent)
        m_titleBar->minButton()->show();
    connect(m_titleBar, &TitleBar::closeClicked, this, &BasalWidget::clickedClosed, Qt::DirectConnection);
    connect(m_titleBar, &TitleBar::restoreClicked, this, &BasalWidget::setNomalState);
    connect(m_titleBar, &TitleBar::minClicked, this, &BasalWidget::clickedMinized);

    setFocus(Qt::OtherFocusReason);
    QIcon icon;
    icon.addPixmap(QPixmap(QStringLiteral(":/Resources/mainui_image/CameraWinIcon.png")));
    icon.addPixmap(QPixmap(QStringLiteral(":/Resources/mainui_image/ovelaIcon.png")));
    setWindowIcon(icon);
}

BasalWidget::~BasalWidget()
{
    delete m_background;
}

void BasalWidget::setTitle(const QString& text)
{
    m_titleBar->setTitleText(text);
    setWindowTitle(text);
}

void BasalWidget::setMinButtonVisible(bool visible)
{
    m_dblClickMaximise = visible;
    OVButton* min = m_titleBar->minButton();
    if (visible && min->isHidden())
        min->show();
    else if (!visible && !min->isHidden())
        min->hide();
}

void BasalWidget::setBackgroundPicture(const QString& path)
{
    if (path.isEmpty())
        return;
    delete m_background;
    m_background = new QPixmap(path);
    update();
}

void BasalWidget::showWindow()
{
    if (isMinimized()) {
        if (m_titleBar->isNormalState())
            showNormal();
        else
            setMaximumState();
    } else {
        show();
    }
}

bool BasalWidget::openUrl(const QString& url)
{
    if (url.isEmpty())
        return false;
    // Handed to the desktop's opener as a URL: never through a shell.
    return QDesktopServices::openUrl(QUrl::fromUserInput(url));
}

void BasalWidget::setMaximumState()
{
    if (m_titleBar->isNormalState())
        m_titleBar->setNormalState(false);
    if (!isMaximized())
        m_geometryBeforeMaximise = geometry();
    showMaximized();
    fitToWorkArea();
}

void BasalWidget::fitToWorkArea()
{
    // A window manager keeps a maximised window within the work area and its
    // size limits; without one the window places itself.
    if (kitHasWindowManager())
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    setGeometry(QRect(available.topLeft(), available.size().boundedTo(maximumSize())));
}

void BasalWidget::setNomalState()
{
    if (!m_titleBar->isNormalState())
        m_titleBar->setNormalState(true);
    const bool wasMaximised = isMaximized();
    showNormal();
    if (wasMaximised && m_geometryBeforeMaximise.isValid() && !kitHasWindowManager())
        setGeometry(m_geometryBeforeMaximise);
    if (m_normalGeometry.width() != 0 && m_normalGeometry.height() != 0) {
        setGeometry(m_normalGeometry);
        m_normalGeometry = QRect();
    }
}

void BasalWidget::clickedClosed()
{
    hide();
}

void BasalWidget::clickedMinized()
{
    showMinimized();
}

void BasalWidget::paintDecoration(QPainter*)
{
}

void BasalWidget::closeAllPopups()
{
    // Dialogs of this process are Qt widgets here, which stay open as they
    // would beside a native window; there are no foreign dialogs to end.
}

void BasalWidget::onEscapeKey()
{
}

void BasalWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (m_background) {
        QPainter p(this);
        p.drawPixmap(rect(), *m_background);
    }
}

void BasalWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_titleBar) {
        if (m_fullWidthTitleBar)
            m_titleBar->setGeometry(0, 0, width(), 32);
        else if (m_fixedTitleBar)
            m_titleBar->setGeometry(456, 6, 460, 32);
        else if (m_titleOnStrip)
            m_titleBar->setGeometry(8, 0, width() - 14, 32);
        else
            m_titleBar->setGeometry(8, 6, width() - 14, 32);
    }
    if (m_repaintOnResize)
        update();
}

void BasalWidget::showEvent(QShowEvent* event)
{
    if (m_raiseTitleBar && m_titleBar)
        m_titleBar->raise();
    QWidget::showEvent(event);
    if (!m_filterInstalled && windowHandle()) {
        windowHandle()->installEventFilter(this);
        m_filterInstalled = true;
    }
}

void BasalWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange) {
        // The window manager maximises and restores too (a double click on a
        // task bar entry, a key): the title bar follows every change, not
        // only the kit's own. A minimised window keeps the state it will come
        // back to.
        if (isMaximized())
            m_titleBar->setNormalState(false);
        else if (!isMinimized() && !isFullScreen())
            m_titleBar->setNormalState(true);
        if (!isMinimized())
            repaint();
    }
    QWidget::changeEvent(event);
}

void BasalWidget::closeEvent(QCloseEvent* event)
{
    // A close asked for by the window system (the task bar, a key of the
    // desktop) goes the way of the close button.
    if (event->spontaneous()) {
        event->ignore();
        clickedClosed();
        return;
    }
    QWidget::closeEvent(event);
}

BasalHit::Code BasalWidget::childHit(const QPoint& pos) const
{
    const QWidget* child = childAt(pos);
    if (!child)
        return Caption;
    // A press belongs to the widget under it when that widget, or a widget
    // it is part of (a list's viewport, a button's label), takes the focus.
    for (const QWidget* w = child; w && w != this; w = w->parentWidget()) {
        if (w->focusPolicy() != Qt::NoFocus)
            return Client;
    }
    return Caption;
}

BasalHit::Code BasalWidget::hitTest(const QPoint& pos) const
{
    if (m_captionMode)
        return captionBand(size(), pos, m_stripExclusion);
    if (!m_hitTesting)
        return PassOn;
    const Code zone = borderZone(size(), pos);
    if (zone != Nowhere)
        return zoneAnswer(zone, m_resizable, isMaximized());
    if (m_clientRect.contains(pos))
        return Client;
    return childHit(pos);
}

void BasalWidget::restoreForDrag(const QPoint& global)
{
    // Dragging a maximised window restores it under the pointer first.
    const QRect maximised = geometry();
    const double relX = maximised.width() > 0 ? double(global.x() - maximised.left()) / maximised.width() : 0.5;
    const QRect before = m_geometryBeforeMaximise.isValid() ? m_geometryBeforeMaximise : normalGeometry();
    m_titleBar->setNormalState(true);
    showNormal();
    if (before.isValid()) {
        QRect r = before;
        r.moveTo(global.x() - int(relX * r.width()), maximised.top());
        setGeometry(r);
    }
}

void BasalWidget::beginDrag(Code zone, const QPoint& global)
{
    const bool restored = zone == Caption && isMaximized();
    if (restored)
        restoreForDrag(global);
    // On X11 the window moves itself while the button is held, with or
    // without a window manager: a move handed to the window manager can
    // begin after the button came up (its release still on its way), and
    // nothing then ends it. Elsewhere the window system does the drag.
    const bool x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>() != nullptr;
    if (!x11) {
        QWindow* window = windowHandle();
        if (zone == Caption ? window->startSystemMove() : window->startSystemResize(edgesOf(zone))) {
            m_dragZone = Nowhere;
            return;
        }
    }
    m_dragZone = zone;
    m_dragStartGlobal = restored ? global : m_pressGlobal;
    m_dragStartGeometry = geometry();
}

void BasalWidget::startDueDrag()
{
    if (!m_dragDue || m_pressZone == Nowhere)
        return;
    m_dragDue = false;
    const Code zone = m_pressZone;
    m_pressZone = Nowhere;
    // The button is up already (its release not yet read, as a window
    // manager's grab can hold it back): a click whose pointer went on, not
    // a drag.
    if (!kitLeftButtonHeld())
        return;
    beginDrag(zone, m_lastGlobal);
    if (m_dragZone != Nowhere)
        setGeometry(dragGeometry(
            m_dragZone, m_dragStartGeometry, m_lastGlobal - m_dragStartGlobal, minimumSize(), maximumSize()));
}

bool BasalWidget::mouseFilter(QEvent* event)
{
    auto* me = static_cast<QMouseEvent*>(event);
    const QPoint pos = me->position().toPoint();
    const QPoint global = me->globalPosition().toPoint();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        m_dragDue = false;
        if (me->button() != Qt::LeftButton)
            return false;
        const Code code = hitTest(pos);
        if (code == PassOn || code == Client)
            return false;
        setFocus(Qt::OtherFocusReason);
        m_pressZone = code;
        m_pressGlobal = global;
        return true;
    }
    case QEvent::MouseMove:
        if (m_pressZone != Nowhere) {
            if (!(me->buttons() & Qt::LeftButton)) {
                m_pressZone = Nowhere;
                return false;
            }
            m_lastGlobal = global;
            if (!m_dragDue
                && (global - m_pressGlobal).manhattanLength() >= QGuiApplication::styleHints()->startDragDistance()) {
                // Begun once the events read with this move are through: a
                // release among them (Qt moves the pointer to a release's
                // place first, with the button still down) makes it a click.
                m_dragDue = true;
                QTimer::singleShot(0, this, &BasalWidget::startDueDrag);
            }
            return true;
        }
        if (m_dragZone == Nowhere)
            return false;
        if (!(me->buttons() & Qt::LeftButton)) {
            m_dragZone = Nowhere;
            return false;
        }
        setGeometry(
            dragGeometry(m_dragZone, m_dragStartGeometry, global - m_dragStartGlobal, minimumSize(), maximumSize()));
        return true;
    case QEvent::MouseButtonRelease:
        if (m_pressZone != Nowhere) {
            m_pressZone = Nowhere;
            m_dragDue = false;
            return true;
        }
        if (m_dragZone == Nowhere)
            return false;
        m_dragZone = Nowhere;
        return true;
    case QEvent::MouseButtonDblClick: {
        if (me->button() != Qt::LeftButton || hitTest(pos) != Caption || !m_dblClickMaximise)
            return false;
        if (m_titleBar->isNormalState())
            setMaximumState();
        else
            setNomalState();
        return true;
    }
    default:
        return false;
    }
}

bool BasalWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return mouseFilter(event);
        case QEvent::KeyPress:
            if (m_escEnabled && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                onEscapeKey();
            return false;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
