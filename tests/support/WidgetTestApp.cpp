/*
 * Builds the QApplication on the first call and sets the program's font on it; later calls hand
 * back the same object, which is not deleted here.
 */
#include "tests/support/WidgetTestApp.h"

#include "widgets/KitUtils.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>

QApplication* ensureWidgetApp()
{
    static QApplication* app = [] {
        // Qt picks its platform while QApplication is constructed, so this must come before.
        if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps referring to argc and argv, so they must live as long as it does.
        static int argc = 1;
        static char name[] = "widget_tests";
        static char* argv[] = {name, nullptr};
        auto* made = new QApplication(argc, argv);
        useProgramFont();
        return made;
    }();
    return app;
}

void useProgramFont()
{
    kitRegisterFontSubstitutes();
    QApplication::setFont(kitApplicationFont());
}

void saveScreenshot(QWidget* widget, const char* name)
{
    const QString dir = qEnvironmentVariable("VANTIRO_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        widget->grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}
