#pragma once

#include <QByteArray>
#include <QString>

// Readers of the small facts the application object keeps about this
// installation; pure, so they are tested without an application.
class InstallationFacts {
public:
    // The sales channel in an installer name such as "vantiro_123_setup":
    // the text between "vantiro_" and "_setup", or "1" when either marker is
    // missing or nothing lies between them.
    static QString channelFromInstallerName(const QString& name);
    // The text between the first "<h2>" and the next "</h2>"; empty when
    // either marker is missing. Only the first 2048 bytes count.
    static QString publicAddressFromPage(const QByteArray& page);
    // MD5 of the six address bytes as lower-case hexadecimal; empty when
    // the text is not twelve hexadecimal digits.
    static QString deviceIdFromMac(const QString& macHex);
};
