#pragma once

#include <QList>
#include <QString>

// One row of the picture table: a picture of `frames` equal frames of
// frameWidth x frameHeight pixels side by side, drawn by `kind` in the
// colours of `palette`, with `glyph` as its symbol or caption.
struct PictureRow {
    QString path; // resource path without the leading ":/"
    int frameWidth = 0;
    int frameHeight = 0;
    int frames = 1;
    QString kind;
    QString palette;
    QString glyph;
    int line = 0; // line of the table, for error messages
};

// Reads the tab-separated table; '#' starts a comment line. On a malformed
// row `error` names the line and the result is empty.
QList<PictureRow> readPictureTable(const QString& file, QString* error);
