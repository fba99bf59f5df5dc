/*
 * Prepares the settings, picture files and recorded play calls that panel tests build on.
 */
#include "tests/ui/panels/PanelTestSupport.h"

#include "app/settings/SettingConfig.h"

#include <QDir>
#include <QImage>
#include <QSettings>

PanelEnv::PanelEnv(int language)
{
    ensureWidgetApp();
    QDir().mkpath(QString::fromStdString(config()));
    {
        // Leaving this block destroys the QSettings, which writes the value to the file before
        // init() reads it.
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

void FakePlayer::play(const QString& path)
{
    calls << QStringLiteral("play ") + path;
    // Set before duringPlay runs, so calls made from there see playback as started.
    state = Playing;
    if (duringPlay)
        duringPlay();
}
