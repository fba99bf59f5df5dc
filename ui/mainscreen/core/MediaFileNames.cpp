#include "ui/mainscreen/core/MediaFileNames.h"

#include <QDir>
#include <QFileInfo>

QString MediaFileNames::stamp(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyyMMddhhmmss"));
}

QString MediaFileNames::recordingPath(const QString& folder, const QDateTime& time, bool flv)
{
    return uniquePath(folder, stamp(time), flv ? QStringLiteral(".flv") : QStringLiteral(".mp4"));
}

QString MediaFileNames::snapshotPath(const QString& folder, const QDateTime& time, int random)
{
    const int r = ((random % 1000) + 1000) % 1000;
    return uniquePath(folder, stamp(time) + QStringLiteral("%1").arg(r, 3, 10, QLatin1Char('0')),
        QStringLiteral(".jpg"));
}

QString MediaFileNames::effectPicturePath(const QString& folder, const QString& base, int number)
{
    const QDir dir(folder);
    QString path;
    for (;; ++number) {
        path = dir.filePath(base + QString::number(number) + QStringLiteral(".jpg"));
        if (!QFileInfo::exists(path))
            return path;
    }
}

QString MediaFileNames::uniquePath(const QString& folder, const QString& base, const QString& extension)
{
    const QDir dir(folder);
    QString path = dir.filePath(base + extension);
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1_%2%3").arg(base).arg(n).arg(extension));
    return path;
}
