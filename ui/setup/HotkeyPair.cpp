/*
 * Converts a key combination between Qt's modifier flags and key codes and the flags and
 * virtual-key codes a registration takes, and tells from an edit's text whether a key is still to
 * come. Both directions share two tables and use arithmetic for letters, digits and function keys.
 * The trip is not one to one: several Qt keys can share a virtual key, and the way back yields a
 * single one of them. No state is kept, and a key without a counterpart gives (0, 0).
 */
#include "ui/setup/HotkeyPair.h"

#include "platform/hotkeys/VirtualKeys.h"

#include <Qt>

namespace {

// The stored modifier flags are the ones the registration takes.
constexpr int kAlt = hotkeys::kModAlt;
constexpr int kControl = hotkeys::kModControl;
constexpr int kShift = hotkeys::kModShift;
constexpr int kLogo = hotkeys::kModWin;

struct KeyRow {
    int qtKey;
    int virtualKey;
};

// Keys outside the letter, digit and function-key runs. Shifted symbols
// stand for the key that carries them (Shift+1 arrives as "!").
constexpr KeyRow kKeys[] = {
    {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09}, {Qt::Key_Return, 0x0D}, {Qt::Key_Enter, 0x0D},
    {Qt::Key_Pause, 0x13}, {Qt::Key_Escape, 0x1B}, {Qt::Key_Space, 0x20}, {Qt::Key_PageUp, 0x21},
    {Qt::Key_PageDown, 0x22}, {Qt::Key_End, 0x23}, {Qt::Key_Home, 0x24}, {Qt::Key_Left, 0x25},
    {Qt::Key_Up, 0x26}, {Qt::Key_Right, 0x27}, {Qt::Key_Down, 0x28}, {Qt::Key_Print, 0x2C},
    {Qt::Key_Insert, 0x2D}, {Qt::Key_Delete, 0x2E}, {Qt::Key_Semicolon, 0xBA}, {Qt::Key_Colon, 0xBA},
    {Qt::Key_Equal, 0xBB}, {Qt::Key_Plus, 0xBB}, {Qt::Key_Comma, 0xBC}, {Qt::Key_Less, 0xBC},
    {Qt::Key_Minus, 0xBD}, {Qt::Key_Underscore, 0xBD}, {Qt::Key_Period, 0xBE}, {Qt::Key_Greater, 0xBE},
    {Qt::Key_Slash, 0xBF}, {Qt::Key_Question, 0xBF}, {Qt::Key_QuoteLeft, 0xC0}, {Qt::Key_AsciiTilde, 0xC0},
    {Qt::Key_BracketLeft, 0xDB}, {Qt::Key_BraceLeft, 0xDB}, {Qt::Key_Backslash, 0xDC}, {Qt::Key_Bar, 0xDC},
    {Qt::Key_BracketRight, 0xDD}, {Qt::Key_BraceRight, 0xDD}, {Qt::Key_Apostrophe, 0xDE},
    {Qt::Key_QuoteDbl, 0xDE}, {Qt::Key_Exclam, '1'}, {Qt::Key_At, '2'}, {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'}, {Qt::Key_Percent, '5'}, {Qt::Key_AsciiCircum, '6'}, {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'}, {Qt::Key_ParenLeft, '9'}, {Qt::Key_ParenRight, '0'},
};

// The keypad's own operator keys.
constexpr KeyRow kKeypadKeys[] = {
    {Qt::Key_Asterisk, 0x6A}, {Qt::Key_Plus, 0x6B}, {Qt::Key_Minus, 0x6D}, {Qt::Key_Period, 0x6E},
    {Qt::Key_Slash, 0x6F}, {Qt::Key_Enter, 0x0D},
};

// Returns 0 for a key with no code, which toRegistration turns into (0, 0). The keypad tests come
// first because Qt reports a keypad digit with the same key code as the main one plus a flag:
// Key_5 gives 0x60 + 5 = 0x65 with the flag and '5' without it. A keypad key that neither test
// knows, such as Key_Left, falls through to the shared tests.
int virtualKeyFor(int qtKey, bool keypad)
{
    if (keypad && qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return 0x60 + (qtKey - Qt::Key_0);
    if (keypad) {
        for (const KeyRow& row : kKeypadKeys) {
            if (row.qtKey == qtKey)
                return row.virtualKey;
        }
    }
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 'A' + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return '0' + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 0x70 + (qtKey - Qt::Key_F1);
    for (const KeyRow& row : kKeys) {
        if (row.qtKey == qtKey)
            return row.virtualKey;
    }
    return 0;
}

} // namespace

HotkeyPair::Pair HotkeyPair::toRegistration(const Pair& qtPair)
{
    const int qtModifiers = qtPair.first;
    // The keypad flag only helps to choose the key code; the registration's modifiers have no
    // place for it.
    const int key = virtualKeyFor(qtPair.second, (qtModifiers & Qt::KeypadModifier) != 0);
    if (key == 0)
        return {0, 0};
    int modifiers = 0;
    if (qtModifiers & Qt::AltModifier)
        modifiers |= kAlt;
    if (qtModifiers & Qt::ControlModifier)
        modifiers |= kControl;
    if (qtModifiers & Qt::ShiftModifier)
        modifiers |= kShift;
    if (qtModifiers & Qt::MetaModifier)
        modifiers |= kLogo;
    return {modifiers, key};
}

HotkeyPair::Pair HotkeyPair::toQt(const Pair& registrationPair)
{
    const int modifiers = registrationPair.first;
    const int key = registrationPair.second;
    int qtModifiers = 0;
    if (modifiers & kAlt)
        qtModifiers |= Qt::AltModifier;
    if (modifiers & kControl)
        qtModifiers |= Qt::ControlModifier;
    if (modifiers & kShift)
        qtModifiers |= Qt::ShiftModifier;
    if (modifiers & kLogo)
        qtModifiers |= Qt::MetaModifier;
    int qtKey = 0;
    if (key >= 'A' && key <= 'Z')
        qtKey = Qt::Key_A + (key - 'A');
    else if (key >= '0' && key <= '9')
        qtKey = Qt::Key_0 + (key - '0');
    else if (key >= 0x60 && key <= 0x69) {
        qtKey = Qt::Key_0 + (key - 0x60);
        // The registration form shows the keypad in the key code alone, so the flag is put back
        // here: 0x65 becomes Key_5 with KeypadModifier, which toRegistration turns into 0x65
        // again.
        qtModifiers |= Qt::KeypadModifier;
    } else if (key >= 0x70 && key <= 0x87)
        qtKey = Qt::Key_F1 + (key - 0x70);
    else {
        for (const KeyRow& row : kKeypadKeys) {
            // Both Enter keys share 0x0D; leaving it to kKeys gives Key_Return without the keypad
            // flag.
            if (row.virtualKey == key && key != 0x0D) {
                qtKey = row.qtKey;
                qtModifiers |= Qt::KeypadModifier;
            }
        }
        for (const KeyRow& row : kKeys) {
            // The first row wins, so the order in kKeys matters: 0xBB gives Key_Equal and not
            // Key_Plus, because the unshifted symbol stands before the shifted one.
            if (qtKey == 0 && row.virtualKey == key)
                qtKey = row.qtKey;
        }
    }
    if (qtKey == 0)
        return {0, 0};
    return {qtModifiers, qtKey};
}

bool HotkeyPair::isIncomplete(const QString& text)
{
    if (!text.endsWith(QLatin1Char('+')))
        return false;
    // What stands before the last "+": a modifier's name when that "+" only
    // joins it to a key still to come; a joining "+" or the blank after
    // "Num" when the "+" is the key.
    const QString before = text.chopped(1);
    // For "Ctrl+Alt+" the rest is "Ctrl+Alt", so a key is missing; a lone "+" leaves nothing
    // before it and counts as complete.
    return !before.isEmpty() && !before.endsWith(QLatin1Char('+')) && !before.endsWith(QLatin1Char(' '));
}
