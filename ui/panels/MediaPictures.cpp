/*
 * Builds resource paths from a file name: language 0 selects submainui_image, every other value
 * english_image; sub() ignores the language.
 */
#include "ui/panels/MediaPictures.h"

#include "app/settings/SettingConfig.h"

QString MediaPictures::byLanguage(const char* name)
{
    const bool chinese = SettingConfig::instance().language() == 0;
    return (chinese ? QStringLiteral(":/Resources/submainui_image/") : QStringLiteral(":/Resources/english_image/"))
        + QLatin1String(name);
}

QString MediaPictures::sub(const char* name)
{
    return QStringLiteral(":/Resources/submainui_image/") + QLatin1String(name);
}
