/*
 * Builds the process's application object: it gathers the facts about this installation, keeps a
 * few user settings across runs, and turns outside events into Qt signals. Hot keys, show requests
 * and termination signals each arrive on a file descriptor watched by a QSocketNotifier, whose
 * slot drains the source and emits. The constructor reads the facts and opens the hot-key
 * connection; init() must follow before the saved palette group is used. The public address comes
 * later, through the event loop. Usage reports are filled from the same facts.
 */
#include "app/shell/OvelaCameraApp.h"

#include "app/shell/InstallationFacts.h"

#include "platform/basekit/AppPaths.h"
#include "platform/hotkeys/GlobalHotkeys.h"
#include "platform/netpull/HttpTools.h"
#include "platform/basekit/MacAddress.h"
#include "platform/win32/ModulePath.h"
#include "app/settings/SettingConfig.h"
#include "platform/win32/ShowRequestListener.h"
#include "platform/signals/TerminationSignals.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QResource>
#include <QSettings>
#include <QSocketNotifier>

namespace {

// The launcher's instance lock; its show request arrives on a socket named
// after it.
constexpr const char* kInstanceMutex = "OvVCamRun";
// The what-is-my-address page is a nicety for the reports: never wait long.
constexpr long kPublicAddressTimeoutMs = 5000;

} // namespace

OvelaCameraApp::OvelaCameraApp(int& argc, char** argv)
    : OVBaseApp(argc, argv)
    , m_usage(std::make_unique<UsageSender>())
{
    m_hotkeys.reserve(SettingConfig::kHotkeyCount);
    setApplicationName(QStringLiteral("OvelaCamera"));
    m_resourcePrefix = QStringLiteral(":/Resources/");
    findDeviceId();
    readChannel();
    queryPublicIp();
    loadVersions();
    {
        // The user's choice to turn global hot keys off holds across runs.
        QSettings settings(settingsPath(), QSettings::IniFormat);
        // With nothing stored the keys are on; handleHotkeyMessage checks this flag at each press.
        m_hotkeysEnabled
            = settings.value(QStringLiteral("apply_global_hotkey/apply_global_hotkey_value"), true).toBool();
    }
    m_usage->setBaseUrl(serviceAddress("usage_server", "http://127.0.0.1:9200/"));

    m_globalHotkeys = std::make_unique<GlobalHotkeys>();
    // Without a connection no notifier is made, so no press arrives, but the object stays so that
    // globalHotkeys() and hotkeyAtom() can still dereference it.
    if (m_globalHotkeys->connected()) {
        m_hotkeyNotifier = new QSocketNotifier(m_globalHotkeys->fd(), QSocketNotifier::Read, this);
        connect(m_hotkeyNotifier, &QSocketNotifier::activated, this, &OvelaCameraApp::onHotkeysReadable);
    }
}

OvelaCameraApp::~OvelaCameraApp()
{
    savePalette();
    // No address completion may arrive once this object is gone.
    ov::http::client::stop();
    // The hot-key and show notifiers watch descriptors of objects held in unique_ptr members,
    // which are destroyed after this body. As children they would otherwise go later still, in the
    // QObject base destructor, so they are deleted here first.
    delete m_hotkeyNotifier;
    m_hotkeyNotifier = nullptr;
    delete m_showNotifier;
    m_showNotifier = nullptr;
    delete m_quitNotifier;
    m_quitNotifier = nullptr;
    if (!m_resourceFile.isEmpty())
        QResource::unregisterResource(m_resourceFile, QString());
}

// Passes its own address to find the module that contains this code, which can lie in another
// folder than the executable.
QString OvelaCameraApp::libraryFolder()
{
    return QString::fromStdString(ModulePath::folderOf(reinterpret_cast<const void*>(&OvelaCameraApp::libraryFolder)));
}

QString OvelaCameraApp::settingsPath()
{
    return SettingConfig::settingFilePath();
}

// The shipped value is used only when the key is absent: a key stored with an empty value yields
// an empty address. For "usage_server" the entry read is "service_address/usage_server".
QString OvelaCameraApp::serviceAddress(const char* key, const char* shipped)
{
    QSettings settings(settingsPath(), QSettings::IniFormat);
    return settings.value(QStringLiteral("service_address/") + QLatin1String(key), QString::fromUtf8(shipped))
        .toString();
}

