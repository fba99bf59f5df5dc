#pragma once

#include <set>
#include <unordered_map>
#include <vector>

typedef struct _XDisplay Display;

// The live-effect window's quick keys: listens, without any grab, to the
// raw key events of the whole display (XInput2 on the root window), so every
// key still reaches the program that has the focus. Only the plain digits of
// the main keyboard and the keypad and F9 come out: a digit pressed with
// Shift, Ctrl, Alt or a logo key held, F9 with Alt, and auto-repeats of a
// held key are dropped. The keypad gives digits only while NumLock is on;
// with NumLock off its keys are navigation keys (End, Down, ...). Key values are never written anywhere. X11 only:
// without an X display, or without XInput 2.2, connected() is false and
// nothing comes out. One thread only.
class QuickKeyListener {
public:
    enum class Action { Ignored, Digit, Stop };
    struct Key {
        Action action = Action::Ignored;
        int digit = -1; // 0..9 for Action::Digit
        bool operator==(const Key&) const = default;
    };

    // Opens the display named by DISPLAY (or `displayName` when given).
    explicit QuickKeyListener(const char* displayName = nullptr);
    ~QuickKeyListener();
    QuickKeyListener(const QuickKeyListener&) = delete;
    QuickKeyListener& operator=(const QuickKeyListener&) = delete;

    bool connected() const { return m_display != nullptr; }
    // Readable when key events wait; -1 without a display.
    int fd() const;

    // The digits and stops among the events waiting, without blocking.
    std::vector<Key> takeKeys();

    // The rule for one raw event of a key code (also for tests); `numLock`
    // is the NumLock state when the key went down.
    Key onRawKey(unsigned keycode, bool press, bool numLock = true);

private:
    enum class Kind { Other, Digit, KeypadDigit, Stop, Modifier, Alt };
    struct KeyClass {
        Kind kind = Kind::Other;
        int digit = -1;
    };

    void readKeyboardMap();
    void seedHeldKeys();
    KeyClass classOf(unsigned keycode) const;
    bool modifierHeld(bool altOnly) const;
    bool numLockOn() const;

    Display* m_display = nullptr;
    int m_xiOpcode = -1;
    unsigned m_numLockMask = 0;
    std::unordered_map<unsigned, KeyClass> m_classes;
    std::set<unsigned> m_down;
};
