#pragma once

#include "app/settings/HotkeyItem.h"
#include "app/stats/UsageSender.h"

#include "widgets/OVBaseApp.h"

#include <QString>

#include <memory>
#include <vector>

class GlobalHotkeys;
class OvelaCamera;
class QSocketNotifier;
class ShowRequestListener;
class QSettings;

// The application object: the QApplication of the process, built first by
// appmain and destroyed last. Carries the facts about this installation
// (device id, channel, public address, versions), the colour scheme and
// logo position of "userSelectedPalette", turns global hot-key presses and
// a second launcher's show request into signals, and sends usage reports.
class OvelaCameraApp : public OVBaseApp {
    Q_OBJECT
public:
    OvelaCameraApp(int& argc, char** argv);
    ~OvelaCameraApp() override;

    // Reads the palette group and registers the resource file; false (after
    // one error box) when the resource file cannot be registered.
    bool init();
    // From here on a second start's show request arrives as eShowWindows.
    // Opened once there is a window to show: until then a second start
    // finds no listener and waits for one.
    void listenForShowRequests();
    // The quit has begun: a start from now on finds no listener and waits
    // for this program's end, instead of handing its request to a program
    // that goes.
    void stopListeningForShowRequests();
    // From here on SIGTERM, SIGINT and SIGHUP arrive as quitRequested. A
    // signal that came earlier (during the start) waits until this call.
    void listenForQuitSignals();

    void setMainWindow(OvelaCamera* window) { m_mainWindow = window; }
    OvelaCamera* mainWindow() const { return m_mainWindow; }
    QString resourcePrefix() const { return m_resourcePrefix; }
    QString deviceId() const { return m_deviceId; }
    QString publicAddress() const { return m_publicAddress; }
    QString channelId() const { return m_channelId; }
    QString firstVersion() const { return m_firstVersion; }
    QString currentVersion() const { return m_currentVersion; }
    bool hotkeysEnabled() const { return m_hotkeysEnabled; }

    // Starts one report thread; the ticket tells when it has ended.
    std::shared_ptr<UsageSender::Ticket> sendUsageEvent(int type, const QString& text);
    // The camera-start event, at most once per date across runs.
    void sendDailyStartEvent();
    UsageSender& usageSender() { return *m_usage; }

    // The connection that holds this process's global hot keys.
    GlobalHotkeys& globalHotkeys() { return *m_globalHotkeys; }
    // The id a hot key of the settings store is registered under.
    int hotkeyAtom(int index);
    // One hot-key press: matched against the stored keys as the settings
    // store holds them; every match emits its signal. False when hot keys
    // are off (the press is then left alone).
    bool handleHotkeyMessage(int id, int modifiers, int virtualKey);

    // The folder of the main library: translations, the resource file and
    // the log configuration template lie there.
    static QString libraryFolder();
    static QString settingsPath();
    // An outside address kept in the settings ("service_address" group),
    // with the value the program ships with when none is stored.
    static QString serviceAddress(const char* key, const char* shipped);

    // Colour scheme index and logo position, read and written by screens.
    int palette = 0;
    int logoPosition = 0;

signals:
    void showMainWindow();
    void showSlaveWindow();
    void minimizeApp();
    void bossKeyTriggered();
    void eShowWindows();
    void eCastSceneClick(int index);
    // The public address arrived (tests wait on it).
    void publicAddressKnown();
    // The start's version check set the effect catalogue aside for a newer
    // one: the package is to be fetched now.
    void effectCatalogueSetAside();
    // The session, the system or a user's `kill` asks the program to end.
    void quitRequested(int signal);

public slots:
    void hotKeyResponseChanged(bool enabled);

private slots:
    void onHotkeysReadable();
    void onShowRequestReadable();
    void onQuitSignalReadable();
    void onPublicAddress(const QString& address);

private:
    void findDeviceId();
    void readChannel();
    void queryPublicIp();
    void loadVersions();
    void savePalette();

    std::vector<HotkeyItem> m_hotkeys;
    bool m_hotkeysEnabled = true;
    OvelaCamera* m_mainWindow = nullptr;
    QString m_resourcePrefix = QStringLiteral(":/Resources/");
    // The pictures' file, once registered: unregistered again when the
    // application goes, or Qt's list drops the entry unfreed at exit.
    QString m_resourceFile;
    bool m_castSceneKeyState = false;
    QString m_deviceId;
    QString m_publicAddress;
    QString m_systemDate;
    QString m_effectUseDate;
    QString m_channelId = QStringLiteral("1");
    QString m_firstVersion;
    QString m_currentVersion;

    std::unique_ptr<UsageSender> m_usage;
    std::unique_ptr<GlobalHotkeys> m_globalHotkeys;
    QSocketNotifier* m_hotkeyNotifier = nullptr;
    std::unique_ptr<ShowRequestListener> m_showRequests;
    QSocketNotifier* m_showNotifier = nullptr;
    QSocketNotifier* m_quitNotifier = nullptr;
};
