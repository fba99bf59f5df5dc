/*
 * Resolves each fixed relative path below the application data folder. The closing slash is added
 * only if missing, so a file name can be appended directly.
 */
#include "ui/panels/MediaFolders.h"

#include "platform/basekit/AppPaths.h"

namespace {

QString dataFolder(const char* relative)
{
    QString path = QString::fromStdString(ov::common::tools::get_app_data_directory_utf8(relative));
    if (!path.endsWith(QLatin1Char('/')))
        path.append(QLatin1Char('/'));
    return path;
}

} // namespace

QString MediaFolders::recordFolder()
{
    return dataFolder("vantiro\\UserRecord\\");
}

QString MediaFolders::snapshotFolder()
{
    return dataFolder("vantiro\\UserPhoto\\");
}

QString MediaFolders::videoListFolder()
{
    return dataFolder("vantiro\\config\\LocalData\\VideoList\\");
}

QString MediaFolders::photoListFolder()
{
    return dataFolder("vantiro\\config\\LocalData\\PhotoList\\");
}
