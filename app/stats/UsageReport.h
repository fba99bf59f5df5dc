#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The facts about this installation that every usage report carries.
struct UsageFacts {
    QString deviceId;
    QString publicAddress;
    QString channelId;
    QString firstVersion;
    QString currentVersion;
};

// The usage event numbers that screens pass to the application object.
enum UsageEventType : int {
    UsageStart = 0,
    UsageQuit = 1,
    UsageAppNameUsed = 2,
    UsageSmartBeauty = 3,
    UsageStartCamera = 4,
    UsageEffects = 5,
    UsageHighColor = 6,
    UsageMatArg = 7,
    UsageStartRecordScreen = 8,
    UsageStartRecordCamera = 9,
    UsageStartSavePhoto = 10,
    UsageTrackPopup = 11,
    UsageResolution = 12,
};

// One usage report: the JSON document and the address it is stored at.
// Pure functions of their inputs, so the clock and the id come from outside.
class UsageReport {
public:
    // The event name of a type; empty for a type that sends no document.
    static QString eventName(int type);
    // The document of an event, or an empty text for a type without one.
    // Every value is a JSON string, so any text stays inside its field.
    static QByteArray document(int type, const QString& text, const UsageFacts& facts, const QDateTime& now);
    // base + index + "/" + index + "/" + id, the index being
    // "ovelacamera_" and the date as yyyy-MM-dd.
    static QString url(const QString& baseUrl, const QDate& date, const QString& id);
    // Local time with microseconds ("2016-09-05T14:03:27.123000"); no
    // fraction when it is zero.
    static QString timestamp(const QDateTime& now);
    static QString indexName(const QDate& date);
};