void OvelaCameraApp::findDeviceId()
{
    m_deviceId = InstallationFacts::deviceIdFromMac(QString::fromStdString(ov::common::tools::get_mac_address()));
}

// Looks beside the executable, not in libraryFolder(). A missing file or an empty entry leaves the
// channel at its initial "1".
void OvelaCameraApp::readChannel()
{
    QSettings channel(applicationDirPath() + QStringLiteral("/channel.ini"), QSettings::IniFormat);
    const QString name = channel.value(QStringLiteral("config/chl")).toString();
    if (!name.isEmpty())
        m_channelId = InstallationFacts::channelFromInstallerName(name);
}

// Asked in the background with a short time limit, read in memory: the
// start-up never waits for the network and nothing is written to disk.
void OvelaCameraApp::queryPublicIp()
{
    const QString page = serviceAddress("public_address_page", "http://127.0.0.1/myip");
    ov::http::tools::start();
    ov::http::client::start();
    ov::http::tools::http_info request;
    request.kind = ov::http::tools::http_kind_text;
    request.urls.push_back(page.toStdString());
    request.timeout_ms = kPublicAddressTimeoutMs;
    request.callback = [this](ov::http::tools::http_result result, ov::http::tools::http_body body) {
        const int status = std::get<0>(result);
        // Any other status, or a missing body, ends the query quietly: the address stays empty and
        // publicAddressKnown is not emitted.
        if ((status != 0 && status != 105) || !body)
            return;
        const QString address
            = InstallationFacts::publicAddressFromPage(QByteArray(body->data(), static_cast<int>(body->size())));
        // Queued, so the member is written on this object's own thread and needs no lock. An
        // answer that comes during the start waits until events are processed.
        QMetaObject::invokeMethod(this, [this, address] { onPublicAddress(address); }, Qt::QueuedConnection);
    };
    unsigned id = 0;
    ov::http::tools::http_send(id, request);
}

void OvelaCameraApp::onPublicAddress(const QString& address)
{
    m_publicAddress = address;
    emit publicAddressKnown();
}

// The current version is fixed at build time; the first version is only read here, and stays empty
// when the file or its entry is missing.
void OvelaCameraApp::loadVersions()
{
    m_currentVersion = QStringLiteral(VANTIRO_VERSION_STRING);
    const QString path = QString::fromStdString(ov::common::tools::get_app_data_directory_utf8("vantiro\\config"))
        + QStringLiteral("/firstVersion.ini");
    QSettings first(path, QSettings::IniFormat);
    m_firstVersion = first.value(QStringLiteral("config/ver")).toString();
}

void OvelaCameraApp::listenForShowRequests()
{
    m_showRequests = std::make_unique<ShowRequestListener>(kInstanceMutex);
    if (!m_showRequests->listening())
        return;
    m_showNotifier = new QSocketNotifier(m_showRequests->fd(), QSocketNotifier::Read, this);
    connect(m_showNotifier, &QSocketNotifier::activated, this, &OvelaCameraApp::onShowRequestReadable);
}

void OvelaCameraApp::stopListeningForShowRequests()
{
    // The notifier goes before the listener, because it watches the listener's descriptor.
    delete m_showNotifier;
    m_showNotifier = nullptr;
    m_showRequests.reset();
}

void OvelaCameraApp::listenForQuitSignals()
{
    // A negative descriptor means there is nothing to watch; an existing notifier makes a second
    // call do nothing.
    const int fd = ov::termination::TerminationSignals::fd();
    if (fd < 0 || m_quitNotifier)
        return;
    m_quitNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_quitNotifier, &QSocketNotifier::activated, this, &OvelaCameraApp::onQuitSignalReadable);
}

void OvelaCameraApp::onQuitSignalReadable()
{
    // Zero means that no signal was taken, and then nothing is emitted.
    if (const int signal = ov::termination::TerminationSignals::take())
        emit quitRequested(signal);
}

void OvelaCameraApp::onShowRequestReadable()
{
    // Takes the waiting requests in one go and emits once for each: three requests give three
    // eShowWindows.
    const int requests = m_showRequests->takeRequests();
    for (int i = 0; i < requests; ++i)
        emit eShowWindows();
}

