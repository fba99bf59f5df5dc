#pragma once

class OvelaSetup;
class QWidget;

// Opens the settings dialog for the main screen: one dialog at a time, made
// anew after the last one deleted itself, centred over the window that asked
// for it. A confirmed language change is passed on by the opener (see
// SetupHost::passLanguageChange), or reaches the shell's quit command.
class SetupScreens {
public:
    static OvelaSetup* openSettings(QWidget* parent, bool hotkeyPage);
    static OvelaSetup* openVoice(QWidget* parent);
    // The open dialog, null when there is none.
    static OvelaSetup* current();

private:
    static OvelaSetup* ensureDialog(QWidget* parent);
    static void present(OvelaSetup* dialog, QWidget* parent);
};
