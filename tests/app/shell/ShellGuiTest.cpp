/*
 * Runs the shell as a real Qt application on an X display and checks what a user or a server would
 * see: languages, tray menu, hot keys, mode changes, quitting, the about box and a second start.
 * ShellTest gives its tests temporary folders and service addresses on this machine. Settings are
 * written before the object that depends on them is made, and answers that arrive later are
 * awaited with signal spies. Singletons live through the whole process, so SetUp and TearDown
 * reset some of their state.
 */
#include "app/shell/AboutOvelaCamera.h"
#include "app/shell/HalvaneInterface.h"
#include "src/pipeline/VideoDataProcess.h"
#include "app/shell/LanguageCatalogues.h"
#include "app/shell/OvelaCamera.h"
#include "app/shell/OvelaCameraApp.h"
#include "app/shell/ShellScreens.h"
#include "tests/app/shell/TestTip.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/ScreenTexts.h"
#include "tests/platform/netpull/LoopbackHttpServer.h"
#include "widgets/OVMenu.h"
#include "app/settings/SettingConfig.h"
#include "platform/win32/ShowRequest.h"
#include "tests/support/TempXdgEnv.h"
#include "app/qtpost/qt_post.h"

// GoogleTest before Xlib, whose macros would break its templates.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "tests/support/XTestChord.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

extern "C" int appmain(int argc, char** argv);

namespace {

// QApplication keeps using argc and argv after its constructor, so they have static lifetime here.
// The list ends in a null pointer, as argv does for main.
int g_argc = 1;
char g_program[] = "vantiro-shell-test";
char* g_argv[] = {g_program, nullptr};

QString settingsFile()
{
    return SettingConfig::settingFilePath();
}

void writeSettings(const std::vector<std::pair<const char*, QVariant>>& values)
{
    QDir().mkpath(QFileInfo(settingsFile()).path());
    // The values reach the disk when this object is destroyed at the end of the function, so the
    // file is complete on return. A key such as "service_address/usage_server" goes into the
    // section named before the slash.
    QSettings settings(settingsFile(), QSettings::IniFormat);
    for (const auto& [key, value] : values)
        settings.setValue(QString::fromLatin1(key), value);
}

// The shell's outside addresses all point at this machine, and nothing
// answers unless a test sets a server up.
void pointServicesAt(const QString& usage, const QString& effect = QStringLiteral("http://127.0.0.1:9/"))
{
    // Each call writes all these addresses again, so a test that needs its own public address page
    // has to write it afterwards.
    writeSettings({{"service_address/usage_server", usage}, {"service_address/effect_server", effect},
        {"service_address/public_address_page", QStringLiteral("http://127.0.0.1:9/")}});
}

// A server that takes connections but never answers.
class SilentServer {
public:
    SilentServer()
    {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is still 0, which lets the system choose a free one; getsockname below reads
        // which one it was.
        bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        // No accept follows. The kernel completes connections up to the backlog by itself, so a
        // client connects, may send its request and then waits for a reply that does not come.
        listen(m_fd, 16);
        socklen_t size = sizeof address;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
    }
    ~SilentServer() { close(m_fd); }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }

private:
    int m_fd = -1;
    int m_port = 0;
};

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SettingConfig::instance().init();
        // The settings object outlives each test, so the mode is put back to 1 here;
        // LiveModeWithoutItsModuleIsRefusedAndCameraModeRuns leaves it at 2.
        SettingConfig::instance().main_mode = 1;
        pointServicesAt(QStringLiteral("http://127.0.0.1:9/"));
    }
    // A test may install functions here that refer to its own local variables; a fresh object
    // drops them before the next test could call them.
    void TearDown() override { ShellScreens::instance() = ShellScreens(); }

    TempXdgEnv env;
};

} // namespace

