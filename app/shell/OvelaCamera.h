#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QSystemTrayIcon>

class OVMenu;
class QMenuBar;
class QStatusBar;
class QToolBar;

// The application modes: 1 camera mode (the pipeline is built and gets
// video), 2 live mode.
using main_mode = int;

// The conductor of one run. Never shown while a main camera screen exists
// (that screen is the visible window); it owns the tray icon, the global
// hot keys, the mode switch and the quit command.
class OvelaCamera : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kApplyModeEvent = 1001;

    explicit OvelaCamera(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~OvelaCamera() override;

    // The tray menu as a context click builds it (the caller owns it).
    OVMenu* buildTrayMenu();
    QSystemTrayIcon* trayIcon() const { return m_trayIcon; }
    QWidget* hotkeyTip() const { return m_hotkeyTip; }
    QString localEffectVersion() const { return m_localEffectVersion; }
    // How many hot keys the start could not register.
    int refusedHotkeys() const { return m_refusedHotkeys; }

    // Close-to-tray for any window: hidden while a tray icon can bring it
    // back, minimised when there is no tray, so it never becomes unreachable.
    static void hideToTray(QWidget* window);

public slots:
    void setCurrentMode(main_mode mode);
    void on_action_setup_triggered();
    void on_action_quit_triggered();
    void on_action_about_triggered();
    void on_action_voice_triggred();
    void on_action_show_triggered(QSystemTrayIcon::ActivationReason reason);
    void sltSetHotkey();
    void onShowWindowSlot();
    void on_click_close_triggered();
    void terminateExe();
    // A termination signal: the quit command, as the tray's Exit runs it.
    void onQuitRequested(int signal);

signals:
    // The version check's reply has been handled (tests wait on it).
    void effectVersionChecked(int outcome);

protected:
    void customEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setupForm();
    void checkEffectVersion();
    void onEffectVersionReply(int status, const QByteArray& body);
    void registerHotkeysAtStart();
    bool registerHotkey(int modifiers, int virtualKey, int index);
    void showHotkeyTip(int refused);
    void tellRegistryNotUsed();
    void connectMainScreen();
    void disconnectMainScreen();
    void applyMode();
    void closePopups();
    void quitFromMainLoop(int attempt);
    void saveMainScreen();
    QWidget* mainScreen() const;
    QWidget* visibleWindow();

    QMenuBar* m_menuBar = nullptr;
    QToolBar* m_mainToolBar = nullptr;
    QWidget* m_centralWidget = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QSystemTrayIcon* m_trayIcon = nullptr;
    QPointer<QWidget> m_hotkeyTip;
    QString m_localEffectVersion;
    int m_refusedHotkeys = 0;
    bool m_quitting = false;
};
