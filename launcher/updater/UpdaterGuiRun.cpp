/*
 * Drives a visible update from two threads: a worker runs UpdaterRun::run, while the main thread
 * owns the window and the event loop. The run reports through an Observer whose callbacks only
 * queue work, so the widgets are touched on the main thread alone and in the order reported.
 * Either the queued installed or failed handler takes over the ending and quits the loop, or, when
 * neither came, the worker's last queued call quits it with the run's result. The worker is joined
 * afterwards, so the locals it refers to outlive it.
 */
#include "launcher/updater/UpdaterGuiRun.h"

#include "launcher/updater/ProgressBar.h"
#include "launcher/updater/UpdaterWindow.h"
#include "platform/basekit/AppPaths.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QTranslator>

#include <atomic>
#include <memory>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace {

bool hasDisplay()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

// Puts a status on the window and tells the log what the user now reads.
void showStatus(UpdaterWindow& window, const QString& status)
{
    window.setStatus(status);
    std::fprintf(stderr, "vantiro updater: the window says \"%s\"\n", status.toUtf8().constData());
}

// Runs `work` on the window's thread, after what is already queued there.
template <typename Work> void onWindow(UpdaterWindow* window, Work&& work)
{
    // The caller returns before the work runs, so arguments that arrive by reference have to be
    // captured by copy.
    QMetaObject::invokeMethod(window, std::forward<Work>(work), Qt::QueuedConnection);
}

// The statuses of the run, shown in the user's language.
[[maybe_unused]] const char* const kStatuses[] = {QT_TRANSLATE_NOOP("UpdaterWindow", "正在下载..."),
    QT_TRANSLATE_NOOP("UpdaterWindow", "正在安装..."), QT_TRANSLATE_NOOP("UpdaterWindow", "安装完成,正在启动...")};

// The program's language: the one stored by the program (or chosen in its
// settings), else the desktop's, as the program takes it at its first start.
bool chineseInterface()
{
    const QString file = QString::fromStdString(ov::common::tools::get_app_data_directory_utf8("vantiro\\config"))
        + QStringLiteral("/settingConfig.ini");
    const QVariant stored = QSettings(file, QSettings::IniFormat).value(QStringLiteral("language/type"));
    // A stored 0 means Chinese and other numbers do not; text that is no number also reads as 0.
    if (stored.isValid())
        return stored.toInt() == 0;
    return QLocale::system().language() == QLocale::Chinese;
}

} // namespace

std::vector<std::unique_ptr<QTranslator>> UpdaterGuiRun::installCatalogues()
{
    std::vector<std::unique_ptr<QTranslator>> translators;
    const QString folder = QStringLiteral(":/updater");
    const bool chinese = chineseInterface();
    // A catalogue that fails to load is left out, and its texts then appear as written in the
    // source.
    const auto load = [&translators](const QString& name, const QString& where) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(name, where)) {
            QCoreApplication::installTranslator(translator.get());
            translators.push_back(std::move(translator));
        }
    };
    load(chinese ? QStringLiteral("ovelacamera_zh") : QStringLiteral("ovelacamera_en"), folder);
    // Qt's own Chinese texts, for the message box's buttons.
    if (chinese)
        load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    return translators;
}

bool UpdaterGuiRun::wanted(const UpdaterOptions& options)
{
    return options.visible && options.service == UpdaterOptions::Service::None && (options.update || options.install)
           && hasDisplay();
}

int UpdaterGuiRun::run(const UpdaterOptions& options, const UpdaterRun::Settings& settings)
{
    // QApplication keeps referring to argc and argv, so both must live as long as it does.
    int argc = 1;
    char name[] = "vantiro";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    const auto catalogues = installCatalogues();

    UpdaterWindow window;
    // Half the window is taken off the middle of the usable area: on 1920x1080 from (0,0), a
    // 400x300 window moves to (959-199, 539-149) = (760, 390).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    // _exit runs no destructors and does not wait for the worker; it also skips the stdio flush,
    // hence the fflush before it.
    QObject::connect(&window, &UpdaterWindow::closeRequested, [] {
        // Closing ends the whole updater at once, even mid-download.
        std::fflush(nullptr);
        ::_exit(0);
    });

    // Set on the window's thread when the run has left the ending to the
    // window (the restart pause or the failure box).
    bool windowEnds = false;

    UpdaterRun::Observer observer;
    // The window stays hidden until an offer or a failure arrives.
    observer.offered = [&window](const std::string& versionLine, const std::string& notes) {
        onWindow(&window, [&window, versionLine, notes] {
            window.setVersionLine(QString::fromStdString(versionLine));
            window.setNotes(QString::fromStdString(notes));
            window.show();
            window.raise();
            std::fprintf(stderr, "vantiro updater: the window shows version \"%s\"\n", versionLine.c_str());
        });
    };
    // translate looks the text up by its exact source wording, so the statuses sent by
    // UpdaterRun::run have to match kStatuses letter for letter.
    observer.status = [&window](const std::string& status) {
        onWindow(&window, [&window, status] {
            showStatus(window, QCoreApplication::translate("UpdaterWindow", status.c_str()));
        });
    };
    observer.progress = [&window](std::uint64_t received, std::uint64_t size) {
        onWindow(&window, [&window, received, size] { window.setDownloaded(received, size); });
    };
    observer.installing = [&window] { onWindow(&window, [&window] { window.startInstallAnimation(); }); };
    observer.installed = [&window, &windowEnds, &app](std::function<void()> restart) {
        onWindow(&window, [&window, &windowEnds, &app, restart] {
            windowEnds = true;
            window.progressBar()->setPosition(100);
            // The finished status stays readable for a moment before the restart.
            QTimer::singleShot(2000, &window, [&app, restart] {
                restart();
                app.exit(0);
            });
        });
    };
    observer.failed = [&window, &windowEnds, &app](const UpdateFailure& failure, std::function<void()> afterwards) {
        onWindow(&window, [&window, &windowEnds, &app, failure, afterwards] {
            // Set before the box opens: box.exec runs an event loop of its own, in which the
            // worker's last queued call may arrive. That call must find the flag set, or it would
            // quit the application under the open box.
            windowEnds = true;
            showStatus(window, UpdaterWindow::failureStatus(failure));
            if (!window.isVisible())
                window.show();
            window.endInstallAnimation();
            const QString text = UpdaterWindow::failureMessage(failure, bool(afterwards));
            QMessageBox box(failure.kind == UpdateFailure::Kind::UpToDate ? QMessageBox::Information
                                                                          : QMessageBox::Warning,
                            UpdaterWindow::tr("Vantiro更新"), text, QMessageBox::Ok, &window);
            box.setTextFormat(Qt::PlainText);
            std::fprintf(stderr, "vantiro updater: the box says \"%s\"\n", text.toUtf8().constData());
            box.exec();
            // Waits for the box to close, so the product is not started behind an open message.
            if (afterwards)
                afterwards();
            app.exit(failure.cannotStart ? UpdaterRun::kCannotStart : 0);
        });
    };

    std::atomic<int> result{0};
    std::thread worker([&] {
        result = UpdaterRun::run(options, settings, observer);
        // Queued behind everything the run reported, so an installed or failed report has already
        // set the flag. It is still false for runs that ended without either, such as a finished
        // download without install.
        onWindow(&window, [&windowEnds, &app, &result] {
            if (!windowEnds)
                app.exit(result);
        });
    });
    const int code = app.exec();
    worker.join();
    return code;
}
