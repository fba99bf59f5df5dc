/*
 * Serves one text as the X11 clipboard for as long as an object lives. The constructor opens the
 * connection, takes the selection for a window that is never mapped and starts the thread last.
 * From then on that thread alone uses the connection, until the destructor wakes it through an
 * eventfd and joins it. The count of pastes is atomic because it changes while other threads may
 * read it.
 */
#include "tests/journeys/support/JourneyClipboard.h"

// Last: X11 defines names (None, Status) that other headers use.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

JourneyClipboard::JourneyClipboard(std::string utf8Text)
    : text_(std::move(utf8Text))
{
    display_ = XOpenDisplay(nullptr);
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (!display_ || wake_ < 0)
        return;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(display_, "CLIPBOARD", False);
    XSetSelectionOwner(display_, clipboard, window_, CurrentTime);
    // Taking the selection gets no reply from the server, so it is asked who the owner is now; the
    // thread starts only if that is this window.
    held_ = XGetSelectionOwner(display_, clipboard) == window_;
    XFlush(display_);
    if (held_)
        thread_ = std::thread([this] { serve(); });
}

JourneyClipboard::~JourneyClipboard()
{
    // The thread must have ended before the window and the connection it uses go away.
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
        thread_.join();
    }
    if (display_) {
        if (window_)
            XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }
    if (wake_ >= 0)
        ::close(wake_);
}

// Answers each program that asks for the clipboard: the kinds of text it
// offers, or the text itself (UTF-8; plain ASCII stands as Latin-1 too).
void JourneyClipboard::serve()
{
    const Atom targets = XInternAtom(display_, "TARGETS", False);
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    const Atom plainUtf8 = XInternAtom(display_, "text/plain;charset=utf-8", False);
    const Atom offered[] = {targets, utf8, plainUtf8, XA_STRING};
    for (;;) {
        // Emptied before each poll: Xlib may already have read events into its own queue, and the
        // socket would not show those as waiting.
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type != SelectionRequest)
                continue;
            const XSelectionRequestEvent& request = event.xselectionrequest;
            XSelectionEvent reply {};
            reply.type = SelectionNotify;
            reply.display = request.display;
            reply.requestor = request.requestor;
            reply.selection = request.selection;
            reply.target = request.target;
            reply.time = request.time;
            // Clients of old name no property: the target stands for it.
            const Atom property = request.property != 0 ? request.property : request.target;
            reply.property = property;
            if (request.target == targets) {
                // Xlib takes format 32 as an array of long, which is the size of an Atom, and
                // counts it in items: 4 here, not bytes.
                XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(offered), int(sizeof offered / sizeof offered[0]));
            } else if (request.target == utf8 || request.target == plainUtf8 || request.target == XA_STRING) {
                XChangeProperty(display_, request.requestor, property, request.target, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text_.data()), int(text_.size()));
                ++taken_;
            } else {
                // A reply that names no property tells the asker that its request was refused.
                reply.property = 0;
            }
            XSendEvent(display_, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
            XFlush(display_);
        }
        pollfd watched[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_, POLLIN, 0}};
        // A poll cut short by a signal is simply tried again.
        if (poll(watched, 2, -1) < 0)
            continue;
        if (watched[1].revents != 0)
            return;
    }
}
