#pragma once

#include <QString>
#include <QStringList>

// The file side of the effect package: unpacking the downloaded archive
// into the configuration folder and clearing the download folder.
class EffectPackageUnpack {
public:
    // What the package brings: the effect system's folder, and nothing else.
    static constexpr const char* kOwnFolder = "VideoEffect/EffectSystem";
    static constexpr const char* kCatalogueFile = "VideoEffect/EffectSystem/sysEffect.xml";

    struct Result {
        bool placed = false; // the package's own folder is in place
        // What else the package held, by its path in the package (its first
        // level that is not the package's own), left out and deleted.
        QStringList refused;
        // Why the package's catalogue was refused (EffectCatalogueFile's
        // bounds); then nothing of the package is placed.
        QString catalogueProblem;
        // Why the archive could not be unpacked (damaged, past the size
        // limits); then nothing of the package is placed.
        QString archiveProblem;
    };

    // Unpacks `archive` into a scratch folder inside `folder` and moves only
    // the package's own folder into place, over its earlier copy (a file
    // never over a folder, nor a folder over a file). Nothing else of
    // `folder` is touched: a package cannot replace the user's files,
    // settings or own effects. A damaged archive, one past the size limits,
    // one without its own folder or one whose catalogue is refused leaves
    // `folder` as it was.
    static Result unpack(const QString& archive, const QString& folder);
    // Deletes every entry of `folder` (files and folders) whose complete
    // suffix, everything after the first dot of its name, is exactly "zip".
    static void removeArchives(const QString& folder);

private:
    static void listForeign(const QString& root, const QString& relative, QStringList& out);
    static bool mergeInto(const QString& from, const QString& to, const QString& relative, QStringList& refused);
};
