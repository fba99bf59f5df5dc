/*
 * Decides whether the library on disk is current and puts a downloaded package in its place.
 * check() looks at the local files, judgeVersionReply() weighs the server's answer against the
 * local version, and install() unpacks, tests and swaps in the package. Each returns an enum that
 * tells the caller what comes next, while the request and the download themselves happen
 * elsewhere. The functions are static and share their state through files and folders with fixed
 * names, so two installs must not run at the same time.
 */
#include "ui/livesound/core/LiveLibrary.h"

#include "app/settings/SettingConfig.h"
#include "app/settings/XmlListFile.h"
#include "app/zip/ZipReader.h"
#include "src/base/XmlBounds.h"
#include "ui/livesound/core/LiveLists.h"
#include "ui/livesound/core/SoundPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QXmlStreamReader>

namespace {

// Both folders lie beside the library in the configuration folder, so install() can swap by
// renaming folders instead of copying their contents.
const char* const kStagingName = "LiveEffect.unpacking";
const char* const kPreviousName = "LiveEffect.previous";

// A folder that does not exist counts as removed.
bool removeTree(const QString& path)
{
    QDir dir(path);
    return !dir.exists() || dir.removeRecursively();
}

} // namespace

QString LiveLibrary::configFolder()
{
    return XmlListFile::appDataPath("vantiro\\config");
}

QString LiveLibrary::libraryFolder()
{
    return XmlListFile::appDataPath("vantiro\\config\\LiveEffect");
}

QString LiveLibrary::listFile()
{
    return SettingConfig::liveMusicListPath();
}

QString LiveLibrary::versionFile()
{
    return libraryFolder() + QStringLiteral("/version.ini");
}

QString LiveLibrary::quickFile()
{
    return SettingConfig::quickMusicListPath();
}

QString LiveLibrary::packageTarget()
{
    return configFolder() + QStringLiteral("/LiveEffect.zip");
}

QString LiveLibrary::cacheFolder()
{
    return XmlListFile::appDataPath("vantiro\\cache");
}

QString LiveLibrary::serverAddress()
{
    // The settings are opened anew on each call, so an edited address counts from the next call
    // on.
    QSettings settings(SettingConfig::settingFilePath(), QSettings::IniFormat);
    return settings.value(QStringLiteral("service_address/effect_server"), QStringLiteral("https://127.0.0.1"))
        .toString();
}

LiveLibrary::Step LiveLibrary::check(QString& localVersion, QString& logLine)
{
    if (QFile::exists(listFile()) && QFile::exists(versionFile())) {
        QSettings version(versionFile(), QSettings::IniFormat);
        localVersion = version.value(QStringLiteral("config/ver")).toString();
        return Step::RequestVersion;
    }
    logLine = QStringLiteral("checkUpdateLive liveSystem.xml file not exist");
    return QFile::exists(listFile()) ? Step::Load : Step::Download;
}

LiveLibrary::Reply LiveLibrary::judgeVersionReply(
    int status, const QByteArray* body, const QString& localVersion, QString& logLine)
{
    if (status != 0 && status != 105) {
        logLine = QStringLiteral("send request specialeffect version failed!");
        return Reply::NoNetwork;
    }
    // A good status without a body still counts as a failed check, and the log line is left
    // untouched.
    if (!body)
        return Reply::NoNetwork;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(*body, &parseError);
    // For a document that is not an object this yields an empty object, so it can be taken before
    // the tests below; the first test that fails names the problem.
    const QJsonObject reply = document.object();
    QString problem;
    if (parseError.error != QJsonParseError::NoError)
        problem = parseError.errorString();
    else if (!document.isObject())
        problem = QStringLiteral("reply is not an object");
    else if (!reply.value(QStringLiteral("code")).isDouble())
        problem = QStringLiteral("no integer \"code\"");
    else if (!reply.value(QStringLiteral("version")).isString())
        problem = QStringLiteral("no string \"version\"");
    if (!problem.isEmpty()) {
        logLine = QStringLiteral("update_effect_json catch exception: ") + problem;
        return Reply::NoNetwork;
    }
    const int code = reply.value(QStringLiteral("code")).toInt();
    if (code != 0) {
        logLine = QStringLiteral("request specialeffect version error:") + QString::number(code);
        return Reply::NoNetwork;
    }
    logLine = QStringLiteral("receive_update_effect data:") + QString::fromUtf8(*body) + QStringLiteral(" local ver:")
        + localVersion;
    // The versions are compared for equality, not for order: a server at "1.2" replaces a local
    // "1.3" as well, and a missing local version differs from any version the server names.
    return reply.value(QStringLiteral("version")).toString() == localVersion ? Reply::Load : Reply::Download;
}

