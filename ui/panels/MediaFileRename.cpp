#include "ui/panels/MediaFileRename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

const QString MediaFileRename::kForbidden = QStringLiteral("\\/:*?\"<>|");

bool MediaFileRename::isValidName(const QString& baseName)
{
    // A leading dot would hide the file, and with it its cell, from every listing.
    if (baseName.trimmed().isEmpty() || baseName.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : baseName) {
        if (kForbidden.contains(c) || c.unicode() < 0x20)
            return false;
    }
    return true;
}

QString MediaFileRename::withoutForbidden(const QString& text)
{
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text) {
        if (!kForbidden.contains(c))
            clean.append(c);
    }
    return clean;
}

QString MediaFileRename::renamedPath(const QString& oldPath, const QString& baseName)
{
    const QFileInfo info(QDir::fromNativeSeparators(oldPath));
    const QString suffix = info.suffix();
    const QString name = suffix.isEmpty() ? baseName : baseName + QLatin1Char('.') + suffix;
    return info.dir().filePath(name);
}

MediaFileRename::Verdict MediaFileRename::rename(const QString& oldPath, const QString& baseName, QString* newPath)
{
    const QString from = QDir::fromNativeSeparators(oldPath);
    const QFileInfo info(from);
    if (!info.exists())
        return Verdict::Missing;
    if (baseName == info.completeBaseName())
        return Verdict::Unchanged;
    if (!isValidName(baseName))
        return Verdict::Invalid;
    const QString to = renamedPath(from, baseName);
    // On a file system that ignores case, a change of case alone names the
    // same file, which is not a name taken by another file.
    const bool sameFile = QFileInfo(to).exists() && QFileInfo(to).canonicalFilePath() == info.canonicalFilePath();
    if (QFileInfo::exists(to) && !sameFile)
        return Verdict::Taken;
    if (!QFile::rename(from, to))
        return Verdict::Failed;
    if (newPath)
        *newPath = to;
    return Verdict::Done;
}
