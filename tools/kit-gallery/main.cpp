// Shows the widget kit; with --screenshot FILE it saves the window and quits.
#include "tools/kit-gallery/KitGallery.h"
#include "widgets/OVBaseApp.h"

#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Printed on stdout for --help only. A bad argument gets one line on stderr that points here.
constexpr const char* kUsage = "Usage: kit-gallery [--screenshot FILE]\n"
                               "       kit-gallery --help | --version\n"
                               "Shows every widget of the kit in one window; with --screenshot it saves the\n"
                               "window as FILE (PNG) and ends. Needs a display.\n"
                               "Exit status: 0 done, 1 the picture cannot be written, 2 bad arguments,\n"
                               "3 no display.\n";

// True when one of the variables is set and not empty. QT_QPA_PLATFORM counts as well, so a run
// with it set to offscreen passes without a screen.
bool hasDisplay()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (const char* value = std::getenv(name); value && *value)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // This pass runs before the application object exists, so --help and --version work without a
    // display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("kit-gallery %s\n", VANTIRO_VERSION_STRING);
            return 0;
        }
        if (std::strcmp(argv[i], "--screenshot") == 0) {
            // Steps over the file name, so that a name such as --help is not read as an option. A
            // missing name is reported further down.
            ++i;
            continue;
        }
        std::fprintf(stderr, "kit-gallery: unknown argument %s (see --help)\n", argv[i]);
        return 2;
    }
    // Tested before Qt starts, because Qt ends the process itself when it finds no usable
    // platform, and status 3 would be lost.
    if (!hasDisplay()) {
        std::fprintf(stderr, "kit-gallery: no display (DISPLAY and WAYLAND_DISPLAY are unset)\n");
        return 3;
    }
    OVBaseApp app(argc, argv);
    QString screenshot;
    const QStringList args = app.arguments();
    // The first --screenshot counts if it is given twice.
    const qsizetype at = args.indexOf(QStringLiteral("--screenshot"));
    if (at >= 0) {
        if (at + 1 >= args.size()) {
            std::fprintf(stderr, "--screenshot needs a file name\n");
            return 2;
        }
        screenshot = args.at(at + 1);
    }
    KitGallery gallery;
    gallery.showWindow();
    if (screenshot.isEmpty())
        return app.exec();
    // Grab once the window is on screen and has painted.
    QTimer::singleShot(300, &gallery, [&] {
        // The references held by this lambda stay valid, since main is still inside app.exec()
        // when the timer fires.
        const bool ok = gallery.grab().save(screenshot);
        if (!ok)
            std::fprintf(stderr, "cannot write %s\n", qPrintable(screenshot));
        // Ends the event loop, and exec() hands this value back as the exit status.
        app.exit(ok ? 0 : 1);
    });
    return app.exec();
}
