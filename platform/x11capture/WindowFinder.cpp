/*
 * Finds application windows by walking the X window tree. Lists and point lookups start from the
 * root's children, topmost first, and go down from each to the application's window with
 * clientOf(); topLevelOf() goes the other way, from an inner window up. Both recognise the
 * application's window by its WM_STATE property, through hasState(). Windows can vanish between
 * two calls, so queries about them run between beginTrap() and errorsSince(), and a failed one
 * ends in false, 0 or an empty result.
 */
#include "platform/x11capture/WindowFinder.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace x11capture {

// Empty without a display or when the query fails, which is why topLevelWindows() and windowAt()
// need no check of their own.
std::vector<WindowId> WindowFinder::rootChildrenTopFirst()
{
    std::vector<WindowId> result;
    if (!connection_.isOpen())
        return result;
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    connection_.beginTrap();
    if (XQueryTree(connection_.display(), connection_.root(), &rootReturn, &parent, &children, &count)) {
        // The server lists children bottom first.
        for (unsigned int i = count; i-- > 0;)
            result.push_back(children[i]);
    }
    if (children)
        XFree(children);
    connection_.errorsSince();
    return result;
}

// Asks for zero bytes of the property, since only its presence matters: the type comes back as
// None when the window has no WM_STATE. A window that is already gone counts as having none.
bool WindowFinder::hasState(WindowId window)
{
    static thread_local Atom wmState = 0;
    Display* display = connection_.display();
    if (!wmState)
        wmState = XInternAtom(display, "WM_STATE", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    connection_.beginTrap();
    const int status = XGetWindowProperty(
        display, window, wmState, 0, 0, False, AnyPropertyType, &type, &format, &items, &after, &data);
    const bool failed = connection_.errorsSince();
    if (data)
        XFree(data);
    return status == Success && !failed && type != None;
}

WindowId WindowFinder::clientOf(WindowId frame)
{
    // A window manager reparents an application's window into a frame; the
    // application's own window is the one carrying WM_STATE. Without a
    // window manager the root's child is the application's window itself.
    if (hasState(frame))
        return frame;
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    WindowId found = 0;
    connection_.beginTrap();
    const Status ok = XQueryTree(connection_.display(), frame, &rootReturn, &parent, &children, &count);
    // Closed before the loop, because hasState() opens a trap of its own for each child.
    connection_.errorsSince();
    if (ok) {
        for (unsigned int i = count; i-- > 0 && !found;) {
            if (hasState(children[i]))
                found = children[i];
        }
    }
    if (children)
        XFree(children);
    // Looks only one level below the frame. With no marked child the frame itself is the answer,
    // so the result is not 0 for a real window.
    return found ? found : frame;
}

// Gives the window's area with its border, edges inclusive. The position is relative to the
// parent, so it is a screen position only for children of the root, which is how both callers use
// it.
bool WindowFinder::viewableArea(WindowId window, ScreenRect& outer)
{
    XWindowAttributes attributes {};
    connection_.beginTrap();
    const Status ok = XGetWindowAttributes(connection_.display(), window, &attributes);
    if (connection_.errorsSince() || !ok)
        return false;
    // InputOnly windows draw nothing, so they must not count as lying over others.
    if (attributes.map_state != IsViewable || attributes.c_class != InputOutput)
        return false;
    outer.left = attributes.x;
    outer.top = attributes.y;
    // At x = 10, width 100 and border 1 the right edge is 10 + 100 + 2 - 1 = 111.
    outer.right = attributes.x + attributes.width + 2 * attributes.border_width - 1;
    outer.bottom = attributes.y + attributes.height + 2 * attributes.border_width - 1;
    return true;
}

std::vector<WindowEntry> WindowFinder::topLevelWindows()
{
    std::vector<WindowEntry> result;
    for (WindowId child : rootChildrenTopFirst()) {
        ScreenRect outer;
        if (!viewableArea(child, outer))
            continue;
        WindowEntry entry;
        entry.window = clientOf(child);
        // The frame was viewable, but the window inside may be unmapped or gone by now; such an
        // entry is left out.
        if (!clientRect(entry.window, entry.client))
            continue;
        entry.title = title(entry.window);
        result.push_back(std::move(entry));
    }
    return result;
}

WindowId WindowFinder::windowAt(int x, int y, WindowId excluded)
{
    for (WindowId child : rootChildrenTopFirst()) {
        ScreenRect outer;
        if (!viewableArea(child, outer))
            continue;
        // Tested before clientOf(), which costs further round trips to the server.
        if (x < outer.left || x > outer.right || y < outer.top || y > outer.bottom)
            continue;
        const WindowId client = clientOf(child);
        // Compares both, so the caller may pass the application's window or its frame. The search
        // then goes on with the windows below it.
        if (child == excluded || client == excluded)
            continue;
        return client;
    }
    return 0;
}

bool WindowFinder::clientRect(WindowId window, ScreenRect& rect)
{
    if (!connection_.isOpen() || !window)
        return false;
    Display* display = connection_.display();
    XWindowAttributes attributes {};
    connection_.beginTrap();
    const Status ok = XGetWindowAttributes(display, window, &attributes);
    int rootX = 0, rootY = 0;
    Window child = 0;
    const Bool translated
        = ok && XTranslateCoordinates(display, window, connection_.root(), 0, 0, &rootX, &rootY, &child);
    if (connection_.errorsSince() || !ok || !translated || attributes.map_state != IsViewable)
        return false;
    rect.left = rootX;
    rect.top = rootY;
    // Inclusive edge: a window at 100 with width 800 ends at 899.
    rect.right = rootX + attributes.width - 1;
    rect.bottom = rootY + attributes.height - 1;
    return true;
}

// Also true for an unmapped window, unlike clientRect(), which wants it viewable.
bool WindowFinder::exists(WindowId window)
{
    if (!connection_.isOpen() || !window)
        return false;
    XWindowAttributes attributes {};
    connection_.beginTrap();
    const Status ok = XGetWindowAttributes(connection_.display(), window, &attributes);
    return !connection_.errorsSince() && ok;
}

std::string WindowFinder::title(WindowId window)
{
    if (!connection_.isOpen() || !window)
        return {};
    Display* display = connection_.display();
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string result;
    connection_.beginTrap();
    // The length counts units of 4 bytes, so at most 4096 bytes of the title are read. Success
    // alone does not mean that the property is there, hence the checks of type and format.
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &items, &after, &data)
            == Success
        && data && type == utf8 && format == 8)
        result.assign(reinterpret_cast<char*>(data), items);
    if (data)
        XFree(data);
    // Windows that don't set the UTF-8 name may still have the older WM_NAME, which XFetchName
    // reads. With neither, the title is empty.
    if (result.empty()) {
        char* name = nullptr;
        if (XFetchName(display, window, &name) && name)
            result = name;
        if (name)
            XFree(name);
    }
    connection_.errorsSince();
    return result;
}

