/*
 * Picks the quick keys out of the display's raw key events. The constructor selects raw presses
 * and releases, sorts the keycodes into m_classes and fills m_down with the keys already held.
 * takeKeys() then drains the connection and passes key changes to onRawKey(), which updates m_down
 * and decides what comes out. Raw events bring no modifier state, so m_down is what tells whether
 * Shift or Alt is held, and it needs the releases as much as the presses.
 */
#include "platform/hotkeys/QuickKeyListener.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

QuickKeyListener::QuickKeyListener(const char* displayName)
{
    Display* display = XOpenDisplay(displayName);
    if (!display)
        return;
    int event = 0;
    int error = 0;
    int major = 2;
    int minor = 2;
    // Raw events reach a root-window listener whatever grabs other clients
    // hold only from XInput 2.1 on; ask for 2.2.
    if (!XQueryExtension(display, "XInputExtension", &m_xiOpcode, &event, &error)
        || XIQueryVersion(display, &major, &minor) != Success || major < 2 || (major == 2 && minor < 1)) {
        // m_display is still null here, so the destructor would not close this connection.
        XCloseDisplay(display);
        return;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XIEventMask mask;
    // Listening to master devices gives one event for a key; listening to all devices would add
    // the physical keyboard's own copy.
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof(bits);
    mask.mask = bits;
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    m_display = display;
    readKeyboardMap();
    // Comes after the event selection, so a key let go after the snapshot still arrives as a
    // release and leaves m_down.
    seedHeldKeys();
    XSync(m_display, False);
}

QuickKeyListener::~QuickKeyListener()
{
    if (m_display)
        XCloseDisplay(m_display);
}

int QuickKeyListener::fd() const
{
    return m_display ? ConnectionNumber(m_display) : -1;
}

// Sorts each keycode by its symbols in the first layout group, trying the unshifted level and then
// the shifted one until a class is found. Runs again when the mapping changes, hence the clear at
// the start.
void QuickKeyListener::readKeyboardMap()
{
    m_classes.clear();
    m_numLockMask = XkbKeysymToModifiers(m_display, XK_Num_Lock);
    int minCode = 0;
    int maxCode = 0;
    XDisplayKeycodes(m_display, &minCode, &maxCode);
    for (int code = minCode; code <= maxCode; ++code) {
        KeyClass kc;
        for (unsigned level = 0; level < 2 && kc.kind == Kind::Other; ++level) {
            const KeySym sym = XkbKeycodeToKeysym(m_display, static_cast<KeyCode>(code), 0, level);
            // A main-row digit must be the unshifted symbol. Keypad digits may sit on either
            // level: a key with KP_End unshifted and KP_1 shifted falls through the first pass and
            // becomes KeypadDigit 1 in the second.
            if (level == 0 && sym >= XK_0 && sym <= XK_9) {
                kc = {Kind::Digit, static_cast<int>(sym - XK_0)};
            } else if (sym >= XK_KP_0 && sym <= XK_KP_9) {
                kc = {Kind::KeypadDigit, static_cast<int>(sym - XK_KP_0)};
            } else if (level == 0) {
                switch (sym) {
                case XK_F9:
                    kc.kind = Kind::Stop;
                    break;
                case XK_Alt_L:
                case XK_Alt_R:
                case XK_Meta_L:
                case XK_Meta_R:
                    kc.kind = Kind::Alt;
                    break;
                case XK_Shift_L:
                case XK_Shift_R:
                case XK_Control_L:
                case XK_Control_R:
                case XK_Super_L:
                case XK_Super_R:
                case XK_Hyper_L:
                case XK_Hyper_R:
                case XK_ISO_Level3_Shift:
                case XK_Mode_switch:
                    kc.kind = Kind::Modifier;
                    break;
                default:
                    break;
                }
            }
        }
        // Keys of no interest are left out; classOf() gives Kind::Other for a code it does not
        // find.
        if (kc.kind != Kind::Other)
            m_classes[static_cast<unsigned>(code)] = kc;
    }
}

void QuickKeyListener::seedHeldKeys()
{
    // A modifier held while the listener starts still counts.
    char keys[32] = {};
    XQueryKeymap(m_display, keys);
    for (unsigned code = 0; code < 256; ++code) {
        // The server returns 256 bits, one for each keycode: code 50 is bit 2 of byte 6.
        if (keys[code / 8] & (1 << (code % 8)))
            m_down.insert(code);
    }
}

QuickKeyListener::KeyClass QuickKeyListener::classOf(unsigned keycode) const
{
    const auto it = m_classes.find(keycode);
    return it == m_classes.end() ? KeyClass {} : it->second;
}

// Alt counts in both modes; altOnly leaves out the other modifiers. Classes are looked up at the
// time of the call, so held keys follow a changed keyboard map.
bool QuickKeyListener::modifierHeld(bool altOnly) const
{
    for (unsigned code : m_down) {
        const Kind kind = classOf(code).kind;
        if (kind == Kind::Alt || (!altOnly && kind == Kind::Modifier))
            return true;
    }
    return false;
}

bool QuickKeyListener::numLockOn() const
{
    // Raw events carry no modifier state: ask the server, only for keypad keys.
    XkbStateRec state {};
    // Without a NumLock modifier the answer is false, and the keypad then gives no digits.
    if (m_numLockMask == 0 || XkbGetState(m_display, XkbUseCoreKbd, &state) != Success)
        return false;
    return (state.locked_mods & m_numLockMask) != 0;
}

QuickKeyListener::Key QuickKeyListener::onRawKey(unsigned keycode, bool press, bool numLock)
{
    if (!press) {
        // Done for every key, whatever its class; a code left behind would make its next press
        // look like a repeat.
        m_down.erase(keycode);
        return {};
    }
    // The key is recorded before the modifier tests, so a digit first pressed under Shift stays
    // silent if Shift is let go while the digit repeats.
    if (!m_down.insert(keycode).second)
        return {}; // auto-repeat of a held key
    const KeyClass kc = classOf(keycode);
    switch (kc.kind) {
    case Kind::KeypadDigit:
        if (!numLock)
            return {};
        [[fallthrough]];
    case Kind::Digit:
        if (modifierHeld(false))
            return {};
        return {Action::Digit, kc.digit};
    case Kind::Stop:
        // Only Alt blocks the stop key; with Shift or Control held it still comes out.
        if (modifierHeld(true))
            return {};
        return {Action::Stop, -1};
    default:
        return {};
    }
}

std::vector<QuickKeyListener::Key> QuickKeyListener::takeKeys()
{
    std::vector<Key> keys;
    if (!m_display)
        return keys;
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == MappingNotify) {
            // Xlib's cached mapping has to be refreshed first, since readKeyboardMap() looks
            // symbols up through it.
            XRefreshKeyboardMapping(&event.xmapping);
            readKeyboardMap();
            continue;
        }
        if (event.type != GenericEvent || event.xcookie.extension != m_xiOpcode)
            continue;
        if (!XGetEventData(m_display, &event.xcookie))
            continue;
        const int type = event.xcookie.evtype;
        if (type == XI_RawKeyPress || type == XI_RawKeyRelease) {
            const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
            const bool repeat = (raw->flags & XIKeyRepeat) != 0;
            // Drops repeats the server has flagged; m_down in onRawKey() catches those that come
            // without the flag.
            if (!(repeat && type == XI_RawKeyPress)) {
                const auto code = static_cast<unsigned>(raw->detail);
                const bool press = type == XI_RawKeyPress;
                // Asking for the NumLock state costs a round trip to the server, so it is made for
                // keypad digit presses alone.
                const bool keypad = press && classOf(code).kind == Kind::KeypadDigit;
                const Key key = onRawKey(code, press, keypad && numLockOn());
                if (key.action != Action::Ignored)
                    keys.push_back(key);
            }
        }
        // Data fetched by XGetEventData() has to be released for ignored events too.
        XFreeEventData(m_display, &event.xcookie);
    }
    return keys;
}
