#include "ui/mainscreen/core/MediaFileNames.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Names tried before giving up on a folder that someone fills with taken
// names.
constexpr int kMostTries = 10000;

QString numbered(const QDir& dir, const QString& base, int n, const QString& extension)
{
    return n == 0 ? dir.filePath(base + extension)
                  : dir.filePath(QStringLiteral("%1_%2%3").arg(base).arg(n).arg(extension));
}

} // namespace

QString MediaFileNames::stamp(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyyMMddhhmmss"));
}

QString MediaFileNames::recordingPath(const QString& folder, const QDateTime& time, bool flv)
{
    return uniquePath(folder, stamp(time), flv ? QStringLiteral(".flv") : QStringLiteral(".mp4"));
}

QString MediaFileNames::createSnapshot(const QString& folder, const QDateTime& time, int random, int* fd)
{
    const int r = ((random % 1000) + 1000) % 1000;
    return createUnique(
        folder, stamp(time) + QStringLiteral("%1").arg(r, 3, 10, QLatin1Char('0')), QStringLiteral(".jpg"), fd);
}

QString MediaFileNames::effectPicturePath(const QString& folder, const QString& base, int number)
{
    const QDir dir(folder);
    QString path;
    for (;; ++number) {
        path = dir.filePath(base + QString::number(number) + QStringLiteral(".jpg"));
        if (!taken(path))
            return path;
    }
}

QString MediaFileNames::uniquePath(const QString& folder, const QString& base, const QString& extension)
{
    const QDir dir(folder);
    QString path = numbered(dir, base, 0, extension);
    for (int n = 1; taken(path); ++n)
        path = numbered(dir, base, n, extension);
    return path;
}

QString MediaFileNames::createUnique(const QString& folder, const QString& base, const QString& extension, int* fd)
{
    const QDir dir(folder);
    for (int n = 0; n < kMostTries; ++n) {
        const QString path = numbered(dir, base, n, extension);
        const int opened
            = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (opened >= 0) {
            *fd = opened;
            return path;
        }
        if (errno != EEXIST)
            break;
    }
    *fd = -1;
    return QString();
}

bool MediaFileNames::taken(const QString& path)
{
    struct stat st { };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}
