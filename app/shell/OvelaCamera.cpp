/*
 * Runs the shell around the engine: it starts settings and network, asks for the effect
 * catalogue's version, builds the tray icon, the engine and the hot keys, and carries mode
 * switches and the quit. The user's clicks reach the screens through the optional hooks in
 * ShellScreens, so each hook is tested before use. Work that deletes the main camera screen or
 * ends the program is put off until the handlers and nested loops that still use those widgets
 * have returned. Teardown is split: the quit saves, hides and stops, and the destructor releases
 * what is left.
 */
#include "app/shell/OvelaCamera.h"

#include "app/shell/EffectCatalogueCheck.h"
#include "app/shell/HalvaneInterface.h"
#include "app/shell/OvelaCameraApp.h"
#include "app/shell/ShellScreens.h"

#include "platform/com/ClassRegistry.h"
#include "platform/hotkeys/GlobalHotkeys.h"
#include "platform/netpull/HttpTools.h"
#include "platform/tracewell/Logger.h"
#include "widgets/OVMenu.h"
#include "app/settings/SettingConfig.h"
#include "src/pipeline/VideoDataProcess.h"
#include "app/qtpost/qt_post.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolBar>

#include <boost/asio/io_context.hpp>

#include <cstdlib>

namespace {

// Null when the running application object is of another class or is already gone, which is why
// the teardown paths test the result.
OvelaCameraApp* application()
{
    return qobject_cast<OvelaCameraApp*>(qApp);
}

// How long the quit command waits for the quit report.
constexpr int kQuitReportWaitMs = 2000;
// A signal's quit waits this often this long for a dialog's loop to return.
constexpr int kNestedLoopAttempts = 100;
// 100 tries 50 ms apart give nested loops about five seconds before the quit goes ahead
// regardless.
constexpr int kNestedLoopRetryMs = 50;

} // namespace

OvelaCamera::OvelaCamera(QWidget* parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
{
    // Settings come first, since the main mode and the hot keys are read from them below; the HTTP
    // parts must run before checkEffectVersion sends its request.
    SettingConfig::instance().init();
    ov::http::tools::start();
    ov::http::client::start();
    checkEffectVersion();
    setupForm();
    OvelaCameraApp* app = application();
    connect(app, &OvelaCameraApp::eShowWindows, this, &OvelaCamera::onShowWindowSlot);
    connect(app, &OvelaCameraApp::quitRequested, this, &OvelaCamera::onQuitRequested);

    // Made without a parent, so the destructor has to delete it.
    m_trayIcon = new QSystemTrayIcon();
    m_trayIcon->setToolTip(tr("Vantiro"));
    m_trayIcon->setIcon(QIcon(QStringLiteral(":/Resources/mainui_image/ovelaIcon.png")));
    m_trayIcon->setVisible(true);

    app->sendUsageEvent(0, QString());
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, &OvelaCamera::on_action_show_triggered);
    // With the window hidden in the tray no window may be left open; Qt would otherwise end the
    // program when the last one closes.
    QApplication::setQuitOnLastWindowClosed(false);

    // init calls the screen factory, so the main camera screen can be linked only after it.
    HalvaneInterface::instance().init(SettingConfig::instance().main_mode);
    connectMainScreen();
    registerHotkeysAtStart();

    // Until the screens' library supplies a main camera screen, this window
    // is the one the user reaches, and the hot keys act on it.
    if (!mainScreen()) {
        connect(app, &OvelaCameraApp::showMainWindow, this, &OvelaCamera::onShowWindowSlot);
        connect(app, &OvelaCameraApp::minimizeApp, this, &QWidget::showMinimized);
        show();
    }
    // A zero timer fires once the event loop runs, so the message does not hold up the start.
    QTimer::singleShot(0, this, &OvelaCamera::tellRegistryNotUsed);
}

