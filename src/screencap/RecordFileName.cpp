/*
 * Joins the date and time parts without zero padding, so 09:07:02 ends up as "9_7_2.flv".
 */
#include "src/screencap/RecordFileName.h"

QString RecordFileName::forTime(const QDateTime& local)
{
    const QDate d = local.date();
    const QTime t = local.time();
    return QStringLiteral("%1_%2_%3 %4_%5_%6.flv")
        .arg(d.year())
        .arg(d.month())
        .arg(d.day())
        .arg(t.hour())
        .arg(t.minute())
        .arg(t.second());
}
