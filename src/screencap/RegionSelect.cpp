/*
 * Shows a frozen picture of the desktop as a modal dialog and turns mouse events into calls on a
 * RegionSelection, which holds the rectangle and decides when the pick ends. Points are passed on
 * in widget coordinates, and the outcome of a release closes the dialog with accept() or reject()
 * or leaves it open. Painting reads the rectangle back, so a move during a drag has to ask for a
 * repaint.
 */
#include "src/screencap/RegionSelect.h"

#include <algorithm>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace {

QRect primaryScreenRect()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 640, 480);
}

const QColor kSelectionBlue(39, 172, 240);

} // namespace

RegionSelect::RegionSelect(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , selection_(QRect(QPoint(0, 0), primaryScreenRect().size()))
{
    setModal(true);
    setCursor(QCursor(QPixmap(QStringLiteral(":/Resources/screenCutCursor.png"))));
    const QRect screen = primaryScreenRect();
    setGeometry(screen);
    // Grabbed before the dialog is shown, so the picker itself is not in the picture; below, the
    // picture becomes the window's background brush.
    if (QScreen* primary = QGuiApplication::primaryScreen())
        snapshot_ = primary->grabWindow(0);
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Window, QBrush(snapshot_));
    setPalette(pal);
    // Without tracking, Qt sends move events only while a button is held, and the hint could not
    // follow the cursor before the first press.
    setMouseTracking(true);

    hint_ = new QLabel(this);
    hint_->move(mapFromGlobal(QCursor::pos()) + QPoint(25, 25));
    hint_->setFixedSize(190, 40);
    hint_->setStyleSheet(QStringLiteral("color:white;background-color:black;font-size: 14px"));
    hint_->setAutoFillBackground(true);
    hint_->setAlignment(Qt::AlignCenter);
    hint_->setText(tr("按住鼠标左键拖选区域\n按Esc或者点击鼠标右键退出"));
    // Wide enough for the hint in either language.
    hint_->ensurePolished();
    hint_->setFixedWidth(std::max(190, hint_->sizeHint().width() + 16));
}

void RegionSelect::mousePressEvent(QMouseEvent* event)
{
    // Tested before press(), which sets the flag, so the label is emptied and made transparent
    // once, at the first press of any button.
    if (!selection_.hintHidden()) {
        hint_->setText(QString());
        hint_->setStyleSheet(QStringLiteral("background-color:transparent;"));
    }
    selection_.press(event->position().toPoint(), event->button());
}

void RegionSelect::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (!selection_.hintHidden())
        hint_->move(point + QPoint(25, 25));
    if (selection_.dragging()) {
        selection_.move(point);
        update();
    }
    // Stays unset unless cursorShapeAt() returns true, so it must not be read otherwise.
    Qt::CursorShape shape;
    if (selection_.cursorShapeAt(point, shape))
        setCursor(shape);
}

void RegionSelect::mouseReleaseEvent(QMouseEvent* event)
{
    // Read first, because release() clears the dragging flag.
    const bool wasDragging = selection_.dragging();
    switch (selection_.release(event->position().toPoint(), event->button())) {
    case RegionSelection::Reject:
        reject();
        return;
    case RegionSelection::Accept:
        if (wasDragging)
            hint_->setText(QString());
        update();
        accept();
        return;
    case RegionSelection::Continue:
        return;
    }
}

void RegionSelect::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect r = selection_.rect();
    // Before a drag the whole picture is dimmed; afterwards the rectangle is cut out of the clip
    // so that it stays bright.
    QRegion outside(rect());
    if (!selection_.empty())
        outside -= QRegion(r.normalized());
    painter.setClipRegion(outside);
    painter.fillRect(rect(), QColor(0, 0, 0, 80));
    painter.setClipping(false);
    if (selection_.empty())
        return;
    painter.setPen(kSelectionBlue);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r.normalized());
    const int midX = r.left() + (r.right() - r.left()) / 2;
    const int midY = r.top() + (r.bottom() - r.top()) / 2;
    const QPoint handles[] = {r.topLeft(), QPoint(midX, r.top()), r.topRight(), QPoint(r.right(), midY),
        r.bottomRight(), QPoint(midX, r.bottom()), r.bottomLeft(), QPoint(r.left(), midY)};
    for (const QPoint& h : handles)
        painter.fillRect(QRect(h.x() - 2, h.y() - 2, 4, 4), kSelectionBlue);
}
