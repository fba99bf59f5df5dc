/*
 * Formats a recording's size and works out its shown name and renamed path from the text alone,
 * without touching the file.
 */
#include "ui/mainscreen/core/RecordedFile.h"

#include <QDir>
#include <QFileInfo>

QString RecordedFile::sizeText(qint64 bytes)
{
    static const char* const units[] = {"B", "KB", "MB", "GB"};
    if (bytes < 1024)
        return QStringLiteral("%1 %2").arg(bytes).arg(QLatin1String(units[0]));
    double value = double(bytes);
    int unit = 0;
    // The steps end at GB, so 1536 bytes give "1.50 KB" but 2048 GB stay "2048.00 GB".
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(value, 0, 'f', 2).arg(QLatin1String(units[unit]));
}

QString RecordedFile::baseName(const QString& path)
{
    return QFileInfo(QDir::fromNativeSeparators(path)).completeBaseName();
}

std::optional<QString> RecordedFile::renamedPath(const QString& path, const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String(".") || trimmed == QLatin1String("..")
        || trimmed.contains(QLatin1Char('/')) || trimmed.contains(QLatin1Char('\\'))
        || trimmed.contains(QChar(0)))
        return std::nullopt;
    const QFileInfo info(QDir::fromNativeSeparators(path));
    // Only what follows the last dot is kept: "a.b.mp4" renamed to "c" becomes "c.mp4", matching
    // what baseName() leaves off.
    const QString suffix = info.suffix();
    const QString file = suffix.isEmpty() ? trimmed : trimmed + QLatin1Char('.') + suffix;
    return QDir(info.path()).filePath(file);
}