TEST_F(ShellTest, EachLanguageLoadsItsOwnCatalogues)
{
    OvelaCameraApp app(g_argc, g_argv);
    struct Case {
        int language;
        const char* exitText;
        const char* errorText;
    };
    for (const Case c : {Case {0, "退出", "错误"}, Case {1, "Exit", "Error"}}) {
        const LanguageCatalogues catalogues(c.language, QStringLiteral(VANTIRO_CATALOGUE_DIR));
        // translate returns the source text when no catalogue has an entry. "Exit" therefore needs
        // a catalogue only for language 0 and "错误" only for language 1; together they cover both.
        EXPECT_EQ(QCoreApplication::translate("OvelaCamera", "Exit"), QString::fromUtf8(c.exitText)) << c.language;
        EXPECT_EQ(QCoreApplication::translate("OvelaCameraApp", "错误"), QString::fromUtf8(c.errorText)) << c.language;
        const QStringList files = catalogues.loadedFiles();
        const bool english = c.language != 0;
        EXPECT_EQ(files.filter(QStringLiteral("ovelacamera_en")).size(), english ? 1 : 0);
        EXPECT_EQ(files.filter(QStringLiteral("ovelacamera_zh")).size(), english ? 0 : 1);
        EXPECT_TRUE(files.filter(QStringLiteral("qt")).isEmpty() || !english) << "no Chinese Qt texts in English";
    }
}

namespace {

struct BoxWatch {
    int criticalBoxes = 0;
    int otherVisibleWindows = 0;
    QFont font;
};
// The counts have to outlast the application they are taken from, which is made and destroyed
// inside appmain.
BoxWatch g_boxWatch;

// Installed whenever an application object is made: answers every message
// box and counts what else is on the screen meanwhile.
void watchMessageBoxes()
{
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [] {
        // A message box runs its own event loop, in which this timer still fires; that is how the
        // box can be answered while appmain waits for it.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        if (box->icon() == QMessageBox::Critical)
            ++g_boxWatch.criticalBoxes;
        g_boxWatch.font = QApplication::font();
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget != box && widget->isVisible())
                ++g_boxWatch.otherVisibleWindows;
        }
        box->done(0);
    });
    timer->start(20);
}

} // namespace

TEST_F(ShellTest, MissingResourceFileGivesOneCriticalBoxAndAppmainReturnsZero)
{
    // The test program's folder stands for the library folder: it holds no
    // resource file.
    ASSERT_FALSE(QFileInfo::exists(QStringLiteral(VANTIRO_TEST_BINARY_DIR "/vantiroCamera.rcc")));
    g_boxWatch = BoxWatch();
    // Must be registered before appmain, which makes the application itself. Qt keeps the routine
    // and runs it again for each later application in this process.
    qAddPreRoutine(watchMessageBoxes);
    EXPECT_EQ(appmain(g_argc, g_argv), 0);
    EXPECT_EQ(g_boxWatch.criticalBoxes, 1);
    EXPECT_EQ(g_boxWatch.otherVisibleWindows, 0);
    EXPECT_FALSE(HalvaneInterface::instance().initialised()) << "no engine and no window";
    // Neither designed family is installed here: the CJK face that stands
    // in for them is the application font, 12 pixels.
    EXPECT_TRUE(g_boxWatch.font.family().startsWith(QStringLiteral("Noto Sans CJK"))) << g_boxWatch.font.family().toStdString();
    EXPECT_EQ(g_boxWatch.font.pixelSize(), 12);
}

TEST_F(ShellTest, TrayMenuHasItsFourItemsWithATrayHost)
{
    OvelaCameraApp app(g_argc, g_argv);
    ChildProcess tray;
    ASSERT_TRUE(tray.start("/usr/bin/trayer", {"--edge", "top", "--align", "right", "--width", "5"}));
    // The tray host is a separate process and takes a moment to claim the tray, so its arrival is
    // awaited before the window makes its icon.
    ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 20000));

    qt_post::instance().init();
    OvelaCamera window;
    EXPECT_TRUE(window.trayIcon()->isVisible());
    EXPECT_EQ(window.trayIcon()->toolTip(), QStringLiteral("Vantiro"));
    std::unique_ptr<OVMenu> menu(window.buildTrayMenu());
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << action->text();
    EXPECT_EQ(texts, (QStringList {QStringLiteral("Setting"), QStringLiteral("Voice"), QStringLiteral("About"),
                         QStringLiteral("Exit")}));
    EXPECT_EQ(menu->layoutDirection(), Qt::RightToLeft);

    // With a tray, closing to the tray hides the window.
    window.show();
    OvelaCamera::hideToTray(&window);
    EXPECT_FALSE(window.isVisible());

    // Exit runs the quit command: the event loop ends and the tray icon goes.
    QTimer::singleShot(0, menu.get(), [&menu] { menu->actions().last()->trigger(); });
    // The trigger is queued with a zero timer because quitting before exec has started has no
    // effect; this way it runs inside the loop, which must then end with 0.
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(window.trayIcon()->isVisible());
    EXPECT_FALSE(HalvaneInterface::instance().initialised());
}

