#include "tests/ui/panels/PanelTestSupport.h"

#include "app/settings/SettingConfig.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QSettings>
#include <QWidget>

void ensurePanelApp()
{
    static QApplication* app = [] {
        static int argc = 1;
        static char name[] = "panels_gui_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)app;
}

PanelEnv::PanelEnv(int language)
{
    ensurePanelApp();
    QDir().mkpath(QString::fromStdString(config()));
    {
        QSettings settings(SettingConfig::settingFilePath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("language/type"), language);
    }
    SettingConfig::instance().init();
}

void writePicture(const QString& path, const QSize& size, const QColor& colour)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    picture.save(path);
}

void saveScreenshot(QWidget* widget, const char* name)
{
    const QString dir = qEnvironmentVariable("VANTIRO_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        widget->grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

void FakePlayer::play(const QString& path)
{
    calls << QStringLiteral("play ") + path;
    state = Playing;
    if (duringPlay)
        duringPlay();
}
