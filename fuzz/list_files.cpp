// The list files of the configuration folder on any bytes: the picture and
// video lists, the camera choice and the two live sound lists.
#include "app/settings/SettingConfig.h"
#include "app/settings/source_config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

void writeFile(const QString& path, const std::uint8_t* data, std::size_t size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), qint64(size));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The lists live under the user's data folder: a private one here.
    static std::string home = "/tmp/vantiro-fuzz-lists-" + std::to_string(getpid());
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    static source_config sources;
    static SettingConfig store;
    const int which = data[0] % 5;
    ++data;
    --size;
    switch (which) {
    case 0: {
        writeFile(source_config::photoListPath(), data, size);
        MediaList list;
        sources.loadPhotoList(list);
        break;
    }
    case 1: {
        writeFile(source_config::videoListPath(), data, size);
        MediaList list;
        sources.loadVideoList(list);
        break;
    }
    case 2: {
        writeFile(source_config::cameraSettingPath(), data, size);
        CameraChoice choice;
        sources.loadCameraSetting(choice);
        break;
    }
    case 3: {
        writeFile(SettingConfig::liveMusicListPath(), data, size);
        MusicMap musics;
        store.loadLiveMusicList(musics);
        break;
    }
    default: {
        writeFile(SettingConfig::quickMusicListPath(), data, size);
        MusicMap musics;
        store.loadQuickMusicList(musics);
        break;
    }
    }
    return 0;
}
