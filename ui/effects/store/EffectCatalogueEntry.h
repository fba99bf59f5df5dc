#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

// One `Effect` element of a catalogue file. `path` is the full path the
// reader built from the file's plain name.
struct EffectCatalogueEntry {
    QString name;
    QString englishname;
    QString path;
    int width = 0;
    int height = 0;
    int ShowType = 1;
    QColor ColorTransparent = QColor(Qt::black);
    bool in_load = false;
    int EffectId = -1;
    int HueValue = 0;
    int ContrastValue = 0;
    int SaturationValue = 0;
    int CyanValue = 0;
    int MagentaValue = 0;
    int YellowValue = 0;
    int sceneId = 0;
    QStringList VantiroData;
    int Version = 0;
};
