#pragma once

#include <QString>

#include <functional>

class QWidget;

// What the shell asks of the screens' library, which it does not include:
// the screens register these when the main library is loaded. An operation
// left empty is a screen that does not exist (yet); the shell then skips it.
struct ShellScreens {
    static ShellScreens& instance();

    // The main camera screen, made without a parent.
    std::function<QWidget*()> makeMainScreen;
    // Lets the main camera screen write its settings (at quit, before a mode switch).
    std::function<void(QWidget*)> saveMainScreen;
    // Opens the settings dialog (on its Hotkey page when the flag is set),
    // the settings dialog on its Voice page, and the about box.
    std::function<void(QWidget*, bool)> openSettings;
    std::function<void(QWidget*)> openVoice;
    std::function<void(QWidget*)> openAbout;
    // The hot-key tip: a message box with a Modify button that emits
    // changeHotkey(); its three lines and icon position; its close.
    std::function<QWidget*(QWidget* parent)> makeHotkeyTip;
    std::function<void(QWidget*, const QString&, const QString&, const QString&, bool)> setTipTexts;
    std::function<void(QWidget*)> closeTip;
};
