#pragma once

#include "platform/x11capture/X11Connection.h"

#include <string>
#include <vector>

namespace x11capture {

struct WindowEntry {
    WindowId window = 0;
    std::string title;
    // The client area in screen coordinates, edges inclusive.
    ScreenRect client;
};

// Answers questions about the top-level windows of the screen: which are
// there, which one lies under a point, where a window's client area is.
// A top-level window is the application's own window, not the frame a
// window manager puts around it.
class WindowFinder {
public:
    WindowFinder() = default;

    bool isOpen() const { return connection_.isOpen(); }
    X11Connection& connection() { return connection_; }

    // Visible top-level windows, topmost first.
    std::vector<WindowEntry> topLevelWindows();
    // The topmost visible top-level window whose area holds the point,
    // skipping `excluded` (and the frame around it); 0 when none.
    WindowId windowAt(int x, int y, WindowId excluded);
    // The window's client area in screen coordinates; false when the window
    // no longer exists or is not viewable.
    bool clientRect(WindowId window, ScreenRect& rect);
    bool exists(WindowId window);
    std::string title(WindowId window);
    // The window with the input focus, taken up to its top-level window.
    WindowId activeWindow();
    // The top-level window that holds `window` (itself when it is one).
    WindowId topLevelOf(WindowId window);

private:
    std::vector<WindowId> rootChildrenTopFirst();
    WindowId clientOf(WindowId frame);
    bool hasState(WindowId window);
    bool viewableArea(WindowId window, ScreenRect& outer);

    X11Connection connection_;
};

} // namespace x11capture
