#pragma once

#include <QColor>
#include <QCursor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QVector>

class QWidget;

// Picks one pixel's colour from anywhere on the desktop. X11 has no global
// mouse hook that lets clicks through, so while picking a window over each
// screen shows that screen as it was when the pick began (so it looks
// untouched), grabs the pointer and the keyboard with the straw cursor, and
// samples the click. The click is taken by the picker and does not reach the
// window below. Esc or the right button cancels.
class ScreenColourPicker : public QObject {
    Q_OBJECT
public:
    explicit ScreenColourPicker(QObject* parent = nullptr);
    ~ScreenColourPicker() override;

    // Starts a pick with `cursor` over every screen; a running pick goes on.
    void start(const QCursor& cursor);
    void cancel();
    bool picking() const { return !m_overlays.isEmpty(); }

    // The colour at a global desktop position from what the screens showed
    // when the pick began; invalid outside every screen.
    QColor colourAt(const QPoint& global) const;

signals:
    void picked(QColor colour);
    void cancelled();

private:
    class Overlay;
    friend class Overlay;

    void finish();
    void onPress(const QPoint& global, Qt::MouseButton button);

    struct Shot {
        QRect geometry; // device-independent pixels
        QImage picture;
    };
    QVector<Shot> m_shots;
    QVector<QPointer<QWidget>> m_overlays;
};
