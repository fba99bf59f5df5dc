/*
 * Opens and closes X display connections and turns their protocol errors into a count. One
 * process-wide handler, installed with the first display that opens, looks up the failing display
 * in a list guarded by a mutex; errors of other displays go on to the handler found at
 * installation. The count is per thread, not per connection, so beginTrap(), the requests and
 * errorsSince() must run on the same thread.
 */
#include "platform/x11capture/X11Connection.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace x11capture {

namespace {

std::mutex g_registryMutex;
std::vector<Display*> g_ours;
XErrorHandler g_previous = nullptr;
// Errors reach the handler on the thread that made the failing request,
// which for our connections is the one thread that owns the connection.
thread_local int t_errors = 0;

int onXError(Display* display, XErrorEvent* event)
{
    bool ours;
    {
        std::lock_guard<std::mutex> lock(g_registryMutex);
        ours = std::find(g_ours.begin(), g_ours.end(), display) != g_ours.end();
    }
    if (ours) {
        ++t_errors;
        return 0;
    }
    return g_previous ? g_previous(display, event) : 0;
}

void registerDisplay(Display* display)
{
    std::lock_guard<std::mutex> lock(g_registryMutex);
    static bool installed = false;
    if (!installed) {
        g_previous = XSetErrorHandler(onXError);
        installed = true;
    }
    g_ours.push_back(display);
}

void unregisterDisplay(Display* display)
{
    std::lock_guard<std::mutex> lock(g_registryMutex);
    g_ours.erase(std::remove(g_ours.begin(), g_ours.end(), display), g_ours.end());
}

} // namespace

X11Connection::X11Connection()
{
    display_ = XOpenDisplay(nullptr);
    if (display_)
        registerDisplay(display_);
}

X11Connection::~X11Connection()
{
    if (!display_)
        return;
    // Errors still on their way must arrive while the display is listed, or they would go to the
    // previous handler.
    XSync(display_, False);
    unregisterDisplay(display_);
    XCloseDisplay(display_);
}

WindowId X11Connection::root() const
{
    return display_ ? DefaultRootWindow(display_) : 0;
}

int X11Connection::screenWidth() const
{
    return display_ ? DisplayWidth(display_, DefaultScreen(display_)) : 0;
}

int X11Connection::screenHeight() const
{
    return display_ ? DisplayHeight(display_, DefaultScreen(display_)) : 0;
}

void X11Connection::beginTrap()
{
    // Flushes out errors of earlier requests first, so that the reset does not leave them to be
    // counted later.
    if (display_)
        XSync(display_, False);
    t_errors = 0;
}

bool X11Connection::errorsSince()
{
    if (display_)
        XSync(display_, False);
    return t_errors != 0;
}

} // namespace x11capture
