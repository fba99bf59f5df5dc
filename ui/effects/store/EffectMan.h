#pragma once

#include <QColor>
#include <QString>

class QTableWidgetItem;

// One chosen effect as it travels between the catalogue page, the Fantasy
// tab, the applied-effect chips and the effect adapter. A plain value: copies
// share nothing but `cell`, which nobody owns through this record.
struct EffectMan {
    QString name;
    QString realname;
    int type = -1; // an EffectType value; -1 none
    int nameWidth = 0;
    int showtype = 1; // 0 keys transparentColor out of the picture
    QColor transparentColor = QColor(Qt::black);
    QString path;
    QTableWidgetItem* cell = nullptr; // the catalogue cell it came from; not owned
    int EffectId = 0;
    int CyanValue = 0;
    int MagentaValue = 0;
    int YellowValue = 0;
    int ContrastValue = 0;
    int SaturationValue = 0;
    int HueValue = 0;
    bool switchedOn = true;
    bool videoBackground = false;
};
