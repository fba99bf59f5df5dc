#pragma once

#include <QString>

#include <functional>

class QObject;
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
    // The main camera screen's requests reach the shell: the user asks to
    // quit (the close button, a confirmed language change; queued, so the
    // click that asked has been delivered first) or to switch the
    // application mode. The links are made with `receiver` as their context
    // and end when either side goes or the receiver disconnects from the
    // screen.
    struct ScreenRequests {
        std::function<void()> quit;
        std::function<void(int mode)> switchMode;
    };
    std::function<void(QWidget* screen, QObject* receiver, ScreenRequests requests)> linkMainScreen;
    // The hot-key tip: a message box with a Modify button, whose clicks run
    // `modify`; its three lines and icon position; its close.
    std::function<QWidget*(QWidget* parent, std::function<void()> modify)> makeHotkeyTip;
    std::function<void(QWidget*, const QString&, const QString&, const QString&, bool)> setTipTexts;
    std::function<void(QWidget*)> closeTip;
};
