#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The file side of the once-per-start check of the built-in effect
// catalogue: the folder "EffectSystem" holds "sysEffect.xml" and the
// "version.ini" that names its version. A newer version on the effect
// server sets the catalogue aside so that the effect pages fetch the new
// one; the old one comes back at the next start when no new one arrived,
// so a failed download never leaves the user without effects.
class EffectCatalogueCheck {
public:
    enum class Outcome {
        RequestFailed, // transport or HTTP failure: nothing changes
        ServerError, // "code" other than 0: nothing changes
        Malformed, // not the expected JSON: nothing changes
        UpToDate, // same version: nothing changes
        SetAside, // another version: the catalogue is set aside for a new one
    };

    explicit EffectCatalogueCheck(const QString& folder);

    // The default folder under the user's configuration.
    static QString defaultFolder();

    QString cataloguePath() const;
    QString versionPath() const;
    QString setAsidePath() const;

    // The request step's file work: brings back a catalogue set aside by an
    // earlier run that got no new one; then, when both files are there,
    // returns the local version ("config/ver", empty when missing);
    // otherwise empties the folder and returns nothing (no request).
    std::optional<QString> prepare();

    // The reply step: status 0 and 105 are success; the body is a JSON
    // object with an integer "code" and a string "version".
    Outcome applyReply(int status, const QByteArray& body, const QString& localVersion);

    // Removes every entry of the folder; the folder itself stays.
    static void emptyFolder(const QString& folder);

private:
    QString m_folder;
};
