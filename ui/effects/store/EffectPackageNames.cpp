/*
 * Splits an effect's path into the names a download needs and builds the package's address from
 * them; a path that fails a check gives a record with valid false and empty names.
 */
#include "ui/effects/store/EffectPackageNames.h"

#include "ui/effects/store/EffectFilePaths.h"

#include <QDir>
#include <QUrl>

EffectPackageNames EffectPackageNames::fromEffectPath(const QString& effectPath, const QString& catalogueFolder)
{
    EffectPackageNames names;
    const QStringList parts = effectPath.split(QLatin1Char('/'));
    // Three parts for category, folder and file, and at least one for the root.
    // "vantiro/config/VideoEffect/EffectSystem/mat/Snow/Snow.json" has seven, of which the first
    // four form the root.
    if (parts.size() < 4 || catalogueFolder.isEmpty())
        return names;
    const QString file = parts.at(parts.size() - 1);
    const QString folder = parts.at(parts.size() - 2);
    const QString category = parts.at(parts.size() - 3);
    const QString root = parts.mid(0, parts.size() - 3).join(QLatin1Char('/'));
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? file : file.left(dot);
    if (!EffectFilePaths::isPlainName(file) || !EffectFilePaths::isPlainName(folder)
        || !EffectFilePaths::isPlainName(category) || !EffectFilePaths::isPlainName(base) || folder != base)
        return names;
    // The root must already be in clean form, so "a//b" or "a/../b" is refused; catalogueFolder
    // may be unclean, since it is cleaned for the comparison.
    if (root.isEmpty() || QDir::cleanPath(root) != root || QDir::cleanPath(root) != QDir::cleanPath(catalogueFolder))
        return names;

    names.valid = true;
    names.categoryFolder = root + QLatin1Char('/') + category;
    names.effectFolder = names.categoryFolder + QLatin1Char('/') + folder;
    names.category = category;
    names.baseName = base;
    names.fileName = file;
    return names;
}

QString EffectPackageNames::url(const QString& serverBase) const
{
    if (!valid)
        return QString();
    // The encoding covers "/" too and yields plain ASCII: "Big Snow" becomes "Big%20Snow".
    return serverBase + QString::fromLatin1(QUrl::toPercentEncoding(category)) + QLatin1Char('/')
        + QString::fromLatin1(QUrl::toPercentEncoding(baseName)) + QStringLiteral(".zip");
}
