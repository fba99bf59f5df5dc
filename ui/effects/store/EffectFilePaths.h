#pragma once

#include <QString>

// Where the effect files live, all under "vantiro/config" of the user's
// application data, and the check that keeps names taken from catalogue
// files inside their folders.
class EffectFilePaths {
public:
    // "vantiro\config\<relative>" resolved, no trailing separator.
    static QString configFolder(const char* relative);
    // A file of "vantiro\config\LocalData".
    static QString localDataFile(const char* fileName);
    // "vantiro\config\VideoEffect", where catalogue groups have their folders.
    static QString videoEffectFolder();
    static QString sysEffectFile();
    static QString localEffectFile();
    static QString mattingEffectFile();

    // True for a single path component: not empty, not "." or "..", no
    // separator of either kind, no NUL. Catalogue files come with
    // downloaded packages, and what their names point at is later read and
    // deleted, so nothing else may be joined to a folder.
    static bool isPlainName(const QString& name);
};
