#include "tests/ui/mainscreen/ScreenTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

void ensureMainScreenApp()
{
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "mainscreen2_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)app;
}

void saveScreenshot(QWidget* widget, const char* name)
{
    const QString dir = qEnvironmentVariable("VANTIRO_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        widget->grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

void closeNextModalBox()
{
    // Runs inside the box's own event loop: the first turn of it closes it.
    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            box->done(0);
        else
            closeNextModalBox();
    });
}
