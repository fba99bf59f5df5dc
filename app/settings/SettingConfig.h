#pragma once

#include "app/settings/HotkeyItem.h"
#include "app/settings/MusicItem.h"
#include "app/settings/PushStreamConfig.h"
#include "app/settings/SaveCoalescer.h"
#include "app/settings/SettingValues.h"
#include "app/settings/source_config.h"

#include <QString>
#include <QStringList>

#include <boost/shared_ptr.hpp>

#include <memory>
#include <vector>

class QLocale;
class QSettings;
class QXmlStreamReader;
class effects_config;

// Made by the effect store library, which keeps the effect files; the store's
// type stays opaque here so the settings store does not reach into the
// screens' folders.
boost::shared_ptr<effects_config> make_effects_config();

// The main library's one settings object: the user's settings in memory and
// in "settingConfig.ini" of the configuration folder, the nine global hot
// keys, the list files of the live sounds and the store of the local media
// lists. GUI thread only.
class SettingConfig : public SettingValues {
public:
    static constexpr int kHotkeyCount = 9;

    SettingConfig();
    ~SettingConfig();
    SettingConfig(const SettingConfig&) = delete;
    SettingConfig& operator=(const SettingConfig&) = delete;

    // The library's instance, made on first use.
    static SettingConfig& instance();

    // Binds the store to the settings file of the profile as it is now; the
    // in-memory values and hot keys stay as they are, the folders go back to
    // their initial values.
    void init();
    void loadAll();
    void saveAll();
    // A screen changed values below that it assigns directly (the folders,
    // the volumes): the file is written at once, or, while the user holds a
    // volume slider, once at its release. A press whose release never came
    // (the slider hidden under the held button) ends with the next release.
    void requestSave() { m_saver.requestSave(); }
    void beginDrag();
    void endDrag();

    void setAutoRun(bool on);
    void setMicDevice(const QString& name);
    void setLoudspeakerDevice(const QString& name);
    void setHotkeyConflictedWarning(bool on);
    void setApplyGlobalHotkey(bool on);
    void setCloseToTray(bool on);
    void setRecordFormat(bool flv);

    QString micDevice() const { return m_micDevice; }
    QString loudspeakerDevice() const { return m_loudspeakerDevice; }
    QString pictureSavePath() const { return m_pictureSavePath; }
    QString pictureOpenPath() const { return m_pictureOpenPath; }
    QString videoSavePath() const { return m_videoSavePath; }
    QString videoOpenPath() const { return m_videoOpenPath; }
    QString effectOpenPath() const { return m_effectOpenPath; }
    // The folders the add dialogs last opened; kept in memory and written with the other groups.
    void setPictureOpenPath(const QString& path) { m_pictureOpenPath = path; }
    void setVideoOpenPath(const QString& path) { m_videoOpenPath = path; }
    // In memory; written with the other settings.
    void setEffectOpenPath(const QString& path) { m_effectOpenPath = path; }
    QString defaultRunningPath() const { return m_defaultRunningPath; }
    QString defaultFmsUrl() const { return m_defaultFmsUrl; }

    void pushStreamConfig(PushStreamConfig& config);
    void setPushStreamConfig(const PushStreamConfig& config);
    int language();
    void setLanguage(int language);
    // The language the interface starts in: the stored choice when there is
    // one; otherwise the system's (Chinese for a Chinese locale, English for
    // any other), which is then stored, so that every reader of the file
    // and the settings dialog agree with what the user sees.
    int startLanguage(const QLocale& system);
    static int languageOfLocale(const QLocale& locale);
    int frameRate();
    void setFrameRate(int rate);

    // Cached: a copy of the store's keys. Not cached: every entry read from the file.
    void getHotkeys(std::vector<HotkeyItem>& hotkeys, bool cached);
    void setHotkey(int index, const HotkeyItem& item);
    void saveHotkeys();
    // The keys as the file has them: unsaved changes, and their marks, go.
    void reloadHotkeys();
    // The group of hot key `index` in the file, also the name it is registered under.
    QString hotkeyName(int index) const;

    boost::shared_ptr<source_config> sourceConfig() const { return m_sourceConfig; }
    boost::shared_ptr<effects_config> effectsConfig() const { return m_effectsConfig; }

    void saveLiveMusicList(const MusicMap& musics);
    void loadLiveMusicList(MusicMap& musics);
    void saveQuickMusicList(const MusicMap& musics);
    void loadQuickMusicList(MusicMap& musics);

    static QString settingFilePath();
    // Why the settings file cannot keep the user's settings: a folder or an
    // unreadable file stands for none (the defaults run), a read-only file
    // or folder keeps no change. None when the file is usable or can be
    // made.
    enum class FileProblem { None, NotAFile, Unreadable, ReadOnly };
    static FileProblem settingFileProblem(const QString& path = settingFilePath());
    static QString liveMusicListPath();
    static QString quickMusicListPath();

private:
    enum class MusicFile { Live, Quick };

    void resetFolders();
    QSettings& persistentSettings();
    void readHotkey(QSettings& settings, int index, HotkeyItem& item);
    void writeHotkey(QSettings& settings, int index, const HotkeyItem& item);
    void writeOneKey(const char* group, const char* key, const QVariant& value);

    void saveMusicList(const QString& path, MusicFile kind, const MusicMap& musics);
    void loadMusicList(const QString& path, const char* root, MusicMap& musics);
    void readMusicGroups(QXmlStreamReader& reader, MusicMap& musics);
    void readMusicItems(QXmlStreamReader& reader, QList<MusicItem>& items, const QString& typeText);

    QString m_settingPath;
    SaveCoalescer m_saver {[this] { saveAll(); }};
    bool m_held = false;
    QStringList m_hotkeyNames;
    std::vector<HotkeyItem> m_hotkeys;
    std::unique_ptr<QSettings> m_settings; // made on first need, kept for the run
    boost::shared_ptr<source_config> m_sourceConfig;
    boost::shared_ptr<effects_config> m_effectsConfig;
};
