/*
 * Stateless translation between stored hot key values and X11. Keys in consecutive runs are
 * converted by arithmetic, the others through a table searched in order. The two modifier
 * functions mirror each other over four bits, so a combination of those flags survives the trip to
 * X11 and back.
 */
#include "platform/hotkeys/VirtualKeys.h"

#include <X11/X.h>
#include <X11/keysym.h>

namespace hotkeys {

namespace {

struct KeyRow {
    int virtualKey;
    unsigned long keysym;
};

// Keys outside the letter, digit, function and keypad-digit runs.
constexpr KeyRow kSingleKeys[] = {
    {0x08, XK_BackSpace},
    {0x09, XK_Tab},
    {0x0D, XK_Return},
    {0x13, XK_Pause},
    {0x1B, XK_Escape},
    {0x20, XK_space},
    {0x21, XK_Prior},
    {0x22, XK_Next},
    {0x23, XK_End},
    {0x24, XK_Home},
    {0x25, XK_Left},
    {0x26, XK_Up},
    {0x27, XK_Right},
    {0x28, XK_Down},
    {0x2C, XK_Print},
    {0x2D, XK_Insert},
    {0x2E, XK_Delete},
    {0x6A, XK_KP_Multiply},
    {0x6B, XK_KP_Add},
    {0x6D, XK_KP_Subtract},
    {0x6E, XK_KP_Decimal},
    {0x6F, XK_KP_Divide},
    {0xBA, XK_semicolon},
    {0xBB, XK_equal},
    {0xBC, XK_comma},
    {0xBD, XK_minus},
    {0xBE, XK_period},
    {0xBF, XK_slash},
    {0xC0, XK_grave},
    {0xDB, XK_bracketleft},
    {0xDC, XK_backslash},
    {0xDD, XK_bracketright},
    {0xDE, XK_apostrophe},
};

} // namespace

// Both sides number these runs consecutively, so an offset is enough. 'C' is 2 past 'A' and gives
// XK_c, the lowercase symbol; 0x65 gives XK_KP_5; 0x87 is 23 past 0x70 and gives XK_F24.
unsigned long keysymForVirtualKey(int virtualKey)
{
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return XK_a + static_cast<unsigned long>(virtualKey - 'A');
    if (virtualKey >= '0' && virtualKey <= '9')
        return XK_0 + static_cast<unsigned long>(virtualKey - '0');
    if (virtualKey >= 0x60 && virtualKey <= 0x69)
        return XK_KP_0 + static_cast<unsigned long>(virtualKey - 0x60);
    if (virtualKey >= 0x70 && virtualKey <= 0x87)
        return XK_F1 + static_cast<unsigned long>(virtualKey - 0x70);
    for (const KeyRow& row : kSingleKeys) {
        if (row.virtualKey == virtualKey)
            return row.keysym;
    }
    return NoSymbol;
}

// Alt is taken as Mod1 and the logo key as Mod4 without asking the server's modifier map. Flags 3,
// Alt and Control, give 0x8 | 0x4 = 0xC.
unsigned x11ModifiersFor(int modifiers)
{
    unsigned mask = 0;
    if (modifiers & kModAlt)
        mask |= Mod1Mask;
    if (modifiers & kModControl)
        mask |= ControlMask;
    if (modifiers & kModShift)
        mask |= ShiftMask;
    if (modifiers & kModWin)
        mask |= Mod4Mask;
    return mask;
}

// Bits outside the four masks fall away: Control with Mod2 is 0x14 and gives 2.
int modifiersForX11(unsigned state)
{
    int modifiers = 0;
    if (state & Mod1Mask)
        modifiers |= kModAlt;
    if (state & ControlMask)
        modifiers |= kModControl;
    if (state & ShiftMask)
        modifiers |= kModShift;
    if (state & Mod4Mask)
        modifiers |= kModWin;
    return modifiers;
}

} // namespace hotkeys
