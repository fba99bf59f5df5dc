#pragma once

#include <map>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

// System-wide hot keys. Each key combination is grabbed on the root window
// through an X connection of this object's own, with and without the
// NumLock and CapsLock locks, so the key fires whatever the lock state.
// A combination that another client already grabbed is refused, as a key
// that another program registered is. Presses arrive as messages carrying
// the id, the modifier flags and the virtual key, read from fd() by the
// owner's event loop. One thread only.
class GlobalHotkeys {
public:
    struct Message {
        int id = 0;
        int modifiers = 0; // flags as registered (see VirtualKeys.h)
        int virtualKey = 0;
    };

    // Opens the display named by DISPLAY (or `displayName` when given).
    explicit GlobalHotkeys(const char* displayName = nullptr);
    ~GlobalHotkeys();
    GlobalHotkeys(const GlobalHotkeys&) = delete;
    GlobalHotkeys& operator=(const GlobalHotkeys&) = delete;

    bool connected() const { return m_display != nullptr; }
    // Readable when key presses wait; -1 without a display.
    int fd() const;

    // A display-wide number for a name, the same for every client that asks
    // (an X atom); 0 without a display.
    int atomFor(const std::string& name);

    // False when modifiers and key are both 0, the key has no symbol on
    // this keyboard, the id is in use, or another client holds the
    // combination. Nothing stays grabbed after a refusal.
    bool registerHotkey(int id, int modifiers, int virtualKey);
    void unregisterHotkey(int id);
    void unregisterAll();

    // Every press waiting on the connection, without blocking.
    std::vector<Message> takeMessages();

private:
    struct Grab {
        int modifiers;
        int virtualKey;
        unsigned keycode;
        unsigned mask;
    };

    std::vector<unsigned> lockVariants() const;
    bool grab(unsigned keycode, unsigned mask);
    void ungrab(unsigned keycode, unsigned mask);

    Display* m_display = nullptr;
    unsigned long m_root = 0;
    unsigned m_numLockMask = 0;
    std::map<int, Grab> m_grabs;
};
