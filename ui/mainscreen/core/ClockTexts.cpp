/*
 * Turns second counts into clock texts: play times share one clamping helper, elapsed times go
 * through QTime.
 */
#include "ui/mainscreen/core/ClockTexts.h"

namespace {

QString minutesSeconds(int seconds)
{
    if (seconds < 0)
        seconds = 0;
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

QString ClockTexts::position(int seconds)
{
    return minutesSeconds(seconds);
}

QString ClockTexts::duration(int seconds)
{
    return QStringLiteral("/") + minutesSeconds(seconds);
}

QTime ClockTexts::elapsed(int seconds)
{
    // Negative seconds are not clamped here but wrap backwards past midnight: -1 gives 23:59:59.
    return QTime(0, 0, 0).addSecs(seconds);
}

QString ClockTexts::elapsedText(int seconds)
{
    return elapsed(seconds).toString(QStringLiteral("hh:mm:ss"));
}
