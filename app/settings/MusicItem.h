#pragma once

#include <QList>
#include <QMap>
#include <QString>

// The kinds of live sounds; each list file stores the kind as its text. Its
// own type is int, so that a kind this program does not know (from a list
// file) is a value, not undefined behaviour.
enum MusicType : int {
    MusicTypeCommon = 0,
    MusicTypeHost = 1,
    MusicTypeMc = 2,
    MusicTypeFunny = 3,
    MusicTypeCharacter = 4,
    MusicTypeLocal = 5,
    MusicTypeAnimate = 6,
};

// One sound of the live-effect window.
struct MusicItem {
    QString name;
    QString englishname; // only kept in the sound catalogue
    QString path; // full path in memory; the list files hold the file name only
    int time = 0;
    int keyValue = -1; // -1: no quick key bound
    int row = -1; // cell of the quick area; only kept in the quick-area file
    int column = -1;
};

// A list file: groups in ascending kind order, each list in display order.
using MusicMap = QMap<MusicType, QList<MusicItem>>;
