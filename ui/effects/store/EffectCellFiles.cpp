#include "ui/effects/store/EffectCellFiles.h"

#include "ui/effects/store/EffectType.h"

#include <QFileInfo>
#include <QSettings>

bool EffectCellFiles::checkEffectPackageVersion(const QString& effectPath, int version)
{
    const int slash = effectPath.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : effectPath.left(slash);
    QSettings ini(folder + QStringLiteral("/version.ini"), QSettings::IniFormat);
    bool ok = false;
    int stored = ini.value(QStringLiteral("config/ver")).toInt(&ok);
    if (!ok)
        stored = 0;
    return stored == version;
}

bool EffectCellFiles::isDownloaded(const QString& effectPath, int effectId, int version)
{
    return effectId == kAlwaysPresentId || checkEffectPackageVersion(effectPath, version);
}

QString EffectCellFiles::thumbnailPath(const QString& effectPath, int type, bool system)
{
    if (type == EffectVisual || !system)
        return effectPath;
    const QString base = QFileInfo(effectPath).completeBaseName();
    if (base.isEmpty())
        return QString();
    // The catalogue keeps an effect in a folder named like its file, and the
    // picture named after it in the folder above. Only that folder counts:
    // the same name earlier in the path (a home folder, a longer folder
    // name) is not where the effect lives.
    const int slash = effectPath.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : effectPath.left(slash);
    const QString folderName = folder.mid(folder.lastIndexOf(QLatin1Char('/')) + 1);
    if (folderName == base)
        return folder + QStringLiteral(".png");
    return effectPath.left(slash + 1) + base + QStringLiteral(".png");
}
