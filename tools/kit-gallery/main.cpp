// Shows the widget kit; with --screenshot FILE it saves the window and quits.
#include "tools/kit-gallery/KitGallery.h"
#include "widgets/OVBaseApp.h"

#include <QTimer>
#include <QWindow>

#include <cstdio>

int main(int argc, char** argv)
{
    OVBaseApp app(argc, argv);
    QString screenshot;
    const QStringList args = app.arguments();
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
        const bool ok = gallery.grab().save(screenshot);
        if (!ok)
            std::fprintf(stderr, "cannot write %s\n", qPrintable(screenshot));
        app.exit(ok ? 0 : 1);
    });
    return app.exec();
}
