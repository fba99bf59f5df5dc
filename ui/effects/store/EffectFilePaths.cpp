/*
 * Builds the paths of the effect files on top of configFolder, whose results carry no trailing
 * slash so that a file name can be joined with exactly one, and tests whether a name is a single
 * path component.
 */
#include "ui/effects/store/EffectFilePaths.h"

#include "platform/basekit/AppPaths.h"

#include <string>

QString EffectFilePaths::configFolder(const char* relative)
{
    std::string folder = ov::common::tools::get_app_data_directory_utf8(std::string("vantiro\\config\\") + relative);
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    return QString::fromStdString(folder);
}

QString EffectFilePaths::localDataFile(const char* fileName)
{
    return configFolder("LocalData") + QLatin1Char('/') + QLatin1String(fileName);
}

QString EffectFilePaths::videoEffectFolder()
{
    return configFolder("VideoEffect");
}

QString EffectFilePaths::sysEffectFile()
{
    return configFolder("VideoEffect\\EffectSystem") + QStringLiteral("/sysEffect.xml");
}

QString EffectFilePaths::localEffectFile()
{
    return configFolder("VideoEffect\\EffectLocal") + QStringLiteral("/localEffect.xml");
}

QString EffectFilePaths::mattingEffectFile()
{
    return configFolder("VideoEffect\\EffectLocal") + QStringLiteral("/mattingEffect.xml");
}

bool EffectFilePaths::isPlainName(const QString& name)
{
    // Only the exact names "." and ".." are refused here; "..." passes, so a caller that shortens
    // a name must check the result again, as the catalogue reader does with stems.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.isNull())
            return false;
    }
    return true;
}
