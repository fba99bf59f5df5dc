#include "ui/mainscreen/PlayBarText.h"

QString PlayBarText::totalTime(int seconds)
{
    const int d = seconds < 0 ? 0 : seconds;
    return QStringLiteral("%1%2:%3")
        .arg(QStringLiteral("/"))
        .arg(d / 60, 2, 10, QLatin1Char('0'))
        .arg(d % 60, 2, 10, QLatin1Char('0'));
}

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
