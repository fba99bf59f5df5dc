/*
 * Tells leftover temporaries by the shape of their names and deletes those last changed before a
 * given start time. Both public removers share one walk over the folder; they differ in the name
 * test they hand it and in whether it may go into sub-folders.
 */
#include "app/settings/StaleTempFiles.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <sys/stat.h>

bool StaleTempFiles::isTempName(const QString& fileName)
{
    // The list and thumbnail writers' temporary names, and the download's.
    static const QRegularExpression listSave(QStringLiteral("^.+\\.(xml|ini|json|png|PNG)\\.(tmp|[A-Za-z0-9]{6})$"));
    // The leading dot and the ".part-" ending are both required: ".clip.mp4.part-AbC123" matches,
    // "clip.mp4.part-AbC123" does not.
    static const QRegularExpression download(QStringLiteral("^\\..+\\.part-[A-Za-z0-9]{6}$"));
    return listSave.match(fileName).hasMatch() || download.match(fileName).hasMatch();
}

bool StaleTempFiles::isSnapshotTempName(const QString& fileName)
{
    static const QRegularExpression snapshot(QStringLiteral("^\\.\\d{17}\\.jpg\\.part-[A-Za-z0-9]{6}$"));
    return snapshot.match(fileName).hasMatch();
}

namespace {

int removeMatching(const QString& folder, const QDateTime& startedAt, bool subfolders, bool (*isTemp)(const QString&))
{
    const qint64 before = startedAt.toMSecsSinceEpoch();
    int removed = 0;
    int seen = 0;
    // Hidden is needed because download and snapshot temporaries start with a dot; System also
    // brings in links whose target is gone.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        subfolders ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    // Entries that do not match count too, so the limit bounds the walk and not the number of
    // removals.
    while (it.hasNext() && ++seen <= StaleTempFiles::kMaxEntries) {
        const QString path = it.next();
        if (!isTemp(it.fileName()))
            continue;
        // The entry itself, not what a link points to.
        struct stat entry {};
        if (lstat(QFile::encodeName(path).constData(), &entry) != 0 || S_ISDIR(entry.st_mode))
            continue;
        // Both sides are in milliseconds, and a tie keeps the file: with a start at 5000, a change
        // at 4999 is removed and one at 5000 stays.
        if (qint64(entry.st_mtim.tv_sec) * 1000 + entry.st_mtim.tv_nsec / 1000000 >= before)
            continue;
        if (QFile::remove(path))
            ++removed;
    }
    return removed;
}

} // namespace

int StaleTempFiles::removeBelow(const QString& folder, const QDateTime& startedAt, bool subfolders)
{
    return removeMatching(folder, startedAt, subfolders, &isTempName);
}

int StaleTempFiles::removeSnapshotTemps(const QString& folder, const QDateTime& startedAt)
{
    return removeMatching(folder, startedAt, false, &isSnapshotTempName);
}
