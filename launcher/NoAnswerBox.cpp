/*
 * Shows one modal warning from a short-lived Qt application, but only after the environment
 * suggests that a window can appear. The application must exist before the catalogues are
 * installed, and these before the text is translated.
 */
#include "launcher/NoAnswerBox.h"

#include "launcher/updater/UpdaterGuiRun.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A platform chosen on purpose that shows no windows (offscreen, minimal)
// would keep a box open that nobody can close.
bool windowsCanShow()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // Only the beginning is compared, so "wayland-egl" passes like "wayland". An unset or empty
    // variable leaves the decision to the display variables below.
    if (platform && *platform && std::strncmp(platform, "xcb", 3) != 0 && std::strncmp(platform, "wayland", 7) != 0)
        return false;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

} // namespace

void NoAnswerBox::show(int boundMs)
{
    if (!windowsCanShow())
        return;
    // QApplication refers to argc and argv for its whole life, so they are locals declared before
    // it.
    int argc = 1;
    char name[] = "vantiro";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    const auto catalogues = UpdaterGuiRun::installCatalogues();
    // Dividing by 1000.0 keeps fractions: 2500 gives "2.5", 3000 gives "3".
    const QString text = QCoreApplication::translate("NoAnswerBox",
        "Vantiro cannot start now: the Vantiro that is already running neither answered nor ended within %1 "
        "seconds. Wait until it has ended (or end it), then start Vantiro again.")
                             .arg(QString::number(boundMs / 1000.0));
    QMessageBox box(QMessageBox::Warning, QCoreApplication::translate("NoAnswerBox", "Vantiro"), text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    std::fprintf(stderr, "vantiro: the box says \"%s\"\n", text.toUtf8().constData());
    box.exec();
}
