/*
 * Decides whether a path names a file in a group folder of the library, and builds the download
 * address of such a file. Both other queries rest on libraryRelativePath: a path it turns down
 * gets no address and does not count as a user's file.
 */
#include "ui/livesound/core/SoundPaths.h"

#include <QDir>
#include <QUrl>

bool SoundPaths::isPlainName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

std::optional<QString> SoundPaths::libraryRelativePath(const QString& soundPath, const QString& libraryFolder)
{
    QString path = soundPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // cleanPath drops a trailing slash, so the test below can add exactly one. Without that slash
    // "/lib2/dj/a.mp3" would pass for the folder "/lib".
    QString folder = QDir::cleanPath(QString(libraryFolder).replace(QLatin1Char('\\'), QLatin1Char('/')));
    if (folder.isEmpty() || !path.startsWith(folder + QLatin1Char('/')))
        return std::nullopt;
    const QString rest = path.mid(folder.size() + 1);
    const QStringList parts = rest.split(QLatin1Char('/'));
    // "dj/a.mp3" has two parts and passes; "a.mp3" and "dj/x/a.mp3" do not.
    if (parts.size() != 2 || !isPlainName(parts[0]) || !isPlainName(parts[1]))
        return std::nullopt;
    return rest;
}

std::optional<QString> SoundPaths::downloadUrl(
    const QString& serverBase, const QString& soundPath, const QString& libraryFolder)
{
    const std::optional<QString> relative = libraryRelativePath(soundPath, libraryFolder);
    if (!relative)
        return std::nullopt;
    QString base = serverBase;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // The parts are encoded one by one, so the slash between them stays a slash.
    const QStringList parts = relative->split(QLatin1Char('/'));
    return base + QStringLiteral("/static/config/LiveEffectSource/")
        + QString::fromLatin1(QUrl::toPercentEncoding(parts[0])) + QLatin1Char('/')
        + QString::fromLatin1(QUrl::toPercentEncoding(parts[1]));
}

bool SoundPaths::isUserSoundFile(const QString& soundPath, const QString& libraryFolder)
{
    const std::optional<QString> relative = libraryRelativePath(soundPath, libraryFolder);
    return relative && relative->startsWith(QLatin1String("local/"));
}
