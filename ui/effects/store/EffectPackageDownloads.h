#pragma once

#include "platform/netpull/HttpTools.h"
#include "ui/effects/store/EffectPackageInstaller.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <string>

class QTimer;

// The effect package downloads of the catalogue page: each takes the next
// key, fetches "<category>/<base name>.zip" from the effect server into the
// cache folder, then installs it (EffectPackageInstaller) on the GUI thread.
// Every download ends in exactly one `finished`, also when the server never
// answers (time-out). Completions arrive on the HTTP library's thread and are
// handed to the GUI thread through the `post` hook before anything else.
class EffectPackageDownloads : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Installed,
        Refused, // the effect's path is not a catalogue path; nothing was asked
        NotStarted, // the HTTP library did not take the request
        TransferFailed,
        TimedOut,
        UnpackFailed,
        InstallFailed,
    };
    Q_ENUM(Outcome)

    struct Settings {
        QString serverBase; // ends in "/static/config/VideoEffectSource/"
        QString catalogueFolder; // "vantiro/config/VideoEffect/EffectSystem"
        QString cacheFolder; // "vantiro/cache"
        std::string caFile; // an extra trust anchor; empty: the system's
        int timeoutMs = 300000; // the whole download, answer or not
    };
    struct Hooks {
        std::function<int(unsigned&, const ov::http::tools::http_info&)> send; // default: http_send
        std::function<void(std::function<void()>)> post; // any thread; default: queued to the application object
        EffectPackageInstaller::Unpack unpack; // required: the zip reader's extraction
    };

    EffectPackageDownloads(Settings settings, Hooks hooks, QObject* parent = nullptr);
    ~EffectPackageDownloads() override;

    // The download's key (0 for the first), or -1 with `refused` saying why
    // nothing runs.
    int start(const QString& effectPath, Outcome* refused = nullptr);
    int pendingCount() const { return static_cast<int>(m_pending.size()); }
    static bool succeeded(int status) { return status == 0 || status == 105; }

signals:
    void finished(int key, QString effectPath, EffectPackageDownloads::Outcome outcome);

private:
    struct Pending {
        QString effectPath;
        QString packageFile;
        QTimer* timer = nullptr;
    };

    void onCompleted(int key, QString packageFile, int status);
    void onTimedOut(int key);
    void end(int key, Outcome outcome);
    void sweepCache() const;

    Settings m_settings;
    Hooks m_hooks;
    QHash<int, Pending> m_pending;
    int m_counter = -1;
};
