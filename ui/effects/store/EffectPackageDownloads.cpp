/*
 * Runs effect package downloads from request to installed folder, with one m_pending entry for a
 * download that is under way. start checks the path, sends the request and arms a timer. After
 * that two routes race: the library's callback, carried by the post hook to onCompleted, and the
 * timer, which calls onTimedOut. Both finish through end, which takes the entry out and emits
 * finished, so the route that comes second finds no entry and reports nothing. The key is part of
 * the package file's name, so two downloads of the same effect do not write to one file.
 */
#include "ui/effects/store/EffectPackageDownloads.h"

#include "platform/tracewell/Logger.h"
#include "ui/effects/store/EffectPackageInstaller.h"
#include "ui/effects/store/EffectPackageNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace {
// The HTTP library's own limit lies a little beyond the page's, so an
// unanswered request ends here as a time-out.
constexpr int kLibraryGraceMs = 5000;
} // namespace

EffectPackageDownloads::EffectPackageDownloads(Settings settings, Hooks hooks, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_hooks(std::move(hooks))
{
    if (!m_hooks.send)
        m_hooks.send
            = [](unsigned& id, const ov::http::tools::http_info& info) { return ov::http::tools::http_send(id, info); };
    if (!m_hooks.post) {
        // Queued to the application object, which outlives every download;
        // the handler itself checks that this object still exists.
        m_hooks.post = [](std::function<void()> handler) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(handler), Qt::QueuedConnection);
        };
    }
}

EffectPackageDownloads::~EffectPackageDownloads() = default;

int EffectPackageDownloads::start(const QString& effectPath, Outcome* refused)
{
    const EffectPackageNames names = EffectPackageNames::fromEffectPath(effectPath, m_settings.catalogueFolder);
    if (!names.valid) {
        OV_LOG(2, "ui\\videoeffectwidget", 3340, "effect path refused for download: " << effectPath.toStdString());
        if (refused)
            *refused = Outcome::Refused;
        return -1;
    }
    QDir().mkpath(m_settings.cacheFolder);
    // The number is used up even when send fails below: if the very first request fails, the next
    // download gets key 1. A refused path has returned earlier and uses none.
    const int key = m_counter + 1;
    m_counter = key;
    const QString packageFile
        = m_settings.cacheFolder + QStringLiteral("/effect-%1-%2.zip").arg(key).arg(names.baseName);

    ov::http::tools::http_info info;
    info.first = 1;
    info.kind = ov::http::tools::http_kind_download;
    info.urls.push_back(names.url(m_settings.serverBase).toStdString());
    info.folder = m_settings.cacheFolder.toStdString();
    info.file = packageFile.toStdString();
    info.ca_file = m_settings.caFile;
    // With the default of 300000 ms the library gets 305000 ms, while the timer below fires at
    // 300000.
    info.timeout_ms = m_settings.timeoutMs + kLibraryGraceMs;
    QPointer<EffectPackageDownloads> self(this);
    // Copied into the callback, which may run after this object and its m_hooks are gone.
    auto post = m_hooks.post;
    info.callback = [self, post, key, packageFile](ov::http::tools::http_result result, ov::http::tools::http_body) {
        const int status = std::get<0>(result);
        // self is tested inside the posted handler, not in the callback: on the library's thread
        // the object could be destroyed between the test and the call. With the object gone nobody
        // is told, and the package is just deleted.
        post([self, key, packageFile, status] {
            if (self)
                self->onCompleted(key, packageFile, status);
            else
                QFile::remove(packageFile);
        });
    };

    unsigned id = 0;
    const int sent = m_hooks.send(id, info);
    if (sent != 0) {
        OV_LOG(2, "ui\\videoeffectwidget", 3353, "load effects file code:" << sent);
        if (refused)
            *refused = Outcome::NotStarted;
        return -1;
    }
    // The timer and the entry are made once the request has been taken, so a failed send leaves
    // nothing to undo. With the default post hook the completion waits in the event queue until
    // control leaves start on the GUI thread, and so finds its entry in place.
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, key] { onTimedOut(key); });
    timer->start(m_settings.timeoutMs);
    m_pending.insert(key, Pending {effectPath, packageFile, timer});
    return key;
}

void EffectPackageDownloads::onCompleted(int key, QString packageFile, int status)
{
    const auto it = m_pending.constFind(key);
    if (it == m_pending.constEnd()) {
        // Ended already (time-out): what arrived late is not used.
        QFile::remove(packageFile);
        return;
    }
    const QString effectPath = it->effectPath;
    if (!succeeded(status)) {
        OV_LOG(2, "ui\\videoeffectwidget", 3405, "download effects failed, status " << status);
        QFile::remove(packageFile);
        end(key, Outcome::TransferFailed);
        return;
    }
    const EffectPackageNames names = EffectPackageNames::fromEffectPath(effectPath, m_settings.catalogueFolder);
    const EffectPackageInstaller::Result result = EffectPackageInstaller::install(packageFile, names, m_hooks.unpack);
    // Deleted before the result is looked at, so a failed install leaves no package behind either.
    QFile::remove(packageFile);
    Outcome outcome = Outcome::Installed;
    switch (result) {
    case EffectPackageInstaller::Result::Installed:
        break;
    case EffectPackageInstaller::Result::UnpackFailed:
        OV_LOG(2, "ui\\videoeffectwidget", 3418, "unzip effects failed");
        outcome = Outcome::UnpackFailed;
        break;
    case EffectPackageInstaller::Result::EffectFileMissing:
    case EffectPackageInstaller::Result::SwapFailed:
        OV_LOG(2, "ui\\videoeffectwidget", 3418, "install effects failed: " << effectPath.toStdString());
        outcome = Outcome::InstallFailed;
        break;
    }
    end(key, outcome);
    // Comes after finished was emitted: a download started by a directly connected slot is already
    // in m_pending, and its package is spared.
    if (outcome == Outcome::Installed)
        sweepCache();
}

void EffectPackageDownloads::onTimedOut(int key)
{
    // end releases the timer with deleteLater, so a timeout may still be delivered for a key that
    // has ended; without this test finished would be emitted a second time.
    if (!m_pending.contains(key))
        return;
    OV_LOG(2, "ui\\videoeffectwidget", 3360, "download effects timed out");
    end(key, Outcome::TimedOut);
}

void EffectPackageDownloads::end(int key, Outcome outcome)
{
    // Taken out before the signal, so a slot that asks pendingCount no longer counts this
    // download. The timer is not deleted directly because end may be running inside that timer's
    // own timeout signal.
    const Pending pending = m_pending.take(key);
    if (pending.timer)
        pending.timer->deleteLater();
    emit finished(key, pending.effectPath, outcome);
}

// Packages left by an earlier run; those of downloads still running stay.
void EffectPackageDownloads::sweepCache() const
{
    QDir cache(m_settings.cacheFolder);
    const QFileInfoList entries = cache.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.completeSuffix() != QLatin1String("zip") || !entry.isFile())
            continue;
        bool running = false;
        for (const Pending& p : m_pending)
            running = running || p.packageFile == entry.filePath();
        if (!running)
            QFile::remove(entry.filePath());
    }
}
