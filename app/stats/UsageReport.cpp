/*
 * Turns a numbered usage event into a JSON document and the address it is sent to. One table,
 * indexed by event number, decides both the event's name and where the caller's text goes. rowOf
 * is the single gate to that table, so eventName and document agree on which types yield nothing.
 * indexName and timestamp format the parts that depend on the clock, for url and document.
 */
#include "app/stats/UsageReport.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

enum class Shape { None, Plain, Joined, Keyed };

struct EventRow {
    const char* name;
    Shape shape;
    const char* key; // Keyed only
};

// Plain: the event name alone; Joined: name and text as one "user_type";
// Keyed: the text under a key of its own.
constexpr EventRow kEvents[] = {
    {"start_vantiro", Shape::Plain, nullptr},
    {"quit_vantiro", Shape::Plain, nullptr},
    {"appname_used", Shape::Keyed, "app_name"},
    {"smart_beauty", Shape::Joined, nullptr},
    {"start_camera", Shape::Plain, nullptr},
    {"effects", Shape::Joined, nullptr},
    {"highColor", Shape::Joined, nullptr},
    {"matArg", Shape::Joined, nullptr},
    {"start_recordscreen", Shape::Plain, nullptr},
    {"start_recordcamera", Shape::Plain, nullptr},
    {"start_savephoto", Shape::Plain, nullptr},
    {"", Shape::None, nullptr},
    {"resolution", Shape::Keyed, "resolution"},
};
constexpr int kEventCount = sizeof(kEvents) / sizeof(kEvents[0]);

// The type is the table index, so the rows must stay in the order of UsageEventType. The blank row
// at 11 holds its place, which keeps 12 on "resolution"; it yields null, like a number outside 0
// to 12.
const EventRow* rowOf(int type)
{
    if (type < 0 || type >= kEventCount || kEvents[type].shape == Shape::None)
        return nullptr;
    return &kEvents[type];
}

} // namespace

QString UsageReport::eventName(int type)
{
    const EventRow* row = rowOf(type);
    return row ? QString::fromLatin1(row->name) : QString();
}

QByteArray UsageReport::document(int type, const QString& text, const UsageFacts& facts, const QDateTime& now)
{
    const EventRow* row = rowOf(type);
    if (!row)
        return QByteArray();
    QJsonObject user;
    const QString name = QString::fromLatin1(row->name);
    // Type 5 with the text "blur" gives "effects:blur"; for a Plain row the text is dropped.
    user.insert(QStringLiteral("user_type"), row->shape == Shape::Joined ? name + QLatin1Char(':') + text : name);
    if (row->shape == Shape::Keyed)
        user.insert(QString::fromLatin1(row->key), text);
    user.insert(QStringLiteral("user_mac"), facts.deviceId);
    user.insert(QStringLiteral("user_ip"), facts.publicAddress);
    user.insert(QStringLiteral("channel_install"), facts.channelId);
    user.insert(QStringLiteral("firstVersion"), facts.firstVersion);
    user.insert(QStringLiteral("currentVersion"), facts.currentVersion);
    QJsonObject root;
    root.insert(QStringLiteral("user"), user);
    root.insert(QStringLiteral("@timestamp"), timestamp(now));
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

QString UsageReport::indexName(const QDate& date)
{
    return QStringLiteral("ovelacamera_") + date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString UsageReport::url(const QString& baseUrl, const QDate& date, const QString& id)
{
    const QString index = indexName(date);
    // Nothing is inserted after the base, so it must bring its own closing slash.
    return baseUrl + index + QLatin1Char('/') + index + QLatin1Char('/') + id;
}

QString UsageReport::timestamp(const QDateTime& now)
{
    QString text = now.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    // Qt keeps milliseconds; the microsecond field is those times 1000.
    const int ms = now.time().msec();
    // Padding to six digits keeps the value right: 7 ms becomes 7000 and then ".007000".
    if (ms != 0)
        text += QStringLiteral(".%1").arg(ms * 1000, 6, 10, QLatin1Char('0'));
    return text;
}
