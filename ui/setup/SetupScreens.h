#pragma once

class OvelaSetup;
class QWidget;

// Opens the settings dialog for the shell and the main screen: one dialog at
// a time, made anew after the last one deleted itself, centred over the
// window that asked for it.
class SetupScreens {
public:
    // Puts openSettings and openVoice into the shell's screen table.
    static void registerWithShell();

    static OvelaSetup* openSettings(QWidget* parent, bool hotkeyPage);
    static OvelaSetup* openVoice(QWidget* parent);
    // The open dialog, null when there is none.
    static OvelaSetup* current();

private:
    static OvelaSetup* ensureDialog(QWidget* parent);
    static void present(OvelaSetup* dialog, QWidget* parent);
};
