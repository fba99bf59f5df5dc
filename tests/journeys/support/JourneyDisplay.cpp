/*
 * Looks at an X11 desktop and acts on it over one connection. Window searches start from
 * windows(), which walks the tree below the root on each call, so a result is a snapshot that may
 * be out of date a moment later. Pointer and keyboard calls queue XTest events and end in flush(),
 * which returns once the server has handled them, not once a program has reacted; waitUntil() is
 * there to wait for that. Window and picture calls give an empty result without a display, while
 * the input calls need an open one.
 */
#include "tests/journeys/support/JourneyDisplay.h"

// Last: X11 defines names (None, Status, CursorShape) that Qt uses.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// How long a click holds the button down, in the server's time.
constexpr unsigned long kClickHoldMs = 30;

QString windowTitle(Display* display, ::Window window)
{
    // _NET_WM_NAME carries the UTF-8 title Qt sets; WM_NAME is the fallback.
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length is in units of 32 bits, so 1024 reads up to 4096 bytes of title. A property of
    // another type than UTF8_STRING gives no bytes, and the fallback below is used.
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data)
            == Success
        && data) {
        const QString title = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
        XFree(data);
        if (!title.isEmpty())
            return title;
    }
    char* name = nullptr;
    QString title;
    if (XFetchName(display, window, &name) && name)
        title = QString::fromLocal8Bit(name);
    if (name)
        XFree(name);
    return title;
}

QString windowClass(Display* display, ::Window window)
{
    // Xlib allocates both strings of the hint, so both are freed although only the class is used.
    XClassHint hint {nullptr, nullptr};
    QString result;
    if (XGetClassHint(display, window, &hint)) {
        if (hint.res_class)
            result = QString::fromLocal8Bit(hint.res_class);
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    return result;
}

// Walks the tree below the root: a window manager puts each program window in
// a frame of its own, while pop-ups stay children of the root.
void collect(Display* display, ::Window window, int depth, std::vector<JourneyDisplay::Window>& out)
{
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return;
    // The server lists children bottom first, and each one is stored before its own children;
    // find() relies on this order.
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        // A window that is gone by now fails here. One that is not viewable is skipped with
        // everything inside it, since nothing in it can be on the screen either.
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        JourneyDisplay::Window found;
        found.id = children[i];
        found.title = windowTitle(display, children[i]);
        found.className = windowClass(display, children[i]);
        found.overrideRedirect = attributes.override_redirect;
        int x = 0, y = 0;
        ::Window child = 0;
        // The attributes give a position relative to the parent, such as a window manager's frame;
        // the window's own corner is translated to the root to get screen coordinates.
        XTranslateCoordinates(display, children[i], root, 0, 0, &x, &y, &child);
        found.rect = QRect(x, y, attributes.width, attributes.height);
        const bool popup = depth == 0 && attributes.override_redirect;
        if (!found.title.isEmpty() || popup)
            out.push_back(found);
        // The root's children have depth 0, so the walk sees four levels of windows, depths 0 to
        // 3.
        if (depth < 3)
            collect(display, children[i], depth + 1, out);
    }
    if (children)
        XFree(children);
}

} // namespace

JourneyDisplay::JourneyDisplay()
    : display_(XOpenDisplay(nullptr))
{
    // The program's windows come and go while a journey looks at them (it
    // is ended, killed, a pop-up closes): a request about a window that has
    // just gone fails and reads as "no such window", instead of Xlib's
    // default of ending the test.
    XSetErrorHandler([](Display*, XErrorEvent* error) {
        // Xlib keeps one handler for the whole process, so this one serves other connections too.
        // Errors of other kinds are printed, and the test still goes on.
        return error->error_code == BadWindow || error->error_code == BadDrawable || error->error_code == BadMatch
            ? 0
            : (std::fprintf(stderr, "journey display: X error %d\n", int(error->error_code)), 0);
    });
}

JourneyDisplay::~JourneyDisplay()
{
    if (display_)
        XCloseDisplay(display_);
}

QSize JourneyDisplay::screenSize() const
{
    if (!display_)
        return {};
    return QSize(DisplayWidth(display_, DefaultScreen(display_)), DisplayHeight(display_, DefaultScreen(display_)));
}

std::vector<JourneyDisplay::Window> JourneyDisplay::windows() const
{
    std::vector<Window> out;
    if (display_)
        collect(display_, DefaultRootWindow(display_), 0, out);
    return out;
}

JourneyDisplay::Window JourneyDisplay::find(const std::function<bool(const Window&)>& test) const
{
    const std::vector<Window> all = windows();
    // From the back, because windows() lists the bottom first. A window inside a frame comes after
    // the frame, so it is tested before it.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (test(*it))
            return *it;
    }
    return {};
}