bool LiveLibrary::isLibraryList(const QString& path)
{
    // The list comes with a download: held to the bounds of every list
    // before even its first element is parsed.
    QByteArray bytes;
    QString problem;
    if (XmlBounds::readFile(path, bytes, problem) != XmlBounds::Read::Read)
        return false;
    QXmlStreamReader reader(bytes);
    // The first element decides, and the rest of the file is not parsed. Malformed XML puts the
    // reader into an error state in which atEnd() is true, so the loop ends and the answer is
    // false.
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            return reader.name() == QLatin1String("LiveEffects");
    }
    return false;
}

void LiveLibrary::removeCachedPackages()
{
    QDir cache(cacheFolder());
    const QFileInfoList entries = cache.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        if (entry.completeSuffix() != QLatin1String("zip"))
            continue;
        // A link to a folder goes to QFile::remove(), which takes away the link itself; removing
        // it recursively would empty the folder it points to.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(entry.absoluteFilePath());
    }
}

LiveLibrary::Install LiveLibrary::install(const QString& packagePath, QString& error)
{
    if (!QFile::exists(packagePath))
        return Install::NoPackage;
    const QString config = configFolder();
    const QString library = libraryFolder();
    const QString staging = config + QLatin1Char('/') + QLatin1String(kStagingName);
    const QString previous = config + QLatin1Char('/') + QLatin1String(kPreviousName);
    const QString staged = staging + QStringLiteral("/LiveEffect");

    // An interrupted run can leave this folder behind, and its old files would mix with those of
    // the new package.
    removeTree(staging);
    if (!QDir().mkpath(staging)) {
        error = QStringLiteral("cannot make ") + staging;
        return Install::Failed;
    }
    if (!extractZipToFolder(packagePath.toStdString(), staging.toStdString(), "", kZipLibraryLimits)) {
        removeTree(staging);
        error = QStringLiteral("unzip effects failed");
        return Install::Failed;
    }
    if (!isLibraryList(staged + QStringLiteral("/liveSystem.xml"))) {
        removeTree(staging);
        error = QStringLiteral("unzip effects failed: the package holds no sound list");
        return Install::Failed;
    }

    // What the user made of the old library: the own music, the lists.
    const bool hadLists = QFile::exists(listFile());
    // Both lists are read now because the rename further down puts the package's list at the same
    // path.
    MusicMap oldLive;
    MusicMap oldQuick;
    if (hadLists) {
        SettingConfig::instance().loadLiveMusicList(oldLive);
        SettingConfig::instance().loadQuickMusicList(oldQuick);
    }
    const QDir oldLocal(library + QStringLiteral("/local"));
    if (oldLocal.exists()) {
        // The user's sounds are copied, not moved, so that a failure from here on leaves the old
        // library complete.
        QDir().mkpath(staged + QStringLiteral("/local"));
        for (const QFileInfo& file : oldLocal.entryInfoList(QDir::Files | QDir::Hidden)) {
            if (!SoundPaths::isPlainName(file.fileName()))
                continue;
            const QString target = staged + QStringLiteral("/local/") + file.fileName();
            // QFile::copy() does not overwrite, so a file of the same name from the package is
            // removed first and the user's file wins.
            QFile::remove(target);
            if (!QFile::copy(file.absoluteFilePath(), target)) {
                removeTree(staging);
                error = QStringLiteral("cannot keep the user's sound ") + file.fileName();
                return Install::Failed;
            }
        }
    }

    // The rename below needs this name to be free.
    removeTree(previous);
    const bool hadLibrary = QDir(library).exists();
    // The swap takes two renames: the old library steps aside, then the staged one takes its name.
    // On Windows the first can fail while a file in the folder is open; the library is then still
    // in its place.
    if (hadLibrary && !QDir().rename(library, previous)) {
        removeTree(staging);
        error = QStringLiteral("cannot move the old library aside");
        return Install::Failed;
    }
    if (!QDir().rename(staged, library)) {
        // The old library gets its name back when the new one cannot take it.
        if (hadLibrary)
            QDir().rename(previous, library);
        removeTree(staging);
        error = QStringLiteral("cannot put the new library in place");
        return Install::Failed;
    }
    removeTree(previous);
    removeTree(staging);

    // The same load call now reads the package's list, since the path leads into the new library.
    // Without an old list, or with an empty one, the package's lists stay as they came.
    if (hadLists && !oldLive.isEmpty()) {
        MusicMap serverLive;
        SettingConfig::instance().loadLiveMusicList(serverLive);
        MusicMap quick;
        const MusicMap merged = LiveLists::mergeUserData(serverLive, oldLive, oldQuick, quick);
        SettingConfig::instance().saveLiveMusicList(merged);
        SettingConfig::instance().saveQuickMusicList(quick);
    }

    QFile::remove(packagePath);
    removeCachedPackages();
    return Install::Installed;
}
