/*
 * Gathers the standard places to load from and builds a tracker from a regressor file. Whether the
 * archive exists is not checked here; FaceModelLoader decides that when it loads.
 */
#include "src/face/FaceModelSources.h"

#include "platform/basekit/AppPaths.h"
#include "platform/win32/ModulePath.h"

#include <QSettings>
#include <QString>

std::unique_ptr<LandmarkTracker> FaceModelSources::loadTracker(const std::string& modelPath, const Abandoned& abandoned)
{
    auto tracker = std::make_unique<LandmarkTracker>(modelPath, abandoned);
    // A tracker that did not load is dropped, so callers need to test only for null.
    if (!tracker->loaded())
        return nullptr;
    return tracker;
}

FaceModelSources FaceModelSources::standard()
{
    FaceModelSources s;
    // The engine library lies in the version folder beside the main library.
    static const int here = 0;
    // The static serves as an address inside the library holding this code, which identifies the
    // folder to look in.
    s.archivePath = ModulePath::folderOf(&here) + "/" + kArchiveName;
    const QString ini = QString::fromStdString(ov::common::tools::config_directory_utf8()) + QStringLiteral("/settingConfig.ini");
    QSettings settings(ini, QSettings::IniFormat);
    s.password = settings.value(QStringLiteral("faceModels/archivePassword"), QString::fromLatin1(kDefaultPassword))
                     .toString()
                     .toStdString();
    s.installedModel = kInstalledModel;
    s.makeTracker = loadTracker;
    return s;
}
