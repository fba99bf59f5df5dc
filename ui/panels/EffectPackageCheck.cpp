/*
 * Downloads the effect package when the catalogue file is absent, unpacks it and reports whether a
 * catalogue is in place. check() sends the request and raises m_running; the network callback
 * passes the status through m_post to complete(), which lowers the flag, unpacks, cleans up and
 * emits finished(). Both methods build the archive's path from the same folder and name, so a
 * change to one must be made in the other.
 */
#include "ui/panels/EffectPackageCheck.h"

#include "ui/panels/EffectPackageUnpack.h"

#include "app/shell/EffectCatalogueCheck.h"
#include "platform/basekit/AppPaths.h"
#include "platform/netpull/HttpTools.h"
#include "platform/tracewell/Logger.h"

#include <QDir>
#include <QFile>
#include <QPointer>

namespace {
const char* const kLogSource = "ui\\camerasubmainscreen";

QString appData(const char* relative)
{
    return QString::fromStdString(ov::common::tools::get_app_data_directory_utf8(relative));
}
} // namespace

EffectPackageCheck::EffectPackageCheck(Places places, Post post, QObject* parent)
    : QObject(parent), m_places(std::move(places)), m_post(std::move(post))
{
}

EffectPackageCheck::~EffectPackageCheck() = default;

EffectPackageCheck::Places EffectPackageCheck::standardPlaces(const QString& serverBase)
{
    Places places;
    places.catalogueFile = appData("vantiro\\config\\VideoEffect\\EffectSystem\\") + QStringLiteral("sysEffect.xml");
    places.configFolder = appData("vantiro\\config\\");
    places.cacheFolder = appData("vantiro\\cache");
    places.url = serverBase + QLatin1String(kPackagePath);
    return places;
}

EffectPackageCheck::Outcome EffectPackageCheck::check()
{
    // Only the file's presence is tested; its content is not read here.
    if (QFile::exists(m_places.catalogueFile))
        return Outcome::CataloguePresent;
    // A second download into the same archive file would overwrite the
    // first while it is being unpacked; the first one's outcome serves both.
    if (m_running)
        return Outcome::AlreadyRunning;

    QDir().mkpath(m_places.configFolder);
    QDir().mkpath(m_places.cacheFolder);
    const QString archiveName = QLatin1String(kArchiveName);
    ov::http::tools::http_info request;
    request.first = 1;
    request.kind = ov::http::tools::http_kind_download;
    request.urls.push_back(m_places.url.toStdString());
    request.folder = m_places.cacheFolder.toStdString();
    request.file = QDir(m_places.configFolder).filePath(archiveName).toStdString();
    request.max_bytes = ov::http::tools::http_max_catalogue_bytes;
    // The callback can run after this object is gone, so it holds a guarded pointer and its own
    // copy of the post function. The pointer is tested inside the posted handler, on the GUI
    // thread, not on the network thread.
    QPointer<EffectPackageCheck> self(this);
    Post post = m_post;
    request.callback = [self, post, archiveName](ov::http::tools::http_result result, ov::http::tools::http_body) {
        const int status = std::get<0>(result);
        post([self, status, archiveName] {
            if (self)
                self->complete(status, archiveName);
        });
    };
    unsigned id = 0;
    const int sent = ov::http::tools::http_send(id, request);
    // Returning before the flag is raised lets a later check() try again. No finished() is emitted
    // on this path, so the caller has to act on the returned outcome.
    if (sent != 0) {
        OV_LOG(ov::logger::kNotice, kLogSource, __LINE__, "load effects file code:" << sent);
        return Outcome::Refused;
    }
    // The completion cannot lower the flag before this line raises it, because post runs its
    // handler later on the GUI thread, which this method occupies.
    m_running = true;
    return Outcome::Sent;
}

void EffectPackageCheck::complete(int status, const QString& archiveName)
{
    // Lowered before any signal goes out, so a slot of finished() that calls check() again is not
    // answered with AlreadyRunning.
    m_running = false;
    bool ok = status == ov::http::tools::http_status_ok || status == ov::http::tools::http_status_ok_cached;
    if (!ok)
        OV_LOG(ov::logger::kNotice, kLogSource, __LINE__,
            "the effect package was not downloaded from " << m_places.url.toStdString() << " (status " << status
                                                          << "); the pages offer Refresh");
    if (ok) {
        const QString archive = QDir(m_places.configFolder).filePath(archiveName);
        const EffectPackageUnpack::Result unpacked = EffectPackageUnpack::unpack(archive, m_places.configFolder);
        // Left-out entries do not fail the package: its effects can be placed and finished(true)
        // still follow.
        if (!unpacked.refused.isEmpty()) {
            // Only the effects are installed; what else came is named, as
            // the server sent it, never acted on.
            OV_LOG(ov::logger::kWarning, kLogSource, __LINE__,
                "the effect package holds more than its effects; left out: "
                    << unpacked.refused.join(QStringLiteral(", ")).toStdString());
            emit foreignItemsRefused(unpacked.refused);
        }
        if (!unpacked.catalogueProblem.isEmpty()) {
            OV_LOG(ov::logger::kWarning, kLogSource, __LINE__,
                "the effect package's catalogue is refused (" << unpacked.catalogueProblem.toStdString()
                                                              << "); nothing of the package is placed");
            emit catalogueRefused();
        }
        // Placed or refused, the download has served: a retry fetches it anew.
        QFile::remove(archive);
        // The set-aside catalogue is deleted only once the package is placed; on any other path it
        // must survive for bringBackSetAside() below.
        if (unpacked.placed) {
            EffectPackageUnpack::removeArchives(m_places.cacheFolder);
            QFile::remove(EffectCatalogueCheck::setAsidePathFor(m_places.catalogueFile));
        } else {
            // The pages offer a retry instead of a catalogue that is not there.
            if (!unpacked.archiveProblem.isEmpty())
                OV_LOG(ov::logger::kWarning, kLogSource, __LINE__,
                    "unzip effects failed: the package is refused (" << unpacked.archiveProblem.toStdString() << ")");
            else if (unpacked.catalogueProblem.isEmpty())
                OV_LOG(ov::logger::kNotice, kLogSource, __LINE__,
                    "unzip effects failed: the package has no effect folder, or it could not be put in place");
            ok = false;
        }
    }
    // A catalogue set aside for a newer one serves until that one arrives.
    if (!ok && EffectCatalogueCheck::bringBackSetAside(m_places.catalogueFile)) {
        OV_LOG(ov::logger::kNotice, kLogSource, __LINE__, "the earlier effect catalogue is used again");
        // The result tells whether a catalogue can be used, not whether the download worked: a
        // failed status with an earlier catalogue brought back still ends in finished(true).
        ok = true;
    }
    emit finished(ok);
}