// The camera's class is found through the registry: one that is not the
// user's own is ignored (the log says so), and the user learns why the
// camera is missing.
void OvelaCamera::tellRegistryNotUsed()
{
    const std::string why = ClassRegistry::whyNotUsed();
    if (why.empty())
        return;
    auto* box = new QMessageBox(QMessageBox::Warning, tr("Camera registration"),
        tr("The camera's registration is not used, since it is not yours alone:\n\n%1\n\nRemove the file, "
           "then start Vantiro again to register the camera anew.")
            .arg(QString::fromStdString(why)),
        QMessageBox::Ok, visibleWindow());
    // The reason is inserted into the text as it stands; plain text keeps Qt from reading any part
    // of it as markup.
    box->setTextFormat(Qt::PlainText);
    // show() returns at once and no pointer to the box is kept, so it frees itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

OvelaCamera::~OvelaCamera()
{
    // Ends the engine first, which also joins the recorder's thread; after an ordinary quit
    // stopAll has already run, and running it again finds the sources released.
    HalvaneInterface::instance().end();
    ov::http::client::stop();
    if (OvelaCameraApp* app = application()) {
        // Goes through every index, including those that were unassigned or refused at the start,
        // so no record of the successful ones is needed.
        for (int index = 0; index < SettingConfig::kHotkeyCount; ++index)
            app->globalHotkeys().unregisterHotkey(app->hotkeyAtom(index));
    }
    delete m_trayIcon;
}

// The bars and the central widget are children of this window and are freed with it.
void OvelaCamera::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("OvelaCameraClass"));
    resize(600, 400);
    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("menuBar"));
    setMenuBar(m_menuBar);
    m_mainToolBar = new QToolBar(this);
    m_mainToolBar->setObjectName(QStringLiteral("mainToolBar"));
    addToolBar(m_mainToolBar);
    m_centralWidget = new QWidget(this);
    m_centralWidget->setObjectName(QStringLiteral("centralWidget"));
    setCentralWidget(m_centralWidget);
    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("statusBar"));
    setStatusBar(m_statusBar);
    // The title is translated in the context "OvelaCameraClass", not in the one tr() uses here; a
    // changed context would no longer find its entry in the catalogue.
    setWindowTitle(QCoreApplication::translate("OvelaCameraClass", "OvelaCamera"));
    setWindowIcon(QIcon(QStringLiteral(":/Resources/mainui_image/CameraWinIcon.png")));
}

QWidget* OvelaCamera::mainScreen() const
{
    return HalvaneInterface::instance().mainUi().get();
}

// The screen the user works in: the main camera screen, or this window
// while there is none.
QWidget* OvelaCamera::visibleWindow()
{
    QWidget* screen = mainScreen();
    return screen ? screen : this;
}

// ---- Effect-system version check ----

void OvelaCamera::checkEffectVersion()
{
    EffectCatalogueCheck check(EffectCatalogueCheck::defaultFolder());
    // No value means the catalogue or its version file is not in place, so there is nothing to
    // compare and no request goes out. An empty version is still a value and is sent on to the
    // comparison.
    const std::optional<QString> local = check.prepare();
    if (!local)
        return;
    m_localEffectVersion = *local;
    ov::http::tools::http_info request;
    request.kind = ov::http::tools::http_kind_text;
    request.urls.push_back(
        (OvelaCameraApp::serviceAddress("effect_server", "https://127.0.0.1") + QStringLiteral("/home/version/1"))
            .toStdString());
    request.callback = [this](ov::http::tools::http_result result, ov::http::tools::http_body body) {
        const int status = std::get<0>(result);
        // Copies the bytes, so the posted work does not depend on the lifetime of the reply's
        // buffer.
        const QByteArray reply = body ? QByteArray(body->data(), static_cast<int>(body->size())) : QByteArray();
        const bool hasBody = static_cast<bool>(body);
        qt_post::instance().post([this, status, reply, hasBody] {
            // A success status without a body has nothing to parse and is reported as -1, a number
            // no Outcome has. Failure statuses go on even without a body, since applyReply turns
            // them into an outcome.
            if (!hasBody && (status == 0 || status == 105)) {
                emit effectVersionChecked(-1);
                return;
            }
            onEffectVersionReply(status, reply);
        });
    };
    unsigned id = 0;
    ov::http::tools::http_send(id, request);
}

void OvelaCamera::onEffectVersionReply(int status, const QByteArray& body)
{
    // A fresh object will do: what lasts between request and reply is the folder itself and
    // m_localEffectVersion.
    EffectCatalogueCheck check(EffectCatalogueCheck::defaultFolder());
    const auto outcome = check.applyReply(status, body, m_localEffectVersion);
    switch (outcome) {
    case EffectCatalogueCheck::Outcome::RequestFailed:
        OV_LOG(1, "ovelacamera", 735, "send request videoeffect version failed!");
        break;
    case EffectCatalogueCheck::Outcome::ServerError:
        OV_LOG(1, "ovelacamera", 724, "request vdieoeffect version error: " << body.toStdString());
        break;
    case EffectCatalogueCheck::Outcome::Malformed:
        OV_LOG(1, "ovelacamera", 729, "update_effect_json catch exception: not the expected reply");
        break;
    // Covers UpToDate and SetAside; the log line shows both versions, so the two can be told
    // apart.
    default:
        OV_LOG(1, "ovelacamera", 700,
            "request vdieoeffect data:" << body.toStdString() << " local ver:" << m_localEffectVersion.toStdString());
        break;
    }
    if (outcome == EffectCatalogueCheck::Outcome::SetAside) {
        // Tells the application before effectVersionChecked goes out, so listeners of the
        // set-aside signal act first.
        if (OvelaCameraApp* app = application())
            emit app->effectCatalogueSetAside();
    }
    emit effectVersionChecked(static_cast<int>(outcome));
}

