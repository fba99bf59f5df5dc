/*
 * Turns X key grabs into hot key messages. registerHotkey() translates a virtual key and flags
 * into a keycode and mask, grabs that pair once for each lock-key variant and records it in
 * m_grabs. takeMessages() matches incoming presses against the same records, and
 * unregisterHotkey() releases the same variants. m_numLockMask is read once in the constructor, so
 * grabbing and releasing work from the same list.
 */
#include "platform/hotkeys/GlobalHotkeys.h"

#include "platform/hotkeys/VirtualKeys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <mutex>

namespace {

// Xlib reports a refused grab asynchronously through the process-wide error
// handler; the grab step installs this one around its round trip.
std::mutex g_errorLock;
int g_grabError = 0;

// Xlib's default handler ends the process on an error such as a refused grab; this one only notes
// the code.
int recordGrabError(Display*, XErrorEvent* event)
{
    g_grabError = event->error_code;
    return 0;
}

// Finds the modifier bit that carries NumLock. The map is eight rows of max_keypermod keycodes:
// with 4 to a row, a match at index 17 lies in row 4 and gives 1 << 4, which is Mod2Mask.
unsigned numLockMask(Display* display)
{
    const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
    // Unused slots of the modifier map hold 0, so a search for keycode 0 would match an empty
    // slot.
    if (numLock == 0)
        return 0;
    unsigned mask = 0;
    XModifierKeymap* map = XGetModifierMapping(display);
    if (!map)
        return 0;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < map->max_keypermod; ++i) {
            if (map->modifiermap[modifier * map->max_keypermod + i] == numLock)
                mask = 1u << modifier;
        }
    }
    XFreeModifiermap(map);
    return mask;
}

} // namespace

GlobalHotkeys::GlobalHotkeys(const char* displayName)
{
    m_display = XOpenDisplay(displayName);
    if (!m_display)
        return;
    m_root = DefaultRootWindow(m_display);
    m_numLockMask = numLockMask(m_display);
    // A held key then repeats as presses only, not release/press pairs.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(m_display, True, &supported);
}

GlobalHotkeys::~GlobalHotkeys()
{
    if (!m_display)
        return;
    unregisterAll();
    XCloseDisplay(m_display);
}

int GlobalHotkeys::fd() const
{
    return m_display ? ConnectionNumber(m_display) : -1;
}

// Passing False creates the atom when the name is new, so a first request gets a number too.
int GlobalHotkeys::atomFor(const std::string& name)
{
    if (!m_display || name.empty())
        return 0;
    return static_cast<int>(XInternAtom(m_display, name.c_str(), False));
}

// A grab matches the modifier state exactly, so each lock combination needs a grab of its own.
// With NumLock on Mod2 the variants are 0, 2, 16 and 18; without a NumLock modifier just 0 and 2.
std::vector<unsigned> GlobalHotkeys::lockVariants() const
{
    std::vector<unsigned> variants {0, LockMask};
    if (m_numLockMask != 0) {
        variants.push_back(m_numLockMask);
        variants.push_back(m_numLockMask | LockMask);
    }
    return variants;
}

bool GlobalHotkeys::grab(unsigned keycode, unsigned mask)
{
    std::lock_guard<std::mutex> guard(g_errorLock);
    // Lets errors of earlier requests reach the previous handler, so they are not taken for a
    // refusal of this grab.
    XSync(m_display, False);
    g_grabError = 0;
    XErrorHandler previous = XSetErrorHandler(recordGrabError);
    XGrabKey(m_display, static_cast<int>(keycode), mask, m_root, False, GrabModeAsync, GrabModeAsync);
    // XGrabKey only queues a request; this round trip brings back any error while our handler is
    // still installed.
    XSync(m_display, False);
    XSetErrorHandler(previous);
    return g_grabError == 0;
}

void GlobalHotkeys::ungrab(unsigned keycode, unsigned mask)
{
    XUngrabKey(m_display, static_cast<int>(keycode), mask, m_root);
}

bool GlobalHotkeys::registerHotkey(int id, int modifiers, int virtualKey)
{
    if (!m_display || (modifiers == 0 && virtualKey == 0) || m_grabs.count(id))
        return false;
    const unsigned long keysym = hotkeys::keysymForVirtualKey(virtualKey);
    if (keysym == NoSymbol)
        return false;
    const KeyCode keycode = XKeysymToKeycode(m_display, keysym);
    if (keycode == 0)
        return false;
    const unsigned mask = hotkeys::x11ModifiersFor(modifiers);

    std::vector<unsigned> done;
    for (unsigned lock : lockVariants()) {
        if (!grab(keycode, mask | lock)) {
            // Only the variants already won are released, so a refusal on the third one undoes two
            // grabs.
            for (unsigned undo : done)
                ungrab(keycode, mask | undo);
            XSync(m_display, False);
            return false;
        }
        done.push_back(lock);
    }
    m_grabs[id] = Grab {modifiers, virtualKey, keycode, mask};
    return true;
}

void GlobalHotkeys::unregisterHotkey(int id)
{
    auto it = m_grabs.find(id);
    if (it == m_grabs.end() || !m_display)
        return;
    for (unsigned lock : lockVariants())
        ungrab(it->second.keycode, it->second.mask | lock);
    XSync(m_display, False);
    m_grabs.erase(it);
}

void GlobalHotkeys::unregisterAll()
{
    // Each call erases the entry it is given, so the loop starts again from begin(). Without a
    // display the map is empty, because registerHotkey() refuses.
    while (!m_grabs.empty())
        unregisterHotkey(m_grabs.begin()->first);
}

std::vector<GlobalHotkeys::Message> GlobalHotkeys::takeMessages()
{
    std::vector<Message> messages;
    if (!m_display)
        return messages;
    // Strips lock keys and mouse buttons from the state, leaving the four bits a stored mask can
    // have. Control with CapsLock and NumLock on Mod2 arrives as 0x16 and compares as 0x4.
    const unsigned relevant = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type != KeyPress)
            continue;
        const unsigned state = event.xkey.state & relevant;
        for (const auto& [id, grab] : m_grabs) {
            if (grab.keycode == event.xkey.keycode && grab.mask == state)
                messages.push_back(Message {id, grab.modifiers, grab.virtualKey});
        }
    }
    return messages;
}
