#pragma once

#include <QString>

// What a catalogue effect's package download needs of the effect's path:
// the folders it touches, its category and base name, and its address.
// Only the catalogue's own layout is accepted, catalogue folder / category /
// base name / base name.extension, each a plain name: the path comes from a
// downloaded catalogue file and decides which folder is replaced.
struct EffectPackageNames {
    bool valid = false;
    QString effectFolder; // the folder the package recreates
    QString categoryFolder; // where the package unpacks
    QString category;
    QString baseName;
    QString fileName; // the effect's own file inside its folder

    static EffectPackageNames fromEffectPath(const QString& effectPath, const QString& catalogueFolder);

    // "<base>/<category>/<base name>.zip" with both names percent-encoded;
    // `serverBase` ends in "/static/config/VideoEffectSource/".
    QString url(const QString& serverBase) const;
};
