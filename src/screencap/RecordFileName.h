#pragma once

#include <QDateTime>
#include <QString>

// The name of a window capture's own recording: the local time as
// year_month_day hour_minute_second, plain numbers, ".flv".
class RecordFileName {
public:
    static QString forTime(const QDateTime& local);
};
