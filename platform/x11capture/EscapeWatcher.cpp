#include "platform/x11capture/EscapeWatcher.h"
#include "platform/threads/ThreadName.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

namespace x11capture {

namespace {

// The X libraries keep one process-wide record of the connections that use
// XInput 2 (and its generic events), and free it, without a lock, when the
// last such connection closes. Each watcher closes its connection on its own
// thread, so two closing at once (or one closing while another thread opens
// or reads) freed it twice or used it freed: heap damage. One connection of
// the process that registers first and stays open keeps the record for the
// life of the process; it is made before any watcher's thread runs.
// Kept in memory the leak check reads: the compiler would otherwise drop a
// pointer nothing reads, and the connection held on purpose would look lost.
[[gnu::used]] Display* heldConnection = nullptr;

void holdInputExtensionRecord()
{
    static const bool held = [] {
        heldConnection = XOpenDisplay(nullptr);
        int opcode = 0, event = 0, error = 0;
        int major = 2, minor = 0;
        if (heldConnection && XQueryExtension(heldConnection, "XInputExtension", &opcode, &event, &error))
            XIQueryVersion(heldConnection, &major, &minor);
        return true;
    }();
    (void)held;
}

} // namespace

EscapeWatcher::EscapeWatcher(std::function<void()> onEscape)
    : onEscape_(std::move(onEscape))
{
    holdInputExtensionRecord();
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    int opcode = 0, event = 0, error = 0;
    int major = 2, minor = 0;
    const unsigned int escape = XKeysymToKeycode(display, XK_Escape);
    if (!escape || !XQueryExtension(display, "XInputExtension", &opcode, &event, &error)
        || XIQueryVersion(display, &major, &minor) != Success || pipe(stopPipe_) != 0) {
        XCloseDisplay(display);
        return;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XIEventMask mask;
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof(bits);
    mask.mask = bits;
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    XSync(display, False);
    active_ = true;
    thread_ = std::thread([this, display, opcode, escape] { run(display, opcode, escape); });
}

EscapeWatcher::~EscapeWatcher()
{
    if (stopPipe_[1] >= 0) {
        const char stop = 1;
        [[maybe_unused]] const ssize_t written = write(stopPipe_[1], &stop, 1);
    }
    if (thread_.joinable())
        thread_.join();
    for (int fd : stopPipe_) {
        if (fd >= 0)
            close(fd);
    }
}

void EscapeWatcher::run(void* displayHandle, int opcode, unsigned int escape)
{
    setThreadName("escape-watch");
    auto* display = static_cast<Display*>(displayHandle);
    bool pressed = false;
    while (!pressed) {
        while (!pressed && XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            XGenericEventCookie* cookie = &event.xcookie;
            if (cookie->type != GenericEvent || cookie->extension != opcode || !XGetEventData(display, cookie))
                continue;
            if (cookie->evtype == XI_RawKeyPress)
                pressed = static_cast<XIRawEvent*>(cookie->data)->detail == int(escape);
            XFreeEventData(display, cookie);
        }
        if (pressed)
            break;
        pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0)
            continue;
        if (fds[1].revents)
            break;
    }
    active_ = false;
    XCloseDisplay(display);
    if (pressed && onEscape_)
        onEscape_();
}

} // namespace x11capture
