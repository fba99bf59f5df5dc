#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// The desktop as a user meets it: the windows that are on the screen, the
// mouse and the keyboard (through XTest, so the program receives the same
// events a person's hands make) and what the screen shows. X11's own types
// stay in the source, since its macros clash with Qt's and gtest's names.
class JourneyDisplay {
public:
    using WindowId = unsigned long;

    struct Window {
        WindowId id = 0;
        QString title;
        QString className; // the WM_CLASS class part, e.g. the program's or Qt's
        QRect rect;        // in screen coordinates
        bool overrideRedirect = false; // menus, tool tips and pop-ups
    };

    JourneyDisplay();
    ~JourneyDisplay();
    JourneyDisplay(const JourneyDisplay&) = delete;
    JourneyDisplay& operator=(const JourneyDisplay&) = delete;

    bool opened() const { return display_ != nullptr; }
    QSize screenSize() const;

    // Every mapped window that has a title, or that is a top-level pop-up,
    // in stacking order (bottom first).
    std::vector<Window> windows() const;
    // The topmost shown window that passes the test, or an empty one.
    Window find(const std::function<bool(const Window&)>& test) const;
    Window findTitled(const QString& title) const;
    // Waits until find() gives a window; an empty one after the bound.
    Window waitFor(const std::function<bool(const Window&)>& test, std::chrono::milliseconds bound) const;
    // Current geometry of a window, empty when it is gone or unmapped.
    QRect geometry(WindowId id) const;
    bool shown(WindowId id) const { return !geometry(id).isEmpty(); }
    // The keyboard's input goes to this window or one inside it (a window
    // that just appeared gets it a moment later; type only once it has it).
    bool hasKeyboardFocus(WindowId id) const;
    // Another client holds the pointer (an active grab, such as a window
    // manager or a program keeps while it handles a press), so input sent
    // now may not reach the window under it.
    bool pointerHeld() const;

    // The mouse, at screen coordinates.
    void move(QPoint at) const;
    void click(QPoint at, int button = 1) const;
    void doubleClick(QPoint at) const;
    void rightClick(QPoint at) const { click(at, 3); }
    // One notch of the wheel: up for positive steps, down for negative.
    void wheel(QPoint at, int steps) const;
    void drag(QPoint from, QPoint to) const;
    // A button held down where the pointer is moved to, and let go later:
    // for a drag paced as a hand paces it, waiting for what the screen
    // shows between the steps.
    void press(QPoint at, int button = 1) const;
    void release(int button = 1) const;

    // The keyboard. key() takes X key names ("Return", "Escape", "F9",
    // "KP_End") and presses the modifiers around it ("Control_L", "Alt_L",
    // "Shift_L"); type() writes printable ASCII text.
    void key(const std::string& name, const std::vector<std::string>& modifiers = {}) const;
    void type(const std::string& text) const;
    bool numLockOn() const;
    void setNumLock(bool on) const;

    // What the screen shows.
    QImage grab(QRect area) const;
    QImage grab(WindowId id) const { return grab(geometry(id)); }
    QRgb pixel(QPoint at) const;

    // Waits for a condition that a user would wait to see (a window, a
    // picture, a file), checking every 50 ms; false after the bound.
    static bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound);

    // The display's tray host, which the journey's desktop starts.
    bool trayAvailable() const;

private:
    void flush() const;

    struct _XDisplay* display_ = nullptr;
};

// Colours as a camera reads them: near within a tolerance per channel.
bool nearColour(QRgb colour, int r, int g, int b, int tolerance = 40);
