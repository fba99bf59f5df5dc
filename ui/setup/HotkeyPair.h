#pragma once

#include <QPair>
#include <QString>

// The two forms of one captured key combination: the edit captures Qt's
// modifier flags and key code, the settings and the global registration take
// modifier flags (1 Alt, 2 Control, 4 Shift, 8 the logo key) and a
// virtual-key code. Keys that have no virtual-key code give (0, 0), which is
// never registered.
class HotkeyPair {
public:
    using Pair = QPair<int, int>; // (modifiers, key)

    static Pair toRegistration(const Pair& qtPair);
    static Pair toQt(const Pair& registrationPair);
    // A text that ends with the "+" after a modifier holds modifiers but no
    // key yet; "Ctrl+Alt++" and "Ctrl+Alt+Num +" end with the plus key itself.
    static bool isIncomplete(const QString& text);
};
