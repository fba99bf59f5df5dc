#include "launcher/updater/UpdaterGuiRun.h"

#include "launcher/updater/ProgressBar.h"
#include "launcher/updater/UpdaterWindow.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <atomic>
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

// Runs `work` on the window's thread, after what is already queued there.
template <typename Work> void onWindow(UpdaterWindow* window, Work&& work)
{
    QMetaObject::invokeMethod(window, std::forward<Work>(work), Qt::QueuedConnection);
}

} // namespace

bool UpdaterGuiRun::wanted(const UpdaterOptions& options)
{
    return options.visible && options.service == UpdaterOptions::Service::None && (options.update || options.install)
           && hasDisplay();
}

int UpdaterGuiRun::run(const UpdaterOptions& options, const UpdaterRun::Settings& settings)
{
    int argc = 1;
    char name[] = "vantiro";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);

    UpdaterWindow window;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    QObject::connect(&window, &UpdaterWindow::closeRequested, [] {
        // Closing ends the whole updater at once, even mid-download.
        std::fflush(nullptr);
        ::_exit(0);
    });

    // Set on the window's thread when the run has left the ending to the
    // window (the restart pause or the failure box).
    bool windowEnds = false;

    UpdaterRun::Observer observer;
    observer.offered = [&window](const std::string& versionLine, const std::string& notes) {
        onWindow(&window, [&window, versionLine, notes] {
            window.setVersionLine(QString::fromStdString(versionLine));
            window.setNotes(QString::fromStdString(notes));
            window.show();
            window.raise();
            std::fprintf(stderr, "vantiro updater: the window shows version \"%s\"\n", versionLine.c_str());
        });
    };
    observer.status = [&window](const std::string& status) {
        onWindow(&window, [&window, status] { window.setStatus(QString::fromStdString(status)); });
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
    observer.downloadFailed = [&window, &windowEnds, &app] {
        onWindow(&window, [&windowEnds, &app] {
            windowEnds = true;
            QMessageBox box(QMessageBox::Warning, QString::fromUtf8("Vantiro更新"),
                            QString::fromUtf8("下载更新包失败!"), QMessageBox::Ok);
            box.exec();
            app.exit(0);
        });
    };

    std::atomic<int> result{0};
    std::thread worker([&] {
        result = UpdaterRun::run(options, settings, observer);
        onWindow(&window, [&windowEnds, &app, &result] {
            if (!windowEnds)
                app.exit(result);
        });
    });
    const int code = app.exec();
    worker.join();
    return code;
}