bool OvelaCameraApp::init()
{
    {
        QSettings settings(settingsPath(), QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("userSelectedPalette"));
        settings.value(QStringLiteral("name"), tr("palette_black"));
        // The member's present value serves as the default here and for the logo position, so an
        // absent key changes nothing.
        m_castSceneKeyState = settings.value(QStringLiteral("castscenekeystate"), m_castSceneKeyState).toBool();
        m_systemDate = settings.value(QStringLiteral("systemdate")).toString();
        m_effectUseDate = settings.value(QStringLiteral("useeffectdate")).toString();
        logoPosition = settings.value(QStringLiteral("logoposition"), logoPosition).toInt();
        settings.endGroup();
    }
    m_resourcePrefix = QStringLiteral(":/Resources/");
    palette = 0;
    const QString resourceFile = QStringLiteral("%1/%2").arg(libraryFolder(), QStringLiteral("vantiroCamera.rcc"));
    if (QResource::registerResource(resourceFile, QString())) {
        // Remembered only after success, so the destructor unregisters just what was registered,
        // with the same file name and root.
        m_resourceFile = resourceFile;
        return true;
    }
    QMessageBox box;
    box.setWindowTitle(tr("错误"));
    box.setText(tr("图片资源文件加载失败！"));
    box.setIcon(QMessageBox::Critical);
    box.exec();
    return false;
}

// Writes back the values that init() loaded. Run without init() before it, it would replace the
// stored ones with the members' initial values.
void OvelaCameraApp::savePalette()
{
    QSettings settings(settingsPath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("userSelectedPalette"));
    settings.setValue(QStringLiteral("name"), tr("palette_normal"));
    settings.setValue(QStringLiteral("castscenekeystate"), m_castSceneKeyState);
    settings.setValue(QStringLiteral("systemdate"), m_systemDate);
    settings.setValue(QStringLiteral("useeffectdate"), m_effectUseDate);
    settings.setValue(QStringLiteral("logoposition"), logoPosition);
    settings.endGroup();
}

std::shared_ptr<UsageSender::Ticket> OvelaCameraApp::sendUsageEvent(int type, const QString& text)
{
    // Collected anew for each report: one sent before onPublicAddress has run carries an empty
    // address.
    const UsageFacts facts {m_deviceId, m_publicAddress, m_channelId, m_firstVersion, m_currentVersion};
    return m_usage->send(type, text, facts);
}

void OvelaCameraApp::sendDailyStartEvent()
{
    const UsageFacts facts {m_deviceId, m_publicAddress, m_channelId, m_firstVersion, m_currentVersion};
    // The date comes from the palette group, so init() must have run; before that it is empty and
    // the last run's date is unknown here.
    m_usage->sendDaily(m_systemDate, facts);
}

// Derives the id from the key's name in the settings store, so registration and the matching of a
// press agree as long as both ask here.
int OvelaCameraApp::hotkeyAtom(int index)
{
    return m_globalHotkeys->atomFor(SettingConfig::instance().hotkeyName(index).toStdString());
}

void OvelaCameraApp::onHotkeysReadable()
{
    for (const GlobalHotkeys::Message& message : m_globalHotkeys->takeMessages())
        handleHotkeyMessage(message.id, message.modifiers, message.virtualKey);
}

bool OvelaCameraApp::handleHotkeyMessage(int id, int modifiers, int virtualKey)
{
    if (!m_hotkeysEnabled)
        return false;
    // Reloaded at each press, so a key changed in the settings counts from the next press without
    // a restart.
    SettingConfig::instance().getHotkeys(m_hotkeys, true);
    for (int index = 0; index < static_cast<int>(m_hotkeys.size()) && index < SettingConfig::kHotkeyCount; ++index) {
        const HotkeyItem& item = m_hotkeys[index];
        // Id, key and modifiers must all be equal; an extra modifier is no match. The loop goes on
        // after a match, so two entries that both fit each emit.
        if (id != hotkeyAtom(index) || item.key != virtualKey || item.modifier != modifiers)
            continue;
        switch (index) {
        case 0:
            emit showMainWindow();
            break;
        case 1:
            emit showSlaveWindow();
            break;
        case 2:
            emit minimizeApp();
            break;
        default:
            // The index is passed on unshifted: the fourth key arrives as 3, not 0.
            emit eCastSceneClick(index);
            break;
        }
    }
    // True says that hot keys are on, not that an entry matched.
    return true;
}

void OvelaCameraApp::hotKeyResponseChanged(bool enabled)
{
    // Changes the flag in memory only; the stored choice that the constructor reads is not written
    // here.
    m_hotkeysEnabled = enabled;
}
