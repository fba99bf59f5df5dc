/*
 * Lets the user pick a pixel's colour from still pictures of the screens. start stores a Shot of
 * each screen and covers the screen with an Overlay showing it; a press goes from the overlay to
 * onPress, which samples the shots, calls finish and then emits the result. The list of overlays
 * doubles as the running state that picking reports, so finish must empty it on each way out.
 */
#include "ui/panels/ScreenColourPicker.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

class ScreenColourPicker::Overlay : public QWidget {
public:
    Overlay(ScreenColourPicker* picker, const QImage& picture)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                  | Qt::X11BypassWindowManagerHint | Qt::Tool),
          m_picker(picker), m_picture(picture)
    {
        // close() in finish thereby also deletes the overlay, which has no parent to do it.
        setAttribute(Qt::WA_DeleteOnClose);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setObjectName(QStringLiteral("ScreenColourPickerOverlay"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Drawn into the whole widget rectangle, so a picture in device pixels is scaled to the
        // widget's size.
        painter.drawImage(rect(), m_picture);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (m_picker)
            m_picker->onPress(event->globalPosition().toPoint(), event->button());
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape && m_picker)
            m_picker->cancel();
    }

private:
    // Guarded because the overlay is not a child of the picker and its deletion after close is
    // deferred, so it can outlive the picker.
    QPointer<ScreenColourPicker> m_picker;
    QImage m_picture;
};

ScreenColourPicker::ScreenColourPicker(QObject* parent) : QObject(parent) { }

ScreenColourPicker::~ScreenColourPicker()
{
    finish();
}

void ScreenColourPicker::start(const QCursor& cursor)
{
    if (picking())
        return;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect geometry = screen->geometry();
        // Each screen is grabbed before its own overlay is shown, or the picture would hold the
        // overlay.
        Shot shot {geometry, screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32)};
        m_shots.append(shot);
        auto* overlay = new Overlay(this, shot.picture);
        overlay->setGeometry(geometry);
        overlay->setCursor(cursor);
        overlay->show();
        m_overlays.append(overlay);
    }
    if (m_overlays.isEmpty())
        return;
    QWidget* first = m_overlays.first();
    first->activateWindow();
    // Only one widget can hold the grabs, so the first overlay takes input for all the screens;
    // that is why presses are passed on in global coordinates.
    first->grabMouse(cursor);
    first->grabKeyboard();
}

QColor ScreenColourPicker::colourAt(const QPoint& global) const
{
    for (const Shot& shot : m_shots) {
        if (!shot.geometry.contains(global) || shot.picture.isNull())
            continue;
        // The picture may be in device pixels; scale the offset to it.
        const QPoint local = global - shot.geometry.topLeft();
        // On a 1920-wide screen with a 3840-wide picture, offset 100 reads column 200. The offset
        // is below the screen's width, so the result stays inside the picture; the 64-bit product
        // cannot overflow.
        const int x = int(qint64(local.x()) * shot.picture.width() / shot.geometry.width());
        const int y = int(qint64(local.y()) * shot.picture.height() / shot.geometry.height());
        QColor colour = shot.picture.pixelColor(x, y);
        colour.setAlpha(255);
        return colour;
    }
    return {};
}

void ScreenColourPicker::onPress(const QPoint& global, Qt::MouseButton button)
{
    if (button == Qt::LeftButton) {
        // Sampled before finish, which clears the shots. The signals come after it, so a receiver
        // finds picking() false and can start a new pick.
        const QColor colour = colourAt(global);
        finish();
        if (colour.isValid())
            emit picked(colour);
        else
            emit cancelled();
        return;
    }
    if (button == Qt::RightButton)
        cancel();
}

void ScreenColourPicker::cancel()
{
    // Without a running pick nothing is emitted.
    if (!picking())
        return;
    finish();
    emit cancelled();
}

void ScreenColourPicker::finish()
{
    // Also runs from the destructor, so it emits nothing itself; cancel and onPress do that.
    // Overlays already gone are skipped.
    for (const QPointer<QWidget>& overlay : m_overlays) {
        if (!overlay)
            continue;
        overlay->releaseKeyboard();
        overlay->releaseMouse();
        overlay->close();
    }
    m_overlays.clear();
    m_shots.clear();
}
