/*
 * Backslashes become slashes first, so one search finds the last separator: C:\v\a.b.mp4 gives a.b
 * and .mp4.
 */
#include "ui/mainscreen/PlayBarText.h"

PlayBarText::NameParts PlayBarText::fileNameParts(const QString& path)
{
    QString name = path;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {name, QString()};
    return {name.left(dot), name.mid(dot)};
}