TEST_F(ShellTest, WithoutATrayHostCloseToTrayMinimises)
{
    OvelaCameraApp app(g_argc, g_argv);
    // A tray host left over from elsewhere would turn this into the other case, so the test stops
    // here if one is found.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
    OvelaCamera::hideToTray(&window);
    // Qt still calls a minimised window visible, which sets this apart from the hidden window of
    // the tray case.
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isMinimized());
}

TEST_F(ShellTest, HotKeyPressedWithXTestFiresItsAction)
{
    // The key is stored as its character code, 83 for 'S'. Modifier 3 goes with Ctrl+Alt here, and
    // 2 goes with Ctrl alone in the next test.
    writeSettings({{"hot_key_show_main_window/key", 'S'}, {"hot_key_show_main_window/modifier", 3},
        {"hot_key_show_main_window/text", QStringLiteral("Ctrl+Alt+S")}, {"hot_key_minimize_app/key", 'M'},
        {"hot_key_minimize_app/modifier", 3}, {"hot_key_minimize_app/text", QStringLiteral("Ctrl+Alt+M")}});
    // SetUp read the settings before these keys were written, so they have to be read again.
    SettingConfig::instance().reloadHotkeys();
    OvelaCameraApp app(g_argc, g_argv);
    qt_post::instance().init();
    OvelaCamera window;
    EXPECT_EQ(window.refusedHotkeys(), 0);
    QSignalSpy shown(&app, &OvelaCameraApp::showMainWindow);
    QSignalSpy minimised(&app, &OvelaCameraApp::minimizeApp);
    ASSERT_TRUE(typeChord({XK_Control_L, XK_Alt_L, XK_s}));
    ASSERT_TRUE(shown.wait(5000));
    EXPECT_EQ(minimised.size(), 0);
    ASSERT_TRUE(typeChord({XK_Control_L, XK_Alt_L, XK_m}));
    ASSERT_TRUE(minimised.wait(5000));
    EXPECT_EQ(shown.size(), 1);
}

TEST_F(ShellTest, HotKeyMessagesMatchIdKeyAndModifiers)
{
    writeSettings({{"hot_key_index_scene_ctrl_two/key", 'Q'}, {"hot_key_index_scene_ctrl_two/modifier", 2},
        {"hot_key_index_scene_ctrl_two/text", QStringLiteral("Ctrl+Q")}});
    SettingConfig::instance().reloadHotkeys();
    OvelaCameraApp app(g_argc, g_argv);
    QSignalSpy scenes(&app, &OvelaCameraApp::eCastSceneClick);
    const int id = app.hotkeyAtom(4);
    struct Case {
        int id;
        int modifiers;
        int key;
        int emitted;
    };
    // A message must agree in id, modifiers and key. With modifiers 2 and key Q stored, a message
    // with modifiers 3 or with the next id is taken but emits nothing.
    for (const Case c : {Case {id, 2, 'Q', 1}, Case {id, 3, 'Q', 0}, Case {id + 1, 2, 'Q', 0}}) {
        scenes.clear();
        EXPECT_TRUE(app.handleHotkeyMessage(c.id, c.modifiers, c.key)) << "consumed either way";
        ASSERT_EQ(scenes.size(), c.emitted);
        if (c.emitted) {
            EXPECT_EQ(scenes.at(0).at(0).toInt(), 4);
        }
    }
}

