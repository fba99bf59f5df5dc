/*
 * Asks the X server directly, through Qt's own display connection, about the window manager and
 * the mouse button; each call is a fresh round trip with nothing cached.
 */
#include "widgets/WindowManagerProbe.h"

#include <QGuiApplication>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

bool kitHasWindowManager()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display())
        return false; // not X11: the platform's own window system manages windows
    Display* dpy = x11->display();
    // True means only-if-exists: the atom is not created, and None shows that no client has ever
    // named it on this server.
    const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const int rc = XGetWindowProperty(
        dpy, DefaultRootWindow(dpy), check, 0, 1, False, XA_WINDOW, &type, &format, &items, &after, &data);
    // A missing property still returns Success, but with type None and zero items, so all three
    // are checked.
    const bool present = rc == Success && type == XA_WINDOW && items == 1;
    if (data)
        XFree(data);
    return present;
}

bool kitLeftButtonHeld()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display())
        return true;
    Display* dpy = x11->display();
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    // False means the pointer is on another screen, so the mask is not used.
    if (!XQueryPointer(dpy, DefaultRootWindow(dpy), &root, &child, &rootX, &rootY, &x, &y, &mask))
        return true;
    return (mask & Button1Mask) != 0;
}
