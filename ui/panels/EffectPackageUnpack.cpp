#include "ui/panels/EffectPackageUnpack.h"

#include "app/zip/ZipReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool EffectPackageUnpack::unpack(const QString& archive, const QString& folder)
{
    const QString staging = QDir(folder).filePath(QStringLiteral(".VideoEffect.unpack"));
    QDir(staging).removeRecursively();
    if (!QDir().mkpath(staging))
        return false;
    const bool unpacked = extractZipToFolder(archive.toStdString(), staging.toStdString(), "");
    const bool placed = unpacked && moveInto(staging, folder);
    QDir(staging).removeRecursively();
    return placed;
}

// Moves the tree `from` over `to`, replacing files of the same name.
bool EffectPackageUnpack::moveInto(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    bool ok = true;
    const QFileInfoList entries
        = QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir() && !entry.isSymLink()) {
            const QFileInfo existing(target);
            if (existing.exists() && (!existing.isDir() || existing.isSymLink()))
                QFile::remove(target);
            ok = moveInto(entry.filePath(), target) && ok;
            continue;
        }
        const QFileInfo existing(target);
        if (existing.isDir() && !existing.isSymLink())
            QDir(target).removeRecursively();
        else if (existing.exists() || existing.isSymLink())
            QFile::remove(target);
        ok = QFile::rename(entry.filePath(), target) && ok;
    }
    return ok;
}

void EffectPackageUnpack::removeArchives(const QString& folder)
{
    const QFileInfoList entries
        = QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        const int dot = entry.fileName().indexOf(QLatin1Char('.'));
        if (dot < 0 || entry.fileName().mid(dot + 1) != QLatin1String("zip"))
            continue;
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
}
