/*
 * Supplies the package downloads with the server base, the two local folders, the dispatcher that
 * carries their completions and the zip extraction. Nothing is kept here: both functions build a
 * fresh value at each call.
 */
#include "ui/effects/EffectDownloadWiring.h"

#include "app/qtpost/qt_post.h"
#include "app/zip/ZipReader.h"
#include "platform/basekit/AppPaths.h"
#include "ui/effects/store/EffectFilePaths.h"

EffectPackageDownloads::Settings EffectDownloadWiring::settings(const QString& effectServer)
{
    EffectPackageDownloads::Settings s;
    QString base = effectServer;
    // The path added below starts with a slash, so a server given as "host//" is first cut to
    // "host" to avoid doubled slashes.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    s.serverBase = base + QStringLiteral("/static/config/VideoEffectSource/");
    s.catalogueFolder = EffectFilePaths::configFolder("VideoEffect\\EffectSystem");
    QString cache = QString::fromStdString(ov::common::tools::get_app_data_directory_utf8("vantiro\\cache"));
    while (cache.endsWith(QLatin1Char('/')))
        cache.chop(1);
    s.cacheFolder = cache;
    return s;
}

EffectPackageDownloads::Hooks EffectDownloadWiring::hooks()
{
    // The transfer itself is the downloads' default, the HTTP library.
    EffectPackageDownloads::Hooks hooks;
    hooks.post = [](std::function<void()> handler) { qt_post::instance().post(std::move(handler)); };
    // The hook's result is that of extractZipToFolder, which runs under kZipPackageLimits.
    hooks.unpack
        = [](const std::string& archive, const std::string& folder) {
              return extractZipToFolder(archive, folder, "", kZipPackageLimits);
          };
    return hooks;
}
