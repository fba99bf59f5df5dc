// The package installers on any archive, each writing into a scratch data
// folder beside the user's own files: the effect catalogue package, one
// effect's package (a pendant's), the live-sound library and the pendant
// reader. Nothing may appear outside the data folder, the user's files
// there must stay as they were, and no scratch folder may be left behind.
#include "app/zip/ZipReader.h"
#include "src/overlays/PendantPackage.h"
#include "ui/effects/store/EffectPackageInstaller.h"
#include "ui/effects/store/EffectPackageNames.h"
#include "ui/livesound/core/LiveLibrary.h"
#include "ui/panels/EffectPackageUnpack.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <unistd.h>

namespace {

QString g_root;
QString g_data;
QString g_config;

// The user's own files and what they hold.
const std::map<QString, QByteArray>& ownFiles()
{
    static const std::map<QString, QByteArray> files = {
        {QStringLiteral("settingConfig.ini"), "[push]\naddress=rtmp://mine\n"},
        {QStringLiteral("filtername.ini"), "[filtername]\nname=My Cam\n"},
        {QStringLiteral("VideoEffect/EffectLocal/pendant/cat.png"), "my sticker"},
        {QStringLiteral("LiveEffect/local/song.mp3"), "my song"},
    };
    return files;
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void check(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    char pattern[] = "/tmp/fuzz-packages-XXXXXX";
    if (!mkdtemp(pattern))
        std::abort();
    g_root = QString::fromLocal8Bit(pattern);
    g_data = g_root + QStringLiteral("/data");
    g_config = g_data + QStringLiteral("/vantiro/config");
    setenv("XDG_DATA_HOME", g_data.toLocal8Bit().constData(), 1);
    setenv("HOME", (g_root + QStringLiteral("/home")).toLocal8Bit().constData(), 1);
    new QCoreApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QDir(g_data).removeRecursively();
    for (const auto& [path, bytes] : ownFiles()) {
        const QString full = g_config + QLatin1Char('/') + path;
        QDir().mkpath(QFileInfo(full).path());
        QFile file(full);
        check(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }
    const QString archive = g_root + QStringLiteral("/package.zip");
    {
        QFile file(archive);
        check(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }

    EffectPackageUnpack::unpack(archive, g_config + QLatin1Char('/'));

    const QString catalogue = g_config + QStringLiteral("/VideoEffect/EffectSystem");
    const EffectPackageNames names
        = EffectPackageNames::fromEffectPath(catalogue + QStringLiteral("/pendant/cat/cat.png"), catalogue);
    EffectPackageInstaller::install(archive, names, [](const std::string& package, const std::string& folder) {
        return extractZipToFolder(package, folder, "", kZipPackageLimits);
    });

    // The live-sound library takes its package from its own place.
    QFile::remove(LiveLibrary::packageTarget());
    check(QFile::copy(archive, LiveLibrary::packageTarget()));
    QString error;
    LiveLibrary::install(LiveLibrary::packageTarget(), error);

    PendantPackage::load(archive, {}, &error);

    // Nothing outside the data folder but the archive itself.
    const QStringList top = QDir(g_root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& name : top)
        check(name == QLatin1String("data") || name == QLatin1String("package.zip"));
    // The user's files as they were, except the live-sound library's own
    // folder, whose user music the installer carries over.
    for (const auto& [path, bytes] : ownFiles())
        check(bytesOf(g_config + QLatin1Char('/') + path) == bytes);
    // No scratch folder left behind anywhere.
    QDirIterator walk(g_data, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
        QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString name = QFileInfo(walk.next()).fileName();
        check(!name.startsWith(QLatin1String(".VideoEffect.unpack")) && !name.startsWith(QLatin1String(".unpack-"))
            && name != QLatin1String("LiveEffect.unpacking") && name != QLatin1String("LiveEffect.previous"));
    }
    return 0;
}
