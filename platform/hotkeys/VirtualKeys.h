#pragma once

#include <cstdint>

// The settings keep hot keys as the registration call takes them: a
// virtual-key code and modifier flags (1 Alt, 2 Control, 4 Shift, 8 the
// logo key). These turn them into X11 key symbols and modifier masks.
namespace hotkeys {

constexpr unsigned kModAlt = 0x1;
constexpr unsigned kModControl = 0x2;
constexpr unsigned kModShift = 0x4;
constexpr unsigned kModWin = 0x8;

// The key symbol of a virtual-key code; 0 (NoSymbol) when it has none.
unsigned long keysymForVirtualKey(int virtualKey);
// The X11 modifier mask of the modifier flags; other bits are ignored.
unsigned x11ModifiersFor(int modifiers);
// The modifier flags of an X11 modifier state (lock keys ignored).
int modifiersForX11(unsigned state);

} // namespace hotkeys
