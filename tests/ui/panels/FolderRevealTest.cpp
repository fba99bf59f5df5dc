/*
 * Runs FolderReveal against a D-Bus daemon of the test's own and a URL handler that records
 * instead of opening. The one test takes the ways in order: with no file manager registered the
 * folder goes to the URL handler, then a fake file manager takes the bus name and must be given
 * the file itself. The bus is made before the application object, so that its address is in the
 * environment before Qt first connects to the session bus.
 */
#include "tests/ui/panels/FolderRevealFakes.h"
#include "ui/panels/FolderReveal.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <future>

namespace {

// A session bus of the test's own, so no real file manager is asked.
class PrivateBus {
public:
    PrivateBus()
    {
        // With --nofork the daemon stays a direct child, so terminate() reaches it; the address
        // comes as a line on its standard output.
        daemon.start(QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (daemon.waitForStarted() && daemon.waitForReadyRead(10000))
            address = QString::fromUtf8(daemon.readLine()).trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    }
    ~PrivateBus()
    {
        daemon.terminate();
        daemon.waitForFinished(5000);
    }
    QProcess daemon;
    QString address;
};

QGuiApplication& app()
{
    // QGuiApplication keeps references to argc and argv, so they must live as long as the static
    // instance.
    static int argc = 1;
    static char name[] = "mediapanels_reveal_tests";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication instance(argc, argv);
    return instance;
}

} // namespace

TEST(FolderReveal, AsksTheFileManagerOverTheBusThenFallsBackToTheFolder)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty());
    app();
    QTemporaryDir dir;
    // Passed unquoted through a shell, this name would fall apart at the space and the semicolon.
    // The file itself is never created.
    const QString file = dir.path() + QStringLiteral("/a b; rm -rf x.mp4");

    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");

    // No file manager on the bus yet: the folder is opened instead.
    EXPECT_EQ(FolderReveal::showInFolder(file), FolderReveal::Way::Folder);
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened[0], QUrl::fromLocalFile(dir.path()));

    // The file manager, served from a thread of its own so the blocking call can be answered.
    QThread serving;
    serving.start();
    FakeFileManager manager;
    manager.moveToThread(&serving);
    QDBusConnection service = QDBusConnection::connectToBus(bus.address, QStringLiteral("fm"));
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
        QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    auto shown = manager.shown.get_future();

    EXPECT_EQ(FolderReveal::showInFolder(file), FolderReveal::Way::FileManager);
    ASSERT_EQ(shown.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(shown.get(), QStringList{QUrl::fromLocalFile(file).toString()});
    // Still one: once the file manager has answered, the folder is not opened as well.
    EXPECT_EQ(catcher.opened.size(), 1);

    EXPECT_TRUE(FolderReveal::openFile(file));
    EXPECT_EQ(catcher.opened.last(), QUrl::fromLocalFile(file));

    // The handler is a local object, so it is taken out before it is destroyed.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    service.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fm"));
    // The manager lives in this thread, and destroying a QThread that still runs aborts the
    // program, so the thread ends first.
    serving.quit();
    serving.wait();
}

