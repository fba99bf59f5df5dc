#include "platform/basekit/AppPaths.h"
#include "platform/basekit/OwnFolder.h"
#include "app/shell/LanguageCatalogues.h"
#include "platform/tracewell/Logger.h"
#include "app/shell/OvelaCamera.h"
#include "app/shell/OvelaCameraApp.h"
#include "app/settings/SettingConfig.h"
#include "app/settings/StaleTempFiles.h"
#include "app/shell/StartupArguments.h"
#include "app/qtpost/qt_post.h"

#include "platform/crash/CrashHandler.h"
#include "platform/signals/TerminationSignals.h"
#include "platform/win32/ShowRequest.h"
#include "widgets/KitUtils.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMessageBox>
#include <QSocketNotifier>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The data folder is not the user's alone and cannot be made so (another
// user's folder, or a link someone else made): nothing is put into it or read
// from it. Said on the terminal, and in a box when there is a display.
int refuseDataFolder(int argc, char** argv, const std::string& problem)
{
    std::fprintf(stderr,
        "vantiro: cannot start: the data folder is not yours alone: %s\n"
        "Move it away, or make it a folder of your own that only you can open, and start again.\n",
        problem.c_str());
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland))
        return 1;
    QApplication app(argc, argv);
    const LanguageCatalogues catalogues(
        SettingConfig::languageOfLocale(QLocale::system()), OvelaCameraApp::libraryFolder());
    QMessageBox box(QMessageBox::Critical, QCoreApplication::translate("appmain", "Vantiro"),
        QCoreApplication::translate("appmain",
            "Vantiro cannot start: its data folder is not yours alone.\n\n%1\n\nMove it away, or make it a "
            "folder of your own that only you can open, and start again.")
            .arg(QString::fromStdString(problem)));
    box.setTextFormat(Qt::PlainText);
    // Logout, shutdown and `kill` end the box as they end the program: the
    // signals wait for an event loop to listen, and this one does.
    std::unique_ptr<QSocketNotifier> quit;
    if (const int fd = ov::termination::TerminationSignals::fd(); fd >= 0) {
        quit = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(quit.get(), &QSocketNotifier::activated, &box, [&box] {
            ov::termination::TerminationSignals::take();
            box.reject();
        });
    }
    box.exec();
    return 1;
}

} // namespace

// The main library's entry, called by the launcher with its own arguments in
// UTF-8. Runs the GUI and returns when the application quits.
extern "C" __attribute__((visibility("default"))) int appmain(int argc, char** argv)
{
    // From here on logout, shutdown and `kill` end the program through its
    // own quit, which finishes a recording and saves; a signal that arrives
    // during the start waits until the main window listens.
    ov::termination::TerminationSignals::install();
    const QDateTime started = QDateTime::currentDateTime();
    // Told by the launcher, for the log; not handed on to what we start.
    int waitedForEnd = -1;
    if (const char* waited = std::getenv(ShowRequest::kWaitedVariable)) {
        waitedForEnd = std::atoi(waited);
        unsetenv(ShowRequest::kWaitedVariable);
    }
    // Recordings, snapshots and settings live in the data folder: made for
    // this user's eyes only before anything is put into it. A folder made
    // by an earlier version is closed to other users once.
    const std::string dataFolder = ov::common::tools::get_app_data_directory_utf8("vantiro");
    std::string dataFolderProblem;
    unsigned dataFolderWasOpen = 0;
    // A refused start ends here with status 1: the launcher ends with 0
    // after a run of the program, and a refusal is no run.
    if (!OwnFolder::make(dataFolder, dataFolderProblem, &dataFolderWasOpen))
        std::exit(refuseDataFolder(argc, argv, dataFolderProblem));
    OvelaCameraApp app(argc, argv);

    QApplication::setFont(kitApplicationFont());

    const QString libraryFolder = OvelaCameraApp::libraryFolder();
    const int language = SettingConfig::instance().startLanguage(QLocale::system());
    const LanguageCatalogues catalogues(language, libraryFolder);

    if (!app.init())
        return 0;

    StartupArguments arguments;
    if (argc > 1)
        arguments.parse(QString::fromUtf8(argv[1]));

    const QString productFolder = QString::fromStdString(ov::common::tools::get_app_data_directory_utf8("vantiro\\"));
    const QString logConfig = productFolder + QStringLiteral("log/vantirolog.cfg");
    if (!QFile::exists(logConfig))
        QFile::copy(libraryFolder + QStringLiteral("/vantirolog.cfg"), logConfig);
    if (!QDir(productFolder + QStringLiteral("config")).exists())
        QDir().mkpath(productFolder + QStringLiteral("config"));
    if (!QDir(productFolder + QStringLiteral("install")).exists())
        QDir().mkdir(productFolder + QStringLiteral("install"));

    // The configuration stays in the data folder; the logs go to the state
    // folder (an absolute log folder replaces the one under the data folder).
    ov::logger::init_log4plus_logger(productFolder.toStdString(), "vantirolog", true,
        ov::common::tools::get_state_directory_utf8("vantiro/log"), "vantirolog.cfg", false);
    if (dataFolderWasOpen)
        OV_LOG(ov::logger::kNotice, "app\\appmain", __LINE__,
            "the data folder " << dataFolder << " was open to other users (mode "
                               << OwnFolder::modeText(dataFolderWasOpen) << "); it is now the user's alone (0700)");
    if (waitedForEnd >= 0)
        OV_LOG(ov::logger::kNotice, "app\\appmain", __LINE__,
            "this start waited " << waitedForEnd << " ms for the Vantiro that was ending, then started");
    // The libraries loaded by now may have set crash handlers of their own.
    if (const int taken = ov::crash::CrashHandler::reclaim())
        OV_LOG(ov::logger::kFailure, "app\\appmain", __LINE__, "crash handler taken back for " << taken << " signals");
    OV_LOG(ov::logger::kNotice, "main", 200, "main param, width:" << arguments.width << " height:" << arguments.height);
    // Saves and downloads that an earlier run could not finish (it was
    // killed, or crashed) left their temporary files beside the lists, and
    // the effect packages' downloads theirs in the cache, and the class
    // registry's saves theirs beside it at the top of the data folder.
    for (const char* folder : {"config", "cache", ""}) {
        const bool top = *folder == '\0';
        if (const int stale = StaleTempFiles::removeBelow(productFolder + QLatin1String(folder), started, !top))
            OV_LOG(ov::logger::kNotice, "app\\appmain", __LINE__,
                "removed " << stale << " temporary files of an earlier run from "
                           << (top ? "the data folder" : folder));
    }

    QCoreApplication::addLibraryPath(QStringLiteral("%1/plugin").arg(libraryFolder));
    qt_post::instance().init();

    int result = 0;
    {
        OvelaCamera window;
        app.setMainWindow(&window);
        app.listenForShowRequests();
        app.listenForQuitSignals();
        result = QApplication::exec();
        app.setMainWindow(nullptr);
    }
    return result;
}
