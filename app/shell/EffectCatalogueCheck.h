#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The file side of the once-per-start check of the built-in effect
// catalogue: the folder "EffectSystem" holds "sysEffect.xml" and the
// "version.ini" that names its version. A newer version on the effect
// server sets the catalogue aside so that the effect package is fetched
// (in the same run, and at the next start while it is still missing); the
// old one comes back only when that fetch fails, so a failed download never
// leaves the user without effects and a newer catalogue is always fetched.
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

    // The request step's file work. A catalogue set aside by an earlier run
    // that got no new one stays aside and nothing is asked (the package is
    // fetched, since the catalogue is missing); a set-aside one behind a
    // new catalogue is removed. Then, when both files are there, returns
    // the local version ("config/ver", empty when missing); otherwise
    // empties the folder and returns nothing (no request).
    std::optional<QString> prepare();

    // The reply step: status 0 and 105 are success; the body is a JSON
    // object with an integer "code" and a string "version".
    Outcome applyReply(int status, const QByteArray& body, const QString& localVersion);

    // Where the catalogue file `catalogueFile` is set aside.
    static QString setAsidePathFor(const QString& catalogueFile);
    // After a failed fetch: the catalogue set aside comes back when none is
    // in place. True when one came back.
    static bool bringBackSetAside(const QString& catalogueFile);

    // Removes every entry of the folder; the folder itself stays.
    static void emptyFolder(const QString& folder);

private:
    QString m_folder;
};
