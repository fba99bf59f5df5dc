#include "tests/launcher/updater/UpdaterUser.h"

#include "tests/support/ChildProcess.h"

#include <cstdio>
#include <future>

// Xlib last: its macros (None, Bool, Status) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// A 32-bit property of a window (as Xlib hands them: in longs), or -1.
long cardinalOf(Display* display, Window window, Atom property)
{
    Atom type = 0;
    int format = 0;
    unsigned long length = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long value = -1;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &length, &after, &data)
            == Success
        && data) {
        if (length == 1)
            value = *reinterpret_cast<const long*>(data);
        XFree(data);
    }
    return value;
}

std::string utf8Of(Display* display, Window window, Atom property, Atom utf8)
{
    Atom type = 0;
    int format = 0;
    unsigned long length = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string value;
    if (XGetWindowProperty(display, window, property, 0, 256, False, utf8, &type, &format, &length, &after, &data)
            == Success
        && data) {
        value.assign(reinterpret_cast<const char*>(data), length);
        XFree(data);
    }
    return value;
}

// The shown top-level window of process `pid` titled `title` (not the
// updater's own window), or 0.
Window windowOf(Display* display, long pid, const std::string& title)
{
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Window root = DefaultRootWindow(display);
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes {};
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        // In English the updater's window bears the box's title too; it is
        // the one of 600 x 400.
        if (attributes.width == 600 && attributes.height == 400)
            continue;
        if (cardinalOf(display, children[i], pidAtom) == pid && utf8Of(display, children[i], name, utf8) == title)
            found = children[i];
    }
    if (children)
        XFree(children);
    return found;
}

// Closes a window as the close button of its title bar does.
void closeWindow(Display* display, Window window)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

std::string lastQuoted(const std::string& output, const std::string& mark)
{
    const std::size_t at = output.rfind(mark + " \"");
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + mark.size() + 2;
    return output.substr(start, output.find("\"\n", start) - start);
}

} // namespace

UpdaterSeen runAsAUser(const std::string& program, const std::vector<std::string>& args)
{
    UpdaterSeen seen;
    seen.process = std::make_shared<ChildProcess>();
    ChildProcess& child = *seen.process;
    const auto started = std::chrono::steady_clock::now();
    if (!child.start(program, args))
        return seen;
    const long pid = child.pid();
    auto ended = std::async(std::launch::async, [&child] { return child.wait(std::chrono::seconds(150)); });
    Display* display = XOpenDisplay(nullptr);
    // Other tests share the display and their windows come and go while this
    // one looks: a request about a window that has just gone reads as "not
    // the box" instead of Xlib's default of ending the test.
    XSetErrorHandler([](Display*, XErrorEvent* error) {
        if (error->error_code != BadWindow && error->error_code != BadDrawable && error->error_code != BadMatch)
            std::fprintf(stderr, "updater user: X error %d\n", int(error->error_code));
        return 0;
    });
    bool closed = false;
    while (ended.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        if (closed || !display || child.output().find("the box says") == std::string::npos)
            continue;
        // The box's title in the updater's two languages, or the
        // launcher's own box.
        Window box = 0;
        for (const char* title : {"Vantiro更新", "Vantiro update", "Vantiro"})
            if (!box)
                box = windowOf(display, pid, title);
        if (box) {
            closeWindow(display, box);
            closed = true;
        }
    }
    seen.rc = ended.get();
    seen.took = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
    if (display)
        XCloseDisplay(display);
    seen.output = child.output();
    seen.status = lastQuoted(seen.output, "the window says");
    seen.box = lastQuoted(seen.output, "the box says");
    return seen;
}
