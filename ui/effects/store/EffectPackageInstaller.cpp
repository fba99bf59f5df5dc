/*
 * Unpacks a package into a scratch folder, checks it there and swaps it in by renames; the scratch
 * folder is deleted on every return path.
 */
#include "ui/effects/store/EffectPackageInstaller.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

EffectPackageInstaller::Result EffectPackageInstaller::install(
    const QString& packageFile, const EffectPackageNames& names, const Unpack& unpack)
{
    if (!names.valid || !QDir().mkpath(names.categoryFolder))
        return Result::SwapFailed;
    // On the category's own file system, so the exchange is two renames.
    QTemporaryDir staging(
        names.categoryFolder + QStringLiteral("/.unpack-") + names.baseName + QStringLiteral("-XXXXXX"));
    if (!staging.isValid())
        return Result::SwapFailed;
    if (!unpack || !unpack(packageFile.toStdString(), staging.path().toStdString()))
        return Result::UnpackFailed;

    // The archive must carry a top folder named after the effect: for Snow/Snow.json the test
    // below looks for Snow/Snow.json under the scratch folder.
    const QString unpacked = staging.path() + QLatin1Char('/') + names.baseName;
    if (!QFileInfo(unpacked + QLatin1Char('/') + names.fileName).isFile())
        return Result::EffectFileMissing;

    QDir dir;
    // Moving the old folder in here frees its name for the second rename.
    const QString previous = staging.path() + QStringLiteral("/.previous");
    const bool hadFolder = QFileInfo::exists(names.effectFolder);
    if (hadFolder && !dir.rename(names.effectFolder, previous))
        return Result::SwapFailed;
    if (!dir.rename(unpacked, names.effectFolder)) {
        // Must happen before staging is destroyed, which would delete the old folder along with
        // it.
        if (hadFolder)
            dir.rename(previous, names.effectFolder);
        return Result::SwapFailed;
    }
    // The old folder goes with the scratch folder.
    return Result::Installed;
}
