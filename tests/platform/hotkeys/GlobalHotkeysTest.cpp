/*
 * Checks the virtual-key conversions, then drives system-wide hotkeys through a running X server.
 * The hotkey cases register through GlobalHotkeys and use a second connection, OtherClient, to
 * press keys or to hold a rival grab. Where a press is expected to arrive, the case registers
 * first, presses next and then waits on the descriptor in waitForMessages. Lock state lives in the
 * server and outlasts a test, so a case that changes it has to put it back.
 */
#include "platform/hotkeys/GlobalHotkeys.h"
#include "platform/hotkeys/VirtualKeys.h"

// GoogleTest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "tests/support/XTestChord.h"

#include <poll.h>

namespace {

// A second client of the same display: presses keys with XTest, or holds a
// grab of its own as another program would.
class OtherClient {
public:
    OtherClient() : display(XOpenDisplay(nullptr)) { }
    ~OtherClient()
    {
        if (display)
            XCloseDisplay(display);
    }

    void press(const std::vector<unsigned long>& keysyms) { typeChord(display, keysyms); }

    void grab(unsigned long keysym, unsigned mask)
    {
        XGrabKey(display, XKeysymToKeycode(display, keysym), mask, DefaultRootWindow(display), False, GrabModeAsync,
                 GrabModeAsync);
        // XGrabKey only queues the request. Without the sync, a registration sent over another
        // connection could reach the server first and succeed.
        XSync(display, False);
    }

    Display* display;
};

// Waits for the connection to become readable, then collects the presses.
std::vector<GlobalHotkeys::Message> waitForMessages(GlobalHotkeys& keys, int timeoutMs = 5000)
{
    // Messages already read from the socket would not wake poll, so they are taken before the
    // first wait.
    std::vector<GlobalHotkeys::Message> messages = keys.takeMessages();
    while (messages.empty()) {
        pollfd pfd {keys.fd(), POLLIN, 0};
        // A timeout gives 0 and an error -1; both return an empty list, which fails the caller's
        // size check. The timeout starts again on each round.
        if (poll(&pfd, 1, timeoutMs) <= 0)
            break;
        messages = keys.takeMessages();
    }
    return messages;
}

constexpr int kCtrlAlt = hotkeys::kModControl | hotkeys::kModAlt;

} // namespace

TEST(VirtualKeys, MapsTheKeyRunsAndSingleKeys)
{
    struct Case {
        int virtualKey;
        unsigned long keysym;
    };
    // Both ends of each run are tested: 0x70 to 0x7B are the twelve keys F1 to F12. Letters give
    // the lower-case keysym, and codes without a key give NoSymbol.
    const Case cases[] = {
        {'A', XK_a}, {'Z', XK_z}, {'0', XK_0}, {'9', XK_9}, {0x70, XK_F1}, {0x7B, XK_F12}, {0x60, XK_KP_0},
        {0x20, XK_space}, {0x2E, XK_Delete}, {0xBC, XK_comma}, {0x07, NoSymbol}, {0, NoSymbol},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hotkeys::keysymForVirtualKey(c.virtualKey), c.keysym) << "virtual key " << c.virtualKey;
}

TEST(VirtualKeys, ModifierFlagsRoundTripThroughTheX11Mask)
{
    // Sixteen values cover every mix of four flag bits, so a flag lost or swapped on the way shows
    // up.
    for (int flags = 0; flags < 16; ++flags)
        EXPECT_EQ(hotkeys::modifiersForX11(hotkeys::x11ModifiersFor(flags)), flags);
    EXPECT_EQ(hotkeys::modifiersForX11(LockMask | Mod2Mask), 0);
}

TEST(GlobalHotkeys, PressedCombinationArrivesWithItsIdModifiersAndKey)
{
    GlobalHotkeys keys;
    ASSERT_TRUE(keys.connected());
    const int id = keys.atomFor("hot_key_show_main_window");
    ASSERT_NE(id, 0);
    ASSERT_TRUE(keys.registerHotkey(id, kCtrlAlt, 'S'));

    OtherClient other;
    other.press({XK_Control_L, XK_Alt_L, XK_s});
    const auto messages = waitForMessages(keys);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].id, id);
    EXPECT_EQ(messages[0].modifiers, kCtrlAlt);
    EXPECT_EQ(messages[0].virtualKey, 'S');
}

TEST(GlobalHotkeys, FiresWhileCapsLockIsOn)
{
    GlobalHotkeys keys;
    const int id = keys.atomFor("hot_key_minimize_app");
    ASSERT_TRUE(keys.registerHotkey(id, hotkeys::kModControl, 0x71));
    OtherClient other;
    // An X grab matches the modifier state exactly: with the lock on, Ctrl+F2 carries ControlMask
    // | LockMask, which a grab for ControlMask alone misses. The last press below unlocks again
    // for later tests.
    other.press({XK_Caps_Lock});
    other.press({XK_Control_L, XK_F2});
    other.press({XK_Caps_Lock});
    const auto messages = waitForMessages(keys);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].id, id);
}

TEST(GlobalHotkeys, CombinationHeldByAnotherClientIsRefusedAndLeavesNothingGrabbed)
{
    OtherClient other;
    other.grab(XK_k, ControlMask | Mod1Mask);

    GlobalHotkeys keys;
    const int id = keys.atomFor("hot_key_show_slave_window");
    EXPECT_FALSE(keys.registerHotkey(id, kCtrlAlt, 'K'));

    // Once the other client lets go, the same combination registers.
    XUngrabKey(other.display, XKeysymToKeycode(other.display, XK_k), ControlMask | Mod1Mask,
               DefaultRootWindow(other.display));
    XSync(other.display, False);
    // Reusing the id also shows that the refused attempt did not keep it.
    EXPECT_TRUE(keys.registerHotkey(id, kCtrlAlt, 'K'));
}

TEST(GlobalHotkeys, RefusesWhatCannotBeGrabbed)
{
    GlobalHotkeys keys;
    EXPECT_FALSE(keys.registerHotkey(1, 0, 0)) << "no key at all";
    EXPECT_FALSE(keys.registerHotkey(2, kCtrlAlt, 0x07)) << "a virtual key without a symbol";
    ASSERT_TRUE(keys.registerHotkey(3, kCtrlAlt, 'J'));
    // The key differs from the first one, so the refusal comes from the id and not from a clash of
    // grabs.
    EXPECT_FALSE(keys.registerHotkey(3, kCtrlAlt, 'L')) << "an id in use";
}

TEST(GlobalHotkeys, UnregisteredKeyNoLongerFiresAndIsFreeForOthers)
{
    GlobalHotkeys keys;
    ASSERT_TRUE(keys.registerHotkey(7, kCtrlAlt, 'U'));
    keys.unregisterHotkey(7);

    GlobalHotkeys second;
    EXPECT_TRUE(second.registerHotkey(7, kCtrlAlt, 'U'));
    OtherClient other;
    other.press({XK_Control_L, XK_Alt_L, XK_u});
    EXPECT_EQ(waitForMessages(second).size(), 1u);
    // Checked after the second instance has its message, when the server has surely handled the
    // press; earlier, an empty list would prove little.
    EXPECT_TRUE(keys.takeMessages().empty());
}