TEST_F(ShellTest, HotKeysTurnedOffStayOffAtTheNextStart)
{
    writeSettings({{"apply_global_hotkey/apply_global_hotkey_value", false}});
    OvelaCameraApp app(g_argc, g_argv);
    EXPECT_FALSE(app.hotkeysEnabled());
    EXPECT_FALSE(app.handleHotkeyMessage(app.hotkeyAtom(0), 0, 0)) << "left to the default handling";
    // Reading the file again plays the next start: the false value must have survived the run of
    // the application.
    SettingConfig::instance().loadAll();
    EXPECT_FALSE(SettingConfig::instance().m_applyGlobalHotkey);
}

TEST_F(ShellTest, KeyHeldByAnotherClientGivesTheConflictTip)
{
    for (const bool warn : {true, false}) {
        writeSettings({{"hot_key_show_slave_window/key", 'K'}, {"hot_key_show_slave_window/modifier", 3},
            {"hot_key_show_slave_window/text", QStringLiteral("Ctrl+Alt+K")},
            {"hotkey_conflicted_warning/hotkey_conflicted_warning_value", warn}});
        SettingConfig::instance().reloadHotkeys();
        SettingConfig::instance().loadAll();
        // A key grab belongs to one X client. This second connection holds Ctrl+Alt+K, so the
        // shell's own grab of it is refused by the server.
        Display* other = XOpenDisplay(nullptr);
        ASSERT_NE(other, nullptr);
        XGrabKey(other, XKeysymToKeycode(other, XK_k), ControlMask | Mod1Mask, DefaultRootWindow(other), False,
            GrabModeAsync, GrabModeAsync);
        // Xlib only queues the grab; the sync makes the server handle it before the window asks
        // for the same key.
        XSync(other, False);

        OvelaCameraApp app(g_argc, g_argv);
        QStringList texts;
        ShellScreens::instance().makeHotkeyTip
            = [](QWidget* parent, std::function<void()>) -> QWidget* { return new TestTip(parent); };
        ShellScreens::instance().setTipTexts
            = [&texts](QWidget*, const QString& a, const QString& b, const QString& c, bool) { texts = {a, b, c}; };
        qt_post::instance().init();
        {
            // The inner scope destroys the window while the other client still holds the key;
            // closing that connection afterwards releases the grab for the next pass.
            OvelaCamera window;
            EXPECT_EQ(window.refusedHotkeys(), 1);
            if (warn) {
                ASSERT_TRUE(window.hotkeyTip());
                EXPECT_TRUE(window.hotkeyTip()->isVisible());
                EXPECT_EQ(texts.value(0), QStringLiteral("Your 1 hotkeys are occupied"));
            } else {
                EXPECT_FALSE(window.hotkeyTip());
            }
        }
        XCloseDisplay(other);
    }
}

TEST_F(ShellTest, QuitWithASilentUsageServerEndsInTimeWithSettingsWritten)
{
    SilentServer server;
    pointServicesAt(server.url());
    // The file is given a palette that the settings in memory do not have. Finding palette_normal
    // in it afterwards shows that the quit wrote the settings.
    writeSettings({{"userSelectedPalette/name", QStringLiteral("palette_black")}});
    QElapsedTimer clock;
    {
        auto app = std::make_unique<OvelaCameraApp>(g_argc, g_argv);
        app->logoPosition = 2;
        qt_post::instance().init();
        auto window = std::make_unique<OvelaCamera>();
        app->setMainWindow(window.get());
        // No face effect runs, so no face model is being read that the quit
        // could wait for: the time limit is about the silent server alone.
        {
            auto& pipeline = HalvaneInterface::instance().videoDataProcess();
            ASSERT_FALSE(pipeline && pipeline->isLoadStatus());
        }
        // The clock starts after the start-up, so the 2500 ms cover the quit, the event loop's end
        // and the destruction of window and application, in that order.
        clock.start();
        QTimer::singleShot(0, window.get(), &OvelaCamera::on_action_quit_triggered);
        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_FALSE(HalvaneInterface::instance().initialised());
        window.reset();
        app.reset();
    }
    EXPECT_LT(clock.elapsed(), 2500);
    QSettings settings(settingsFile(), QSettings::IniFormat);
    EXPECT_EQ(settings.value(QStringLiteral("userSelectedPalette/name")).toString(), QStringLiteral("palette_normal"));
    EXPECT_EQ(settings.value(QStringLiteral("userSelectedPalette/logoposition")).toInt(), 2);
}

