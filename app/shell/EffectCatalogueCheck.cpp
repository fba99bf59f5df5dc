/*
 * Decides whether the effect catalogue on disk may stay or has to be fetched anew. prepare tidies
 * the folder and gives the local version, or nothing when no complete catalogue is there;
 * applyReply compares a local version with the one in the server's reply and moves the catalogue
 * aside when they differ. The state between runs lives in the files themselves: a set-aside copy
 * without a catalogue beside it means that a replacement is still due. bringBackSetAside undoes
 * the move.
 */
#include "app/shell/EffectCatalogueCheck.h"

#include "platform/basekit/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <cmath>

EffectCatalogueCheck::EffectCatalogueCheck(const QString& folder) : m_folder(folder) { }

QString EffectCatalogueCheck::defaultFolder()
{
    return QString::fromStdString(
        ov::common::tools::get_app_data_directory_utf8("vantiro\\config\\VideoEffect\\EffectSystem"));
}

QString EffectCatalogueCheck::cataloguePath() const
{
    return m_folder + QStringLiteral("/sysEffect.xml");
}

QString EffectCatalogueCheck::versionPath() const
{
    return m_folder + QStringLiteral("/version.ini");
}

QString EffectCatalogueCheck::setAsidePath() const
{
    return setAsidePathFor(cataloguePath());
}

QString EffectCatalogueCheck::setAsidePathFor(const QString& catalogueFile)
{
    return catalogueFile + QStringLiteral(".previous");
}

bool EffectCatalogueCheck::bringBackSetAside(const QString& catalogueFile)
{
    const QString setAside = setAsidePathFor(catalogueFile);
    // An existing catalogue is never overwritten; the result is true only when the old one was
    // really moved back.
    return !QFileInfo::exists(catalogueFile) && QFileInfo::exists(setAside) && QFile::rename(setAside, catalogueFile);
}

std::optional<QString> EffectCatalogueCheck::prepare()
{
    if (QFileInfo::exists(setAsidePath())) {
        // Bringing it back here would only have it set aside again by the
        // same reply, and the new catalogue would never be fetched.
        if (!QFileInfo::exists(cataloguePath()))
            return std::nullopt;
        // Both files exist here, so a catalogue is in place again and the old copy has served its
        // purpose.
        QFile::remove(setAsidePath());
    }
    if (!QFileInfo::exists(cataloguePath()) || !QFileInfo::exists(versionPath())) {
        // A catalogue without its version file, or the reverse, is no use for a comparison, so
        // everything in the folder goes, sub-folders included.
        emptyFolder(m_folder);
        return std::nullopt;
    }
    QSettings version(versionPath(), QSettings::IniFormat);
    // A version file without this key gives an empty string, not nullopt, so the caller still gets
    // a version to compare.
    return version.value(QStringLiteral("config/ver")).toString();
}

EffectCatalogueCheck::Outcome EffectCatalogueCheck::applyReply(
    int status, const QByteArray& body, const QString& localVersion)
{
    // Status 105 goes on to the body just as 0 does; with any other status the body is not looked
    // at.
    if (status != 0 && status != 105)
        return Outcome::RequestFailed;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return Outcome::Malformed;
    const QJsonValue code = document.object().value(QStringLiteral("code"));
    const QJsonValue version = document.object().value(QStringLiteral("version"));
    const double codeNumber = code.toDouble(NAN);
    // The code must be a JSON number without a fraction: 0 and 3.0 pass, while 1.5, the text "0"
    // and a missing code are malformed.
    if (!code.isDouble() || std::trunc(codeNumber) != codeNumber || !version.isString())
        return Outcome::Malformed;
    if (codeNumber != 0)
        return Outcome::ServerError;
    // Versions are compared as text for equality, not for order: "1.2" and "1.2.0" differ, and an
    // older version from the server replaces the local one too.
    if (version.toString() == localVersion)
        return Outcome::UpToDate;
    // Moved aside, not deleted: the package is fetched when "sysEffect.xml"
    // is missing, and the old one stays for a failed fetch.
    QFile::remove(setAsidePath());
    // QFile::rename does not overwrite, so an earlier set-aside copy has to be gone before this
    // step.
    QFile::rename(cataloguePath(), setAsidePath());
    return Outcome::SetAside;
}

void EffectCatalogueCheck::emptyFolder(const QString& folder)
{
    QDir dir(folder);
    if (!dir.exists())
        return;
    // Hidden entries are included because rmdir removes only empty folders, and one overlooked
    // file would keep its folder alive.
    const QFileInfoList entries = dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        // A link to a folder is removed as a file; following it would empty a folder that lies
        // elsewhere.
        if (entry.isDir() && !entry.isSymLink()) {
            emptyFolder(entry.absoluteFilePath());
            dir.rmdir(entry.fileName());
        } else {
            QFile::remove(entry.absoluteFilePath());
        }
    }
}