JourneyDisplay::Window JourneyDisplay::findTitled(const QString& title) const
{
    return find([&title](const Window& w) { return w.title == title; });
}

JourneyDisplay::Window JourneyDisplay::waitFor(
    const std::function<bool(const Window&)>& test, std::chrono::milliseconds bound) const
{
    Window found;
    waitUntil(
        [&] {
            // Each try overwrites the last, so when the bound runs out the result is the empty
            // window, whose id of 0 means none.
            found = find(test);
            return found.id != 0;
        },
        bound);
    return found;
}

QRect JourneyDisplay::geometry(WindowId id) const
{
    XWindowAttributes attributes;
    if (!display_ || !id || !XGetWindowAttributes(display_, id, &attributes) || attributes.map_state != IsViewable)
        return {};
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(display_, id, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return QRect(x, y, attributes.width, attributes.height);
}

bool JourneyDisplay::pointerHeld() const
{
    if (!display_)
        return false;
    // A grab of our own succeeds only when no other client holds the
    // pointer; it is let go at once.
    const int result = XGrabPointer(
        display_, DefaultRootWindow(display_), False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    // Success means that nobody held the pointer, and this grab must end or it would itself keep
    // input from the programs.
    if (result == GrabSuccess) {
        XUngrabPointer(display_, CurrentTime);
        XFlush(display_);
    }
    return result == AlreadyGrabbed || result == GrabFrozen;
}

bool JourneyDisplay::hasKeyboardFocus(WindowId id) const
{
    if (!display_ || !id)
        return false;
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    const ::Window root = DefaultRootWindow(display_);
    // Climbs from the focused window towards the root, since the focus is often on a window inside
    // the one asked about. No focus (0) and PointerRoot are not real windows, so they end the
    // walk.
    while (focus && focus != root && focus != PointerRoot) {
        if (focus == id)
            return true;
        ::Window rootOut = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        // A window that closes during the climb counts as not focused.
        if (!XQueryTree(display_, focus, &rootOut, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        focus = parent;
    }
    return false;
}

void JourneyDisplay::flush() const
{
    // Waits for the server to work through the queue, including the delays given to XTest events,
    // so a click returns only after its hold time.
    XSync(display_, False);
}

void JourneyDisplay::move(QPoint at) const
{
    // Screen -1 stands for the screen the pointer is on now.
    XTestFakeMotionEvent(display_, -1, at.x(), at.y(), 0);
    flush();
}

void JourneyDisplay::click(QPoint at, int button) const
{
    move(at);
    XTestFakeButtonEvent(display_, button, True, 0);
    // Held as a hand holds it: the server lets the button up a moment later.
    // A press and release of one instant, read by a busy program together
    // with the pointer's next move, is no click to Qt.
    XTestFakeButtonEvent(display_, button, False, kClickHoldMs);
    flush();
}

void JourneyDisplay::press(QPoint at, int button) const
{
    // The button stays down after this returns, for the whole desktop, until release() is called
    // with the same button.
    move(at);
    XTestFakeButtonEvent(display_, button, True, 0);
    flush();
}

void JourneyDisplay::release(int button) const
{
    XTestFakeButtonEvent(display_, button, False, 0);
    flush();
}

void JourneyDisplay::doubleClick(QPoint at) const
{
    move(at);
    // One move serves both clicks, so they fall on the same point, and together they last about 60
    // ms.
    for (int i = 0; i < 2; ++i) {
        XTestFakeButtonEvent(display_, 1, True, 0);
        XTestFakeButtonEvent(display_, 1, False, kClickHoldMs);
    }
    flush();
}

void JourneyDisplay::wheel(QPoint at, int steps) const
{
    move(at);
    // X11 reports the wheel as buttons: 4 is up and 5 is down. Steps of -3 press button 5 three
    // times, and 0 only moves the pointer.
    const unsigned button = steps > 0 ? 4 : 5;
    for (int i = 0; i < std::abs(steps); ++i) {
        XTestFakeButtonEvent(display_, button, True, 0);
        XTestFakeButtonEvent(display_, button, False, 0);
    }
    flush();
}

void JourneyDisplay::drag(QPoint from, QPoint to) const
{
    move(from);
    XTestFakeButtonEvent(display_, 1, True, 0);
    flush();
    // In steps, as a hand moves: widgets that follow the motion see each one.
    constexpr int kSteps = 10;
    // Multiplied before it is divided, so the last step lands exactly on the target: from (0,0) to
    // (100,50) the steps are (10,5), (20,10) and so on to (100,50). Each move waits for the
    // server, which keeps the steps apart as separate motions.
    for (int i = 1; i <= kSteps; ++i)
        move(from + (to - from) * i / kSteps);
    XTestFakeButtonEvent(display_, 1, False, 0);
    flush();
}

void JourneyDisplay::key(const std::string& name, const std::vector<std::string>& modifiers) const
{
    std::vector<KeyCode> held;
    for (const std::string& modifier : modifiers) {
        const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(modifier.c_str()));
        XTestFakeKeyEvent(display_, code, True, 0);
        held.push_back(code);
    }
    // Shift is not added here: a symbol on a key's shifted level needs "Shift_L" among the
    // modifiers, unlike in type().
    const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(name.c_str()));
    XTestFakeKeyEvent(display_, code, True, 0);
    XTestFakeKeyEvent(display_, code, False, 0);
    // Let go in the reverse order, as nested keys are, so that none stays down for later input.
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        XTestFakeKeyEvent(display_, *it, False, 0);
    flush();
}

void JourneyDisplay::type(const std::string& text) const
{
    const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
    for (const char c : text) {
        // For printable ASCII the key symbol has the character's own code, so 'a' is 0x61; a line
        // break has no such symbol and becomes Return.
        const KeySym sym = c == ' ' ? XK_space : c == '\n' ? XK_Return : KeySym(static_cast<unsigned char>(c));
        const KeyCode code = XKeysymToKeycode(display_, sym);
        // A character that no key of the current layout gives is left out.
        if (!code)
            continue;
        // The symbol on the key's shifted level needs Shift held.
        const bool shifted = XkbKeycodeToKeysym(display_, code, 0, 0) != sym;
        // 'A' is on the key whose plain level gives 'a', so the two differ and Shift is held; for
        // 'a' itself they are equal. Shift is pressed anew for each character that needs it.
        if (shifted)
            XTestFakeKeyEvent(display_, shift, True, 0);
        XTestFakeKeyEvent(display_, code, True, 0);
        XTestFakeKeyEvent(display_, code, False, 0);
        if (shifted)
            XTestFakeKeyEvent(display_, shift, False, 0);
    }
    flush();
}

bool JourneyDisplay::numLockOn() const
{
    unsigned state = 0;
    XkbGetIndicatorState(display_, XkbUseCoreKbd, &state);
    // NumLock is the second indicator on the server's keyboard.
    return state & 0x2;
}

void JourneyDisplay::setNumLock(bool on) const
{
    // The key toggles the light, so it is pressed only when the state differs.
    if (numLockOn() != on)
        key("Num_Lock");
    waitUntil([&] { return numLockOn() == on; }, std::chrono::seconds(5));
}

QImage JourneyDisplay::grab(QRect area) const
{
    // The server refuses an area that reaches beyond the screen, so it is cut first: x from -10
    // with width 50 becomes x from 0 with width 40. The picture may thus be smaller than asked
    // for, and its first pixel is that of the cut area.
    area &= QRect(QPoint(0, 0), screenSize());
    if (!display_ || area.isEmpty())
        return {};
    // Taken from the root, so the picture shows whatever lies over the area, not one window's own
    // content.
    XImage* image = XGetImage(
        display_, DefaultRootWindow(display_), area.x(), area.y(), area.width(), area.height(), AllPlanes, ZPixmap);
    if (!image)
        return {};
    QImage out(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        // The low 24 bits are taken as red, green and blue, and the alpha byte is set to opaque:
        // 0x336699 becomes 0xff336699.
        for (int x = 0; x < area.width(); ++x)
            line[x] = 0xff000000u | (XGetPixel(image, x, y) & 0xffffffu);
    }
    XDestroyImage(image);
    return out;
}

QRgb JourneyDisplay::pixel(QPoint at) const
{
    const QImage one = grab(QRect(at, QSize(1, 1)));
    // Pixels from grab() are opaque, so 0 can only mean that nothing was read; black is
    // 0xff000000.
    return one.isNull() ? 0 : one.pixel(0, 0);
}

bool JourneyDisplay::waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound)
{
    const auto end = Clock::now() + bound;
    for (;;) {
        // Tested before the clock is read, so the condition runs at least once, even with a bound
        // of 0, and once more after the last sleep. The wait can therefore pass the bound by a
        // little over 50 ms, plus the time the condition takes.
        if (condition())
            return true;
        if (Clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool JourneyDisplay::trayAvailable() const
{
    if (!display_)
        return false;
    // A tray host announces itself by owning a selection named after the screen, such as
    // _NET_SYSTEM_TRAY_S0 for screen 0; no owner means no tray.
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display_));
    return XGetSelectionOwner(display_, XInternAtom(display_, name.c_str(), False)) != 0;
}

bool nearColour(QRgb colour, int r, int g, int b, int tolerance)
{
    // The limit itself still passes: with a tolerance of 40, a wanted red of 200 accepts 160 to
    // 240. All three channels must pass, and alpha is ignored.
    return std::abs(qRed(colour) - r) <= tolerance && std::abs(qGreen(colour) - g) <= tolerance
        && std::abs(qBlue(colour) - b) <= tolerance;
}