TEST_F(ShellTest, VersionCheckSetsAnOutdatedCatalogueAsideOnly)
{
    const QString folder = QString::fromStdString(env.dataHome()) + QStringLiteral("/vantiro/config/VideoEffect/EffectSystem");
    struct Case {
        const char* serverVersion;
        bool catalogueStays;
    };
    OvelaCameraApp app(g_argc, g_argv);
    qt_post::instance().init();
    for (const Case c : {Case {"7", true}, Case {"8", false}}) {
        QDir().mkpath(folder);
        QFile(folder + QStringLiteral("/sysEffect.xml.previous")).remove();
        QFile catalogue(folder + QStringLiteral("/sysEffect.xml"));
        ASSERT_TRUE(catalogue.open(QIODevice::WriteOnly));
        catalogue.close();
        // The temporary object writes version.ini when it is destroyed at the end of this
        // statement, before the window is made.
        QSettings(folder + QStringLiteral("/version.ini"), QSettings::IniFormat)
            .setValue(QStringLiteral("config/ver"), QStringLiteral("7"));

        LoopbackHttpServer server;
        LoopbackHttpServer::Reply reply;
        reply.body = std::string(R"({"code":0,"version":")") + c.serverVersion + "\"}";
        server.route("/home/version/1", reply);
        pointServicesAt(QStringLiteral("http://127.0.0.1:9/"), QString::fromStdString(server.url("")));
        OvelaCamera window;
        EXPECT_EQ(window.localEffectVersion(), QStringLiteral("7"));
        // The spy can be made only once the window exists, so the test counts on the reply being
        // handled in the event loop, which first runs in wait.
        QSignalSpy checked(&window, &OvelaCamera::effectVersionChecked);
        ASSERT_TRUE(checked.wait(10000));
        EXPECT_EQ(QFileInfo::exists(folder + QStringLiteral("/sysEffect.xml")), c.catalogueStays) << c.serverVersion;
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/version.ini")));
    }
}

TEST_F(ShellTest, LiveModeWithoutItsModuleIsRefusedAndCameraModeRuns)
{
    OvelaCameraApp app(g_argc, g_argv);
    qt_post::instance().init();
    OvelaCamera window;
    HalvaneInterface& holder = HalvaneInterface::instance();
    ASSERT_EQ(holder.mode(), 1);
    auto pipeline = holder.videoDataProcess();
    ASSERT_TRUE(pipeline);

    window.setCurrentMode(1);
    window.setCurrentMode(2);
    // Delivers just this kind of event to the window without running the event loop. The two mode
    // calls before it end in one wanted mode, 2, which cannot be applied without its module.
    QCoreApplication::sendPostedEvents(&window, OvelaCamera::kApplyModeEvent);
    EXPECT_FALSE(holder.isLiveModuleLoaded());
    EXPECT_EQ(holder.mode(), 1);
    EXPECT_EQ(holder.videoDataProcess(), pipeline) << "the engine is left as it was";
    EXPECT_EQ(SettingConfig::instance().main_mode, 2) << "the wanted mode is kept";
}

TEST_F(ShellTest, PublicAddressIsReadFromThePageInMemory)
{
    LoopbackHttpServer server;
    LoopbackHttpServer::Reply reply;
    reply.body = "<html><h2>198.51.100.23</h2></html>";
    server.route("/myip", reply);
    writeSettings({{"service_address/public_address_page", QString::fromStdString(server.url("/myip"))}});
    OvelaCameraApp app(g_argc, g_argv);
    QSignalSpy known(&app, &OvelaCameraApp::publicAddressKnown);
    ASSERT_TRUE(known.wait(10000));
    EXPECT_EQ(app.publicAddress(), QStringLiteral("198.51.100.23"));
}

