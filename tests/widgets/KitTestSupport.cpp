/*
 * Gives the widget tests one shared application and the means to compare painting with resource
 * pictures. A test cuts the expected frame with pictureFrame(), renders the widget with
 * grabImage() and hands both to sameRegion(). Both images are in Format_ARGB32, so their channels
 * compare without premultiplied alpha.
 */
#include "tests/widgets/KitTestSupport.h"

#include "widgets/OVBaseApp.h"

#include <QPixmap>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

void ensureKitApp()
{
    // The static local makes the first call build the application and later calls do nothing.
    static OVBaseApp* app = [] {
        if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Static because Qt keeps using argc and argv for as long as the application lives.
        static int argc = 1;
        static char name[] = "widgets_kit_tests";
        static char* argv[] = {name, nullptr};
        return new OVBaseApp(argc, argv);
    }();
    (void)app;
}

QImage pictureFrame(const QString& path, int frames, int index)
{
    const QImage all = QImage(path).convertToFormat(QImage::Format_ARGB32);
    const int w = all.width() / frames;
    return all.copy(index * w, 0, w, all.height());
}

QImage grabImage(QWidget* widget)
{
    // A window's own background would hide which pixels the widget paints.
    if (widget->isWindow() && !widget->isVisible())
        widget->setAttribute(Qt::WA_TranslucentBackground);
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

bool sameRegion(const QImage& shot, const QRect& area, const QImage& expected)
{
    if (expected.isNull() || area.size() != expected.size() || !shot.rect().contains(area))
        return false;
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            const QRgb a = shot.pixel(area.left() + x, area.top() + y);
            const QRgb b = expected.pixel(x, y);
            // Two fully transparent pixels match whatever colour they carry, since none of it
            // shows.
            if (qAlpha(a) == 0 && qAlpha(b) == 0)
                continue;
            if (std::abs(qAlpha(a) - qAlpha(b)) > 3 || std::abs(qRed(a) - qRed(b)) > 3
                || std::abs(qGreen(a) - qGreen(b)) > 3 || std::abs(qBlue(a) - qBlue(b)) > 3) {
                if (qEnvironmentVariableIsSet("KIT_DUMP"))
                    fprintf(stderr, "at %d,%d: %08x vs %08x\n", x, y, a, b);
                return false;
            }
        }
    }
    return true;
}