// ---- Global hot keys ----

void OvelaCamera::registerHotkeysAtStart()
{
    std::vector<HotkeyItem> hotkeys(SettingConfig::kHotkeyCount);
    SettingConfig::instance().getHotkeys(hotkeys, false);
    int refused = 0;
    for (int index = 0; index < SettingConfig::kHotkeyCount; ++index) {
        const HotkeyItem& item = hotkeys[index];
        // An empty slot is skipped here, because registerHotkey would return false for it and it
        // would be counted as occupied.
        if (item.unassigned())
            continue;
        if (!registerHotkey(item.modifier, item.key, index))
            ++refused;
    }
    // Kept even when the warning is switched off or nothing was refused.
    m_refusedHotkeys = refused;
    if (SettingConfig::instance().m_hotkeyConflictedWarning && refused > 0)
        showHotkeyTip(refused);
}

bool OvelaCamera::registerHotkey(int modifiers, int virtualKey, int index)
{
    // Only the pair of zeros is turned away; a key without modifiers is passed on for
    // registration.
    if (modifiers == 0 && virtualKey == 0)
        return false;
    OvelaCameraApp* app = application();
    return app->globalHotkeys().registerHotkey(app->hotkeyAtom(index), modifiers, virtualKey);
}

void OvelaCamera::showHotkeyTip(int refused)
{
    const ShellScreens& screens = ShellScreens::instance();
    // Built on first use and then reused, with its texts set anew on each call. Without the hook
    // there is no tip and the refusals go unannounced.
    if (!m_hotkeyTip && screens.makeHotkeyTip) {
        m_hotkeyTip = screens.makeHotkeyTip(this, [this] { sltSetHotkey(); });
    }
    if (!m_hotkeyTip)
        return;
    const QString message = tr("Your %1 hotkeys are occupied").arg(refused);
    if (screens.setTipTexts)
        screens.setTipTexts(m_hotkeyTip, message, tr("modify conflicting hotkeys"), tr("available"), false);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Centred, then moved 240 pixels to the left: on an area 1920 wide, a tip 400 wide lands at
    // 960 - 200 - 240 = 520.
    m_hotkeyTip->move(available.width() / 2 - m_hotkeyTip->width() / 2 - 240,
        available.height() / 2 - m_hotkeyTip->height() / 2);
    m_hotkeyTip->show();
}

void OvelaCamera::sltSetHotkey()
{
    QWidget* screen = mainScreen();
    if (!screen)
        return;
    // Passes true where the tray's Setting entry passes false; the tip closes afterwards, and
    // stays open if there is no main screen to show settings for.
    if (ShellScreens::instance().openSettings)
        ShellScreens::instance().openSettings(screen, true);
    if (m_hotkeyTip && ShellScreens::instance().closeTip)
        ShellScreens::instance().closeTip(m_hotkeyTip);
}

// ---- Tray ----

void OvelaCamera::hideToTray(QWidget* window)
{
    // Without a tray the user could not get a hidden window back, so it is minimised and stays
    // within reach.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        window->hide();
    else
        window->showMinimized();
}

OVMenu* OvelaCamera::buildTrayMenu()
{
    auto* menu = new OVMenu(nullptr, 102);
    menu->setLayoutDirection(Qt::RightToLeft);
    // Pairs each entry with its slot, so the loop below can recognise Exit by comparing member
    // pointers.
    struct Item {
        const char* icon;
        QString text;
        void (OvelaCamera::*slot)();
    };
    const Item items[] = {
        {":/Resources/submainui_image/menu_set.png", tr("Setting"), &OvelaCamera::on_action_setup_triggered},
        {":/Resources/submainui_image/menu_voiceset.png", tr("Voice"), &OvelaCamera::on_action_voice_triggred},
        {":/Resources/submainui_image/menu_about.png", tr("About"), &OvelaCamera::on_action_about_triggered},
        {":/Resources/submainui_image/menu_exit.png", tr("Exit"), &OvelaCamera::on_action_quit_triggered},
    };
    for (const Item& item : items) {
        QAction* action = menu->addAction(QIcon(QString::fromLatin1(item.icon)), item.text);
        // The quit hides the tray icon, which frees the tray's window: it
        // runs once the tray has delivered the click that chose Exit.
        const bool quits = item.slot == &OvelaCamera::on_action_quit_triggered;
        connect(action, &QAction::triggered, this, item.slot, quits ? Qt::QueuedConnection : Qt::AutoConnection);
    }
    return menu;
}