TEST_F(ShellTest, ShowRequestOfASecondStartEmitsShowWindowsOncePerRequest)
{
    OvelaCameraApp app(g_argc, g_argv);
    EXPECT_FALSE(ShowRequest::post("OvVCamRun")) << "nothing listens before there is a window";
    app.listenForShowRequests();
    QSignalSpy shows(&app, &OvelaCameraApp::eShowWindows);
    // Each request is awaited before the next is posted, so the two cannot be counted as one.
    ASSERT_TRUE(ShowRequest::post("OvVCamRun"));
    ASSERT_TRUE(shows.wait(5000));
    ASSERT_TRUE(ShowRequest::post("OvVCamRun"));
    ASSERT_TRUE(shows.wait(5000));
    EXPECT_EQ(shows.size(), 2);
}

TEST_F(ShellTest, AboutBoxCopiesTheShownDeviceId)
{
    OvelaCameraApp app(g_argc, g_argv);
    AboutOvelaCamera about(nullptr, nullptr);
    EXPECT_EQ(about.size(), QSize(362, 302));
    EXPECT_EQ(about.windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(about.deviceIdText(), app.deviceId());
    EXPECT_TRUE(app.deviceId().isEmpty() || app.deviceId().size() == 32);
    // Other text goes in first, so that the match below must come from the copy.
    QApplication::clipboard()->setText(QStringLiteral("something else"));
    about.onCopyMac_Address();
    EXPECT_EQ(QApplication::clipboard()->text(), app.deviceId());
    if (const char* shots = std::getenv("VANTIRO_SCREENSHOT_DIR")) {
        about.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&about, 30000));
        about.grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/about-box.png"));
    }
}

TEST_F(ShellTest, AboutBoxNamesTheRunningVersionInEachLanguage)
{
    OvelaCameraApp app(g_argc, g_argv);
    struct Case {
        int language;
        const char* product;
    };
    for (const Case c : {Case {0, "Vantiro虚拟视频"}, Case {1, "Vantiro virtual camera"}}) {
        const LanguageCatalogues catalogues(c.language, QStringLiteral(VANTIRO_CATALOGUE_DIR));
        // Made after the catalogues, so its texts are looked up in that language.
        AboutOvelaCamera about(nullptr, nullptr);
        const auto* line = about.findChild<QLabel*>(QStringLiteral("lbInfo1"));
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(line->text().contains(app.currentVersion())) << line->text().toStdString();
        EXPECT_TRUE(line->text().startsWith(QString::fromUtf8(c.product))) << line->text().toStdString();
        EXPECT_FALSE(line->text().contains(QStringLiteral("2020"))) << line->text().toStdString();
        EXPECT_EQ(ScreenTexts::cut(&about), QStringList());
        EXPECT_EQ(ScreenTexts::otherLanguage(&about, c.language, {QStringLiteral("Vantiro")}), QStringList());
    }
    EXPECT_EQ(app.currentVersion(), QStringLiteral(VANTIRO_VERSION_STRING));
}

TEST(LauncherStartedTwice, SecondStartShowsTheFirstAndEnds)
{
    // Set up before the launcher starts, so that its folders are made in the temporary place,
    // where the checks below look for them.
    TempXdgEnv env;
    pointServicesAt(QStringLiteral("http://127.0.0.1:9/"));
    const std::string launcher = VANTIRO_INSTALL_ROOT "/vantiro";
    ChildProcess first;
    ASSERT_TRUE(first.start(launcher, {}));
    // The first start is up once its show request socket listens.
    QElapsedTimer clock;
    clock.start();
    bool listening = false;
    // A successful post ends the loop and is also a real show request to the first start. If the
    // first process ends early, the loop stops without waiting for the full 30 seconds.
    while (!listening && clock.elapsed() < 30000 && first.running()) {
        listening = ShowRequest::post("OvVCamRun");
        if (!listening)
            usleep(50 * 1000);
    }
    ASSERT_TRUE(listening) << first.output();
    // A first run makes the product's folders.
    const QString product = QString::fromStdString(env.dataHome()) + QStringLiteral("/vantiro/");
    EXPECT_TRUE(QFileInfo(product + QStringLiteral("config")).isDir());
    EXPECT_TRUE(QFileInfo(product + QStringLiteral("install")).isDir());
    std::string output;
    // The second start has to end by itself with 0 within 20 seconds, while the first goes on
    // running.
    EXPECT_EQ(ChildProcess::run(launcher, {}, &output, std::chrono::seconds(20)), 0) << output;
    EXPECT_TRUE(first.running());
}
