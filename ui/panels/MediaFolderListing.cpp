/*
 * Walks a folder tree and collects the files whose suffix is in a type list. One visited set and
 * one output list are shared by the whole recursion.
 */
#include "ui/panels/MediaFolderListing.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

const QString MediaFolderListing::kRecordTypes = QStringLiteral(".avi.mp4.mov.wmv.rmvb.mkv.flv");
const QString MediaFolderListing::kSnapshotTypes = QStringLiteral(".BMP.JPG.GIF.JPEG.JPE.JFIF.TIF.TIFF.PNG");

namespace {

void listInto(const QString& folder, const QString& types, QSet<QString>& visited, QStringList& out,
    bool* anyEntry)
{
    // The canonical path resolves links, so two routes to one folder compare equal; it is empty
    // when the folder does not exist.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || visited.contains(canonical))
        return;
    visited.insert(canonical);
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    // Counts entries of any type, before filtering; subfolders pass null, so only the top folder
    // sets it.
    if (anyEntry)
        *anyEntry = !entries.isEmpty();
    for (const QFileInfo& entry : entries) {
        if (entry.isDir())
            listInto(entry.filePath(), types, visited, out, nullptr);
        else if (MediaFolderListing::typeMatches(entry.fileName(), types))
            out.append(entry.filePath());
    }
}

} // namespace

MediaFolderListing::Result MediaFolderListing::list(const QString& folder, const QString& types)
{
    Result result;
    if (!QFileInfo(folder).isDir())
        return result;
    QSet<QString> visited;
    listInto(folder, types, visited, result.files, &result.anyEntry);
    return result;
}

bool MediaFolderListing::typeMatches(const QString& fileName, const QString& types)
{
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.isEmpty())
        return false;
    // ".avi.mp4" splits into "avi" and "mp4"; the whole suffix must equal one of them, so "mp"
    // does not match.
    const QStringList known = types.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    return known.contains(suffix, Qt::CaseInsensitive);
}
