/*
 * Puts a two-coloured window on the X display for captures to read, and sends fake key and pointer
 * input through XTest. The window is created, mapped and painted in the constructor, and resize()
 * paints again. Requests are followed by XSync, so the server has handled them before the caller
 * goes on. paint() and resize() need the open connection that the constructor stores in display_.
 */
#include "tests/src/screencap/ScreenTestSupport.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {
Display* dpy(void* display)
{
    return static_cast<Display*>(display);
}
} // namespace

PaintedWindow::PaintedWindow(int x, int y, int w, int h, const std::string& title)
    : w_(w)
    , h_(h)
{
    Display* display = XOpenDisplay(nullptr);
    display_ = display;
    if (!display)
        return;
    XSetWindowAttributes attributes {};
    // Override-redirect keeps a window manager from moving or framing the window, so it stands
    // exactly at x, y.
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
    window_ = XCreateWindow(display, DefaultRootWindow(display), x, y, unsigned(w), unsigned(h), 0, CopyFromParent,
        InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XStoreName(display, window_, title.c_str());
    XMapRaised(display, window_);
    XSync(display, False);
    paint();
}

PaintedWindow::~PaintedWindow()
{
    if (!display_)
        return;
    destroy();
    XCloseDisplay(dpy(display_));
}

void PaintedWindow::paint()
{
    Display* display = dpy(display_);
    GC gc = XCreateGC(display, window_, 0, nullptr);
    XSetForeground(display, gc, 0xff0000);
    XFillRectangle(display, window_, gc, 0, 0, unsigned(w_), unsigned(h_ / 2));
    XSetForeground(display, gc, 0x0000ff);
    // The lower part takes the remainder, so odd heights leave no gap: height 5 gives 2 red rows
    // and 3 blue.
    XFillRectangle(display, window_, gc, 0, h_ / 2, unsigned(w_), unsigned(h_ - h_ / 2));
    XFreeGC(display, gc);
    XSync(display, False);
}

void PaintedWindow::destroy()
{
    if (window_) {
        XDestroyWindow(dpy(display_), window_);
        XSync(dpy(display_), False);
        // Zeroing the id makes a second destroy() do nothing.
        window_ = 0;
    }
}

void PaintedWindow::resize(int w, int h)
{
    w_ = w;
    h_ = h;
    XResizeWindow(dpy(display_), window_, unsigned(w), unsigned(h));
    XSync(dpy(display_), False);
    paint();
}

void pressEscapeOnTheDisplay()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    const KeyCode escape = XKeysymToKeycode(display, XK_Escape);
    XTestFakeKeyEvent(display, escape, True, CurrentTime);
    // Without the release the server would keep Esc held down.
    XTestFakeKeyEvent(display, escape, False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
}

void movePointerOnTheDisplay(int x, int y)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    // Screen -1 means the screen the pointer is on.
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
}
