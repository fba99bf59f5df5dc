#pragma once

#include <QString>

// One global hot key as the settings keep it. Key and modifier both 0 mean
// that nothing is assigned.
struct HotkeyItem {
    int modifier = 0; // modifier flags as the registration takes them
    int key = 0; // virtual-key code
    QString text; // the combination as shown to the user, or unassignedText()
    bool changed = false; // set by SettingConfig::setHotkey, consulted by saveHotkeys

    // The stored mark of an unassigned key, the same in every language; a
    // screen shows its translation instead.
    static QString unassignedText() { return QStringLiteral("None"); }
    bool unassigned() const { return text == unassignedText(); }
};
