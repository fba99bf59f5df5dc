#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// Fetches the effect catalogue package when the system catalogue is missing:
// one download at a time into the configuration folder, unpacked there, the
// downloaded archives removed, and the outcome reported once per download.
// GUI thread; the download's completion arrives on the network library's
// thread and is handed back through `post`. A completion that arrives after
// this object is gone is dropped.
class EffectPackageCheck : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kArchiveName = "VideoEffect.zip";
    static constexpr const char* kPackagePath = "/static/config/VideoEffect.zip";

    struct Places {
        QString catalogueFile; // the presence test
        QString configFolder; // the archive is stored and unpacked here
        QString cacheFolder; // the download folder; cleared of archives after an unpack
        QString url; // the package's address
    };
    // Runs a handler later on the GUI thread; callable from any thread.
    using Post = std::function<void(std::function<void()>)>;

    enum class Outcome {
        CataloguePresent, // nothing to do
        Sent, // a download started
        AlreadyRunning, // the running download's outcome will be reported
        Refused, // the network library refused the request
    };

    EffectPackageCheck(Places places, Post post, QObject* parent = nullptr);
    ~EffectPackageCheck() override;

    // The places under the user's application data folder, the package
    // fetched from `serverBase` (no trailing slash).
    static Places standardPlaces(const QString& serverBase);

    Outcome check();
    bool running() const { return m_running; }

    // A finished download's status (0 and 105 are success); GUI thread.
    // The network completion ends here.
    void complete(int status, const QString& archiveName);

signals:
    // True when the catalogue is in place.
    void finished(bool ok);
    // The package held more than the effect system's folder: these entries
    // (paths inside the package) were left out. Before finished().
    void foreignItemsRefused(const QStringList& items);
    // The package's catalogue was refused (the log says why); the earlier
    // one stays. Before finished().
    void catalogueRefused();

private:
    Places m_places;
    Post m_post;
    bool m_running = false;
};
