#pragma once

// Include after GoogleTest: Xlib's macros (None, Bool) would break its templates.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <vector>

// Types a key combination as a hand does on `display`: presses the keys in
// order, lets them go in reverse, and returns once the server has them all.
inline void typeChord(Display* display, const std::vector<unsigned long>& keysyms)
{
    for (unsigned long sym : keysyms)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, sym), True, CurrentTime);
    for (auto it = keysyms.rbegin(); it != keysyms.rend(); ++it)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, *it), False, CurrentTime);
    XSync(display, False);
}

// The same on a connection of its own to the default display, opened for
// the chord and closed after it. False when no display answers.
inline bool typeChord(const std::vector<unsigned long>& keysyms)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    typeChord(display, keysyms);
    XCloseDisplay(display);
    return true;
}