WindowId WindowFinder::topLevelOf(WindowId window)
{
    if (!connection_.isOpen() || !window)
        return 0;
    Display* display = connection_.display();
    const Window root = connection_.root();
    Window current = window;
    // Climbs until a window carries WM_STATE or sits directly under the root, where clientOf()
    // decides. From a button inside a framed application the first turn moves up to the
    // application's window and the second returns it, before the frame is reached. The limit of 64
    // levels keeps the climb finite; beyond it the answer is 0.
    for (int depth = 0; depth < 64; ++depth) {
        Window rootReturn = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        connection_.beginTrap();
        const Status ok = XQueryTree(display, current, &rootReturn, &parent, &children, &count);
        const bool failed = connection_.errorsSince();
        if (children)
            XFree(children);
        if (!ok || failed)
            return 0;
        if (parent == root || parent == 0)
            return clientOf(current);
        if (hasState(current))
            return current;
        current = parent;
    }
    return 0;
}

WindowId WindowFinder::activeWindow()
{
    if (!connection_.isOpen())
        return 0;
    Display* display = connection_.display();
    // True means the atom is not created: None says that nobody on this server has used the name,
    // and the input focus is asked instead.
    const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", True);
    if (active != None) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        WindowId window = 0;
        connection_.beginTrap();
        if (XGetWindowProperty(
                display, connection_.root(), active, 0, 1, False, XA_WINDOW, &type, &format, &items, &after, &data)
                == Success
            && data && items == 1 && format == 32)
            window = *reinterpret_cast<unsigned long*>(data);
        if (data)
            XFree(data);
        connection_.errorsSince();
        if (window)
            return topLevelOf(window);
    }
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    // Neither value names a window: None means no focus, PointerRoot that the focus follows the
    // pointer.
    if (focus == None || focus == PointerRoot)
        return 0;
    // The focus may lie on an inner window, so it is taken up to the application's own.
    return topLevelOf(focus);
}

} // namespace x11capture
