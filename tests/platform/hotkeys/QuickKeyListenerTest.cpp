#include "platform/hotkeys/QuickKeyListener.h"

// GoogleTest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "tests/support/XTestChord.h"

#include <poll.h>

#include <string>
#include <vector>

namespace {

using Key = QuickKeyListener::Key;
using Action = QuickKeyListener::Action;

// Another client of the display: types with XTest, and owns a window that
// holds the keyboard focus as the program in front would.
class Typist {
public:
    Typist()
        : display(XOpenDisplay(nullptr))
    {
    }
    ~Typist()
    {
        if (display)
            XCloseDisplay(display);
    }

    unsigned code(unsigned long keysym) const { return XKeysymToKeycode(display, keysym); }

    void down(unsigned long keysym) { XTestFakeKeyEvent(display, code(keysym), True, CurrentTime); }
    void up(unsigned long keysym) { XTestFakeKeyEvent(display, code(keysym), False, CurrentTime); }

    void chord(const std::vector<unsigned long>& keysyms) { typeChord(display, keysyms); }

    // Locks or unlocks NumLock as its key would, and waits for the server.
    void setNumLock(bool on)
    {
        const unsigned mask = XkbKeysymToModifiers(display, XK_Num_Lock);
        XkbLockModifiers(display, XkbUseCoreKbd, mask, on ? mask : 0);
        XSync(display, False);
    }

    Display* display;
};

// Collects what the listener reports until `marker` (a stop key pressed
// last) arrives, so no case waits on a clock.
std::vector<Key> collectUntilStop(QuickKeyListener& listener)
{
    std::vector<Key> all;
    for (;;) {
        for (const Key& key : listener.takeKeys()) {
            if (key.action == Action::Stop)
                return all;
            all.push_back(key);
        }
        pollfd pfd {listener.fd(), POLLIN, 0};
        if (poll(&pfd, 1, 10000) <= 0)
            return all;
    }
}

} // namespace

TEST(QuickKeyListener, PlainDigitsOfBothKeyboardsAndNothingElse)
{
    QuickKeyListener listener;
    ASSERT_TRUE(listener.connected());
    Typist typist;
    ASSERT_NE(typist.display, nullptr);

    struct Case {
        const char* what;
        bool numLock;
        std::vector<unsigned long> keys;
        std::vector<Key> expected;
    };
    // The keypad's digit keys are one key code each: KP_1 and KP_End name
    // the same key, which NumLock makes a digit or a navigation key.
    const Case cases[] = {
        {"1", false, {XK_1}, {{Action::Digit, 1}}},
        {"1 with NumLock on", true, {XK_1}, {{Action::Digit, 1}}},
        {"keypad 1 with NumLock on", true, {XK_KP_1}, {{Action::Digit, 1}}},
        {"keypad End with NumLock off", false, {XK_KP_End}, {}},
        {"0", false, {XK_0}, {{Action::Digit, 0}}},
        {"keypad 0 with NumLock on", true, {XK_KP_0}, {{Action::Digit, 0}}},
        {"keypad Insert with NumLock off", false, {XK_KP_Insert}, {}},
        {"9", false, {XK_9}, {{Action::Digit, 9}}},
        {"Alt+1", false, {XK_Alt_L, XK_1}, {}},
        {"Ctrl+1", false, {XK_Control_L, XK_1}, {}},
        {"Shift+keypad 1 with NumLock on", true, {XK_Shift_L, XK_KP_1}, {}},
        {"a letter", false, {XK_a}, {}},
        {"F8", false, {XK_F8}, {}},
        {"Alt+F9 is not a stop", false, {XK_Alt_L, XK_F9}, {}},
    };
    for (const Case& c : cases) {
        typist.setNumLock(c.numLock);
        typist.chord(c.keys);
        typist.chord({XK_F9});
        EXPECT_EQ(collectUntilStop(listener), c.expected) << c.what;
    }
}

TEST(QuickKeyListener, AHeldDigitCountsOnce)
{
    QuickKeyListener listener;
    ASSERT_TRUE(listener.connected());
    Typist typist;
    // The repeats a held key sends are presses without a release between.
    typist.down(XK_3);
    typist.down(XK_3);
    typist.down(XK_3);
    typist.up(XK_3);
    typist.chord({XK_3});
    typist.chord({XK_F9});
    const std::vector<Key> expected {{Action::Digit, 3}, {Action::Digit, 3}};
    EXPECT_EQ(collectUntilStop(listener), expected);
}

TEST(QuickKeyListener, TheKeyStillReachesTheFocusedWindow)
{
    QuickKeyListener listener;
    ASSERT_TRUE(listener.connected());
    Typist typist;
    Display* app = XOpenDisplay(nullptr);
    ASSERT_NE(app, nullptr);
    const Window window = XCreateSimpleWindow(app, DefaultRootWindow(app), 0, 0, 100, 100, 0, 0, 0);
    XSelectInput(app, window, KeyPressMask | StructureNotifyMask);
    XMapWindow(app, window);
    XEvent event;
    do
        XNextEvent(app, &event);
    while (event.type != MapNotify);
    XSetInputFocus(app, window, RevertToParent, CurrentTime);
    XSync(app, False);

    typist.chord({XK_1});
    typist.chord({XK_F9});
    const std::vector<Key> expected {{Action::Digit, 1}};
    EXPECT_EQ(collectUntilStop(listener), expected);

    do
        XNextEvent(app, &event);
    while (event.type != KeyPress);
    EXPECT_EQ(XLookupKeysym(&event.xkey, 0), static_cast<KeySym>(XK_1));
    XDestroyWindow(app, window);
    XCloseDisplay(app);
}

TEST(QuickKeyListener, WithoutADisplayNothingComesOut)
{
    QuickKeyListener listener(":4242");
    EXPECT_FALSE(listener.connected());
    EXPECT_EQ(listener.fd(), -1);
    EXPECT_TRUE(listener.takeKeys().empty());
}