void OvelaCamera::on_action_show_triggered(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::Context) {
        OVMenu* menu = buildTrayMenu();
        QPoint at = QCursor::pos();
        const QSize size = menu->sizeHint();
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // Flips the menu above the cursor when it would run past the bottom: at y 1000 with height
        // 160 and bottom 1040, 1162 is too far and the menu starts at 840. The next test does the
        // same for the right edge.
        if (at.y() + size.height() + 2 >= available.bottom())
            at.ry() -= size.height();
        if (at.x() + size.width() + 2 >= available.width())
            at.rx() -= size.width();
        menu->move(at);
        menu->exec();
        // exec() returns when the menu has closed. A chosen Exit is still carried out, because its
        // queued call waits at this window and not at the menu.
        delete menu;
        return;
    }
    if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger) {
        // Clicks do nothing outside mode 1, and so also after stopAll, which sets the mode to 0.
        if (HalvaneInterface::instance().mode() != 1)
            return;
        QWidget* window = visibleWindow();
        // show() alone would leave a minimised window minimised.
        if (window->isMinimized())
            window->showNormal();
        else
            window->show();
        window->activateWindow();
    }
}

void OvelaCamera::on_action_setup_triggered()
{
    if (QWidget* screen = mainScreen(); screen && ShellScreens::instance().openSettings)
        ShellScreens::instance().openSettings(screen, false);
}

void OvelaCamera::on_action_voice_triggred()
{
    if (QWidget* screen = mainScreen(); screen && ShellScreens::instance().openVoice)
        ShellScreens::instance().openVoice(screen);
}

void OvelaCamera::on_action_about_triggered()
{
    if (QWidget* screen = mainScreen(); screen && ShellScreens::instance().openAbout)
        ShellScreens::instance().openAbout(screen);
}

void OvelaCamera::onShowWindowSlot()
{
    QWidget* window = visibleWindow();
    window->activateWindow();
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
}

void OvelaCamera::closeEvent(QCloseEvent* event)
{
    // Only shown while there is no main camera screen: closing it keeps the
    // program running in the tray, as closing that screen does.
    event->ignore();
    if (SettingConfig::instance().m_closeToTray)
        hideToTray(this);
    else
        on_action_quit_triggered();
}

// ---- Mode switch ----

void OvelaCamera::connectMainScreen()
{
    // The hooks receive the quit and the mode switch as callbacks, so the screen needs no
    // knowledge of this class. Called again after each switch, because the switch makes a new
    // screen.
    QWidget* screen = mainScreen();
    if (!screen)
        return;
    if (!ShellScreens::instance().linkMainScreen)
        return;
    ShellScreens::instance().linkMainScreen(screen, this,
        {[this] { on_action_quit_triggered(); }, [this](int mode) { setCurrentMode(mode); }});
}

void OvelaCamera::disconnectMainScreen()
{
    QWidget* screen = mainScreen();
    if (!screen)
        return;
    // Cuts only the connections from the screen to this window; others of the screen stay.
    disconnect(screen, nullptr, this, nullptr);
}

void OvelaCamera::setCurrentMode(main_mode mode)
{
    SettingConfig& settings = SettingConfig::instance();
    if (mode == settings.main_mode)
        return;
    settings.main_mode = mode;
    // The request can come from the main screen itself, and applying it deletes that screen, so
    // the work waits as an event until the caller has returned. Going from 1 to 2 and back to 1
    // before the event runs does nothing, as applyMode compares the final setting with the running
    // mode.
    QCoreApplication::postEvent(this, new QEvent(static_cast<QEvent::Type>(kApplyModeEvent)));
}

void OvelaCamera::customEvent(QEvent* event)
{
    if (event->type() == static_cast<QEvent::Type>(kApplyModeEvent))
        applyMode();
}

