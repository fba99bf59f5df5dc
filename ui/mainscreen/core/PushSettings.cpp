/*
 * Offers the output sizes for a push and turns size and bit rate texts into numbers.
 */
#include "ui/mainscreen/core/PushSettings.h"

const QStringList& PushSettings::resolutions()
{
    static const QStringList list{
        QStringLiteral("640*480"),
        QStringLiteral("640*360"),
        QStringLiteral("320*240"),
        QStringLiteral("360*640"),
        QStringLiteral("400*300"),
        QStringLiteral("480*360"),
        QStringLiteral("540*960"),
        QStringLiteral("800*600"),
        QStringLiteral("720*405"),
        QStringLiteral("720*1280"),
        QStringLiteral("1024*768"),
        QStringLiteral("1080*1920"),
        QStringLiteral("1280*720"),
        QStringLiteral("1920*1080"),
    };
    return list;
}

QSize PushSettings::parseResolution(const QString& text)
{
    // A part that is no number counts as 0 through toInt(), so "640*x" gives 640 x 0.
    const QStringList parts = text.split(QLatin1Char('*'));
    if (parts.size() != 2)
        return QSize(0, 0);
    return QSize(parts[0].toInt(), parts[1].toInt());
}

std::optional<int> PushSettings::bitRate(const QString& text)
{
    bool ok = false;
    const int rate = text.trimmed().toInt(&ok);
    // Both limits are valid themselves: " 10000 " passes once trimmed, while "0", "10001", "12.5"
    // and an empty text give no rate.
    if (!ok || rate < kMinBitRate || rate > kMaxBitRate)
        return std::nullopt;
    return rate;
}
