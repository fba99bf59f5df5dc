#pragma once

#include <cstdint>

struct _XDisplay;

namespace x11capture {

// The X window id as the capture code passes it around; 0 is "no window".
using WindowId = unsigned long;

// A rectangle in root-window coordinates, edges inclusive (left, top, right,
// bottom), as the capture code measures areas.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
    bool operator==(const ScreenRect&) const = default;
};

// One private connection to the X server (from $DISPLAY). Every capture
// thread opens its own, so no connection is ever shared between threads.
// Protocol errors on these connections (a window that closed between two
// requests) are recorded instead of ending the process, which is what
// Xlib's default handler would do.
class X11Connection {
public:
    X11Connection();
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    bool isOpen() const { return display_ != nullptr; }
    _XDisplay* display() const { return display_; }
    WindowId root() const;
    int screenWidth() const;
    int screenHeight() const;

    // Starts recording protocol errors of this connection; errorsSince()
    // syncs with the server and says whether any request failed since.
    void beginTrap();
    bool errorsSince();

private:
    _XDisplay* display_ = nullptr;
};

} // namespace x11capture