void OvelaCamera::applyMode()
{
    HalvaneInterface& holder = HalvaneInterface::instance();
    const int wanted = SettingConfig::instance().main_mode;
    if (wanted == holder.mode())
        return;
    // Tested before anything is taken down, so a refused switch to mode 2 leaves the running mode
    // as it is. The module is loaded at most once with success.
    if (wanted == 2 && !holder.isLiveModuleLoaded() && !holder.loadLiveModule())
        return;
    if (mainScreen()) {
        // The screen's state has to be saved and its connections cut while it exists; switchMode
        // releases it and makes the next one.
        saveMainScreen();
        disconnectMainScreen();
    }
    holder.switchMode(wanted);
    connectMainScreen();
}

void OvelaCamera::saveMainScreen()
{
    if (QWidget* screen = mainScreen(); screen && ShellScreens::instance().saveMainScreen)
        ShellScreens::instance().saveMainScreen(screen);
}

// ---- Quit ----

void OvelaCamera::closePopups()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Leaves ordinary windows alone; only visible modal ones block the quit.
        if (widget->windowModality() == Qt::NonModal || !widget->isVisible())
            continue;
        OV_LOG(1, "ovelacamera", 521, "close active Popup window titlename:" << widget->windowTitle().toStdString());
        widget->close();
    }
}

void OvelaCamera::onQuitRequested(int signal)
{
    OV_LOG(ov::logger::kNotice, "ovelacamera", __LINE__, "signal " << signal << " asks the program to end");
    // Before the dialogs close: a start from now on waits for the end.
    if (OvelaCameraApp* app = application())
        app->stopListeningForShowRequests();
    quitFromMainLoop(0);
}

void OvelaCamera::quitFromMainLoop(int attempt)
{
    // The signal may arrive while a dialog or a menu runs its own event loop
    // (a message box, the tray menu). The teardown deletes the screens
    // those belong to, so they close first and the quit runs once their
    // loops have returned; one that does not end in time is not waited for.
    if (QThread::currentThread()->loopLevel() > 1 && attempt < kNestedLoopAttempts) {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        closePopups();
        QTimer::singleShot(kNestedLoopRetryMs, this, [this, attempt] { quitFromMainLoop(attempt + 1); });
        return;
    }
    on_action_quit_triggered();
}

void OvelaCamera::on_action_quit_triggered()
{
    // Asked again while the teardown runs (a signal handled in a dialog's
    // own event loop that the teardown closes): the first quit finishes.
    if (m_quitting)
        return;
    // Stays set, so a second request returns above and the steps below run once.
    m_quitting = true;
    // A start during the teardown waits for the program's end and then
    // starts it again; a request taken now would be lost with the program.
    if (OvelaCameraApp* app = application())
        app->stopListeningForShowRequests();
    closePopups();
    // Must come before stopAll, which releases the main screen.
    if (SettingConfig::instance().main_mode == 1)
        saveMainScreen();
    qt_post::instance().shutdown();
    m_trayIcon->hide();
    // Hidden rather than closed, because closing this window would enter closeEvent, which refuses
    // and may ask for the quit again. It is done before stopAll, which can wait up to five seconds
    // for the last sound of a recording.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible())
            widget->hide();
    }
    // A face-model load still under way is abandoned when the pipeline goes.
    HalvaneInterface::instance().stopAll();
    // The quit report gets a bounded wait; whether or not it got through,
    // the event loop ends and the teardown (settings written back, threads
    // joined) always runs.
    const auto ticket = application()->sendUsageEvent(1, QString());
    // Without a ticket there is nothing to wait for; otherwise the wait ends after 2000 ms at the
    // latest.
    if (ticket)
        ticket->wait(std::chrono::milliseconds(kQuitReportWaitMs));
    QCoreApplication::quit();
}

// A shorter way out than the quit command: it sends no quit report and leaves stopping the engine
// to the destructor.
void OvelaCamera::on_click_close_triggered()
{
    if (OvelaCameraApp* app = application())
        app->stopListeningForShowRequests();
    closePopups();
    if (SettingConfig::instance().main_mode == 1)
        saveMainScreen();
    if (boost::asio::io_context* queue = qt_post::instance().io_service()) {
        queue->restart();
        queue->stop();
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible())
            widget->hide();
    }
    QCoreApplication::quit();
}

// Ends the process on the spot: no destructors or exit handlers run, so a running recording is not
// finished and nothing is saved.
void OvelaCamera::terminateExe()
{
    std::_Exit(0);
}
