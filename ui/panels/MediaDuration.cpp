/*
 * Splits seconds into padded fields: 3725 gives 1 hour and a rest of 125, shown as 01:02:05.
 */
#include "ui/panels/MediaDuration.h"

namespace {

QString twoDigits(int value)
{
    return value < 10 ? QStringLiteral("0%1").arg(value) : QString::number(value);
}

} // namespace

QString MediaDuration::format(int seconds)
{
    const int s = seconds <= 0 ? 1 : seconds;
    const int hours = s / 3600;
    const int rest = s - hours * 3600;
    return QStringLiteral("%1:%2:%3").arg(twoDigits(hours), twoDigits(rest / 60), twoDigits(rest % 60));
}
