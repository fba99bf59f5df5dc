#include "ui/panels/EffectPackageUnpack.h"

#include "app/zip/ZipReader.h"
#include "ui/effects/store/EffectCatalogueFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr QDir::Filters kEverything = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;

bool isRealFolder(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink();
}

} // namespace

// Lists the entries under `relative` that are not on the way to, or inside,
// the package's own folder.
void EffectPackageUnpack::listForeign(const QString& root, const QString& relative, QStringList& out)
{
    const QString own = QLatin1String(kOwnFolder);
    const QFileInfoList entries = QDir(root + QLatin1Char('/') + relative).entryInfoList(kEverything, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString path = relative.isEmpty() ? entry.fileName() : relative + QLatin1Char('/') + entry.fileName();
        if (path == own && isRealFolder(entry.filePath()))
            continue;
        if (own.startsWith(path + QLatin1Char('/')) && isRealFolder(entry.filePath())) {
            listForeign(root, path, out);
            continue;
        }
        out << path;
    }
}

EffectPackageUnpack::Result EffectPackageUnpack::unpack(const QString& archive, const QString& folder)
{
    Result result;
    if (!QDir().mkpath(folder))
        return result;
    // Inside the folder, so that putting the package's folder in place is a rename.
    QTemporaryDir staging(QDir(folder).filePath(QStringLiteral(".VideoEffect.unpack-XXXXXX")));
    if (!staging.isValid())
        return result;
    std::string why;
    if (!extractZipToFolder(archive.toStdString(), staging.path().toStdString(), "", kZipLibraryLimits, &why)) {
        result.archiveProblem = QString::fromStdString(why);
        return result;
    }
    // Checked before it takes the place of the catalogue in use, which then
    // stays: a catalogue that could not be read in time never arrives.
    QByteArray catalogue;
    if (EffectCatalogueFile::load(staging.filePath(QLatin1String(kCatalogueFile)), catalogue, result.catalogueProblem)
        == EffectCatalogueFile::Load::Read)
        result.catalogueProblem = EffectCatalogueFile::refusal(catalogue);
    if (!result.catalogueProblem.isEmpty())
        return result;
    listForeign(staging.path(), QString(), result.refused);

    const QString unpacked = staging.filePath(QLatin1String(kOwnFolder));
    if (!isRealFolder(unpacked))
        return result;
    const QString target = QDir(folder).filePath(QLatin1String(kOwnFolder));
    // The way to the folder must be folders of ours, never a link out.
    for (QString step = QFileInfo(target).path(); step.length() > folder.length(); step = QFileInfo(step).path()) {
        if ((QFileInfo::exists(step) || QFileInfo(step).isSymLink()) && !isRealFolder(step))
            return result;
    }
    if (!QDir().mkpath(target) || !isRealFolder(target))
        return result;
    result.placed = mergeInto(unpacked, target, QLatin1String(kOwnFolder), result.refused);
    return result;
}

// Moves the tree `from` into `to`, file by file: a file of the package takes
// the place of its earlier copy, but never of a folder, and a folder of the
// package never takes the place of a file; such items are left out.
bool EffectPackageUnpack::mergeInto(const QString& from, const QString& to, const QString& relative, QStringList& refused)
{
    bool ok = true;
    const QFileInfoList entries = QDir(from).entryInfoList(kEverything, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString target = QDir(to).filePath(entry.fileName());
        const QString path = relative + QLatin1Char('/') + entry.fileName();
        const QFileInfo existing(target);
        const bool present = existing.exists() || existing.isSymLink();
        if (isRealFolder(entry.filePath())) {
            if (!present) {
                ok = QDir().rename(entry.filePath(), target) && ok;
            } else if (isRealFolder(target)) {
                ok = mergeInto(entry.filePath(), target, path, refused) && ok;
            } else {
                refused << path;
            }
            continue;
        }
        if (present && isRealFolder(target)) {
            refused << path;
            continue;
        }
        // rename() replaces a file or a link of that name, never what a link points to.
        ok = ::rename(QFile::encodeName(entry.filePath()).constData(), QFile::encodeName(target).constData()) == 0 && ok;
    }
    return ok;
}

void EffectPackageUnpack::removeArchives(const QString& folder)
{
    const QFileInfoList entries = QDir(folder).entryInfoList(kEverything);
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
