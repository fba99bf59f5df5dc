#pragma once

#include <QString>
#include <QTime>

// The texts of the screen's clocks.
class ClockTexts {
public:
    // Play position "mm:ss"; the minutes are not limited to two digits
    // (4520 s gives "75:20").
    static QString position(int seconds);
    // Play duration "/mm:ss".
    static QString duration(int seconds);
    // The time of day 00:00:00 plus `seconds`; it starts again after 24 hours.
    static QTime elapsed(int seconds);
    // `elapsed` as "hh:mm:ss".
    static QString elapsedText(int seconds);
};
