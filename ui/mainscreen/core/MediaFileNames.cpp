#include "ui/mainscreen/core/MediaFileNames.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>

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

// Creates the hidden temporary "."`name`".part-XXXXXX" in `dir`, never
// through a link, open for writing; -1 when the folder takes no file.
int createTemporary(const QDir& dir, const QString& name, QString* path)
{
    static constexpr char kSigns[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int tries = 0; tries < 100; ++tries) {
        QString signs;
        for (int i = 0; i < 6; ++i)
            signs += QLatin1Char(kSigns[QRandomGenerator::global()->bounded(int(sizeof kSigns) - 1)]);
        *path = dir.filePath(QLatin1Char('.') + name + QStringLiteral(".part-") + signs);
        const int fd
            = ::open(QFile::encodeName(*path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// All of `bytes` into `fd` and onto the disk.
bool writeAll(int fd, const QByteArray& bytes)
{
    const char* next = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        next += written;
        left -= written;
    }
    return ::fsync(fd) == 0;
}

// Gives the file `from` the name `to` unless something (a link too) holds
// it; 0, or the errno of the failure (EEXIST: the name is taken).
int publish(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
    // A file system that renames only over whatever holds the name (a
    // network share): a second link, which never replaces either, and the
    // temporary's name goes.
    if (::linkat(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), 0) != 0)
        return errno;
    ::unlink(from.constData());
    return 0;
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

QString MediaFileNames::writeSnapshot(const QString& folder, const QDateTime& time, int random, const QByteArray& bytes)
{
    const int r = ((random % 1000) + 1000) % 1000;
    return writeUnique(
        folder, stamp(time) + QStringLiteral("%1").arg(r, 3, 10, QLatin1Char('0')), QStringLiteral(".jpg"), bytes);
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

QString MediaFileNames::writeUnique(
    const QString& folder, const QString& base, const QString& extension, const QByteArray& bytes)
{
    const QDir dir(folder);
    QString temporary;
    const int fd = createTemporary(dir, base + extension, &temporary);
    if (fd < 0)
        return QString();
    bool written = writeAll(fd, bytes);
    written = ::close(fd) == 0 && written;
    const QByteArray from = QFile::encodeName(temporary);
    for (int n = 0; written && n < kMostTries; ++n) {
        const QString path = numbered(dir, base, n, extension);
        const int failure = publish(from, QFile::encodeName(path));
        if (failure == 0)
            return path;
        if (failure != EEXIST)
            break;
    }
    ::unlink(from.constData());
    return QString();
}

bool MediaFileNames::taken(const QString& path)
{
    struct stat st { };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}
