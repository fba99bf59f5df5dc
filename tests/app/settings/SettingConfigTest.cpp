/*
 * Checks the settings store against INI files in temporary profiles: defaults, loading, saving,
 * hot keys and the start language. Many tests set or write values, build a new store and compare
 * what it reads, so that a value has to pass through the file. Saving goes two ways: saveAll
 * writes a fixed set of groups, while the single setters write their own key at once. Hot keys,
 * language, frame rate and push stream settings are read here without loadAll; the reload tests
 * call it for the rest.
 */
#include "app/settings/SettingConfig.h"

#include "tests/support/TempXdgEnv.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

namespace {

QString dataPath(const TempXdgEnv& env, const char* relative)
{
    return QString::fromStdString(env.dataHome()) + QLatin1Char('/') + QLatin1String(relative);
}

std::string settingFile(const TempXdgEnv& env)
{
    return env.vantiroConfigDir() + "/settingConfig.ini";
}

// Reads the key through a QSettings of its own. A key that is not stored gives an invalid
// QVariant, which lets a test tell an absent key from one that holds a default.
QVariant storedValue(const TempXdgEnv& env, const char* key)
{
    QSettings settings(QString::fromStdString(settingFile(env)), QSettings::IniFormat);
    return settings.value(QLatin1String(key));
}

} // namespace

TEST(SettingConfig, FreshProfileHoldsTheDefaults)
{
    TempXdgEnv env;
    SettingConfig store;
    store.loadAll();

    // The save folders lie below the data home of the temporary profile, whereas the open folders
    // are the standard picture and video locations. The effect folder starts out equal to the
    // video open folder.
    EXPECT_EQ(store.pictureSavePath(), dataPath(env, "vantiro/UserPhoto"));
    EXPECT_EQ(store.videoSavePath(), dataPath(env, "vantiro/UserRecord"));
    EXPECT_EQ(store.pictureOpenPath(), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    EXPECT_EQ(store.videoOpenPath(), QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));
    EXPECT_EQ(store.effectOpenPath(), store.videoOpenPath());
    EXPECT_EQ(store.m_screenCaptureType, 0);
    EXPECT_EQ(store.m_micVolume, 50);
    EXPECT_FALSE(store.m_micMuted);
    EXPECT_EQ(store.m_mediaVolume, 50);
    EXPECT_TRUE(store.m_mediaSoundOn);
    EXPECT_TRUE(store.defaultRunningPath().isEmpty());
    EXPECT_TRUE(store.defaultFmsUrl().isEmpty());
    EXPECT_FALSE(store.m_autoRun);
    EXPECT_TRUE(store.m_closeToTray);
    EXPECT_TRUE(store.m_recordFormatFlv);
    EXPECT_TRUE(store.m_hotkeyConflictedWarning);
    EXPECT_TRUE(store.m_applyGlobalHotkey);
    EXPECT_TRUE(store.micDevice().isEmpty());
    EXPECT_TRUE(store.loudspeakerDevice().isEmpty());
    EXPECT_EQ(store.main_mode, 1);
    EXPECT_EQ(store.language(), 0);
    EXPECT_EQ(store.frameRate(), 0);

    PushStreamConfig push;
    // Starting from values that are not the defaults proves that each field is overwritten, the
    // text included.
    push.codeRate = -1;
    push.resolution = -1;
    push.streamUrl = QStringLiteral("stale");
    store.pushStreamConfig(push);
    EXPECT_EQ(push.codeRate, 2500);
    EXPECT_EQ(push.resolution, 0);
    EXPECT_TRUE(push.streamUrl.isEmpty());

    std::vector<HotkeyItem> keys;
    store.getHotkeys(keys, true);
    // The list has nine entries even in a fresh profile, with unset ones present as None, so an
    // index always stands for the same hot key.
    ASSERT_EQ(keys.size(), 9u);
    for (const HotkeyItem& key : keys) {
        EXPECT_EQ(key.key, 0);
        EXPECT_EQ(key.modifier, 0);
        EXPECT_EQ(key.text, QStringLiteral("None"));
        EXPECT_FALSE(key.changed);
    }
    EXPECT_EQ(store.hotkeyName(0), QStringLiteral("hot_key_show_main_window"));
    EXPECT_EQ(store.hotkeyName(8), QStringLiteral("hot_key_index_scene_ctrl_six"));
    EXPECT_TRUE(store.sourceConfig());
}

// Fields are assigned directly, so nothing reaches the file before saveAll. The three assigned
// last are back at their defaults after the reload: auto run off, close to tray on, no microphone.
TEST(SettingConfig, SaveAllRoundTripsItsGroupsOnly)
{
    TempXdgEnv env;
    env.vantiroConfigDir();
    {
        SettingConfig store;
        store.m_pictureSavePath = QStringLiteral("/pics/保存");
        store.m_pictureOpenPath = QStringLiteral("/pics/open");
        // In an INI file QSettings takes a bare comma as a list separator, so this path checks
        // that the text comes back in one piece.
        store.m_videoSavePath = QStringLiteral("/rec, with comma");
        store.m_videoOpenPath = QStringLiteral("/videos/open");
        store.m_effectOpenPath = QStringLiteral("/effects");
        store.m_screenCaptureType = 2;
        store.m_micVolume = 7;
        store.m_micMuted = true;
        store.m_mediaVolume = 93;
        store.m_mediaSoundOn = false;
        store.m_defaultRunningPath = QStringLiteral("run");
        store.m_defaultFmsUrl = QStringLiteral("rtmp://host/app");
        // Values with their own setters are not part of saveAll.
        store.m_autoRun = true;
        store.m_closeToTray = false;
        store.m_micDevice = QStringLiteral("mic");
        store.saveAll();
    }
    SettingConfig store;
    store.loadAll();
    EXPECT_EQ(store.pictureSavePath(), QStringLiteral("/pics/保存"));
    EXPECT_EQ(store.pictureOpenPath(), QStringLiteral("/pics/open"));
    EXPECT_EQ(store.videoSavePath(), QStringLiteral("/rec, with comma"));
    EXPECT_EQ(store.videoOpenPath(), QStringLiteral("/videos/open"));
    EXPECT_EQ(store.effectOpenPath(), QStringLiteral("/effects"));
    EXPECT_EQ(store.m_screenCaptureType, 2);
    EXPECT_EQ(store.m_micVolume, 7);
    EXPECT_TRUE(store.m_micMuted);
    EXPECT_EQ(store.m_mediaVolume, 93);
    EXPECT_FALSE(store.m_mediaSoundOn);
    EXPECT_EQ(store.defaultRunningPath(), QStringLiteral("run"));
    EXPECT_EQ(store.defaultFmsUrl(), QStringLiteral("rtmp://host/app"));
    EXPECT_FALSE(store.m_autoRun);
    EXPECT_TRUE(store.m_closeToTray);
    EXPECT_TRUE(store.micDevice().isEmpty());
    // Looks at the raw bytes, since reading back through QSettings would succeed with escaped
    // characters as well.
    EXPECT_TRUE(readWholeFile(settingFile(env)).find("保存") != std::string::npos) << "UTF-8 text stays readable";
}

TEST(SettingConfig, SingleKeySettersWriteTheirKeyAtOnce)
{
    struct Case {
        const char* key;
        std::function<void(SettingConfig&)> set;
        std::function<bool(const SettingConfig&)> reloaded;
    };
    // Each row sets a value different from the default, for example auto run true where the
    // default is false, so a setter that wrote nothing would fail the reload.
    const Case cases[] = {
        {"auto_run/auto_run_value", [](SettingConfig& s) { s.setAutoRun(true); },
            [](const SettingConfig& s) { return s.m_autoRun; }},
        {"close_to_tray/close_to_tray_value", [](SettingConfig& s) { s.setCloseToTray(false); },
            [](const SettingConfig& s) { return !s.m_closeToTray; }},
        {"record_format/format", [](SettingConfig& s) { s.setRecordFormat(false); },
            [](const SettingConfig& s) { return !s.m_recordFormatFlv; }},
        {"hotkey_conflicted_warning/hotkey_conflicted_warning_value",
            [](SettingConfig& s) { s.setHotkeyConflictedWarning(false); },
            [](const SettingConfig& s) { return !s.m_hotkeyConflictedWarning; }},
        {"mic_device/mic_device_value", [](SettingConfig& s) { s.setMicDevice(QStringLiteral("麦克风 1")); },
            [](const SettingConfig& s) { return s.micDevice() == QStringLiteral("麦克风 1"); }},
        {"loudspeaker_device/loudspeaker_device_value",
            [](SettingConfig& s) { s.setLoudspeakerDevice(QStringLiteral("Speakers")); },
            [](const SettingConfig& s) { return s.loudspeakerDevice() == QStringLiteral("Speakers"); }},
        // Turning global hot keys off holds for the next run.
        {"apply_global_hotkey/apply_global_hotkey_value", [](SettingConfig& s) { s.setApplyGlobalHotkey(false); },
            [](const SettingConfig& s) { return !s.m_applyGlobalHotkey; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        TempXdgEnv env;
        env.vantiroConfigDir();
        {
            SettingConfig store;
            // No saveAll follows: the setter alone has to bring the value to the file, and this
            // store is gone before the next one loads.
            c.set(store);
        }
        EXPECT_TRUE(storedValue(env, c.key).isValid());
        SettingConfig store;
        store.loadAll();
        EXPECT_TRUE(c.reloaded(store));
    }
}

TEST(SettingConfig, LoadAllConvertsStoredTexts)
{
    struct Case {
        const char* ini;
        std::function<bool(const SettingConfig&)> check;
    };
    // Stored text of the wrong form does not fall back to the default: abc as a volume gives 0,
    // not 50, and "yes please" as a state gives false although the sound is on by default. The
    // default holds where the key is absent, as with other=3, or where the file is not INI text at
    // all.
    const Case cases[] = {
        {"[KalaOkVolume]\nKalaOkVolumeValue=abc\n", [](const SettingConfig& s) { return s.m_micVolume == 0; }},
        {"[KalaOkVolume]\nKalaOkState=abc\n", [](const SettingConfig& s) { return !s.m_micMuted; }},
        {"[KalaOkVolume]\nKalaOkState=1\n", [](const SettingConfig& s) { return s.m_micMuted; }},
        {"[VideoVolume]\nVideoVolumeState=false\n", [](const SettingConfig& s) { return !s.m_mediaSoundOn; }},
        {"[VideoVolume]\nVideoVolumeState=yes please\n", [](const SettingConfig& s) { return !s.m_mediaSoundOn; }},
        {"[close_to_tray]\nclose_to_tray_value=TRUE\n", [](const SettingConfig& s) { return s.m_closeToTray; }},
        // A group without its key keeps the default.
        {"[VideoVolume]\nother=3\n", [](const SettingConfig& s) { return s.m_mediaVolume == 50 && s.m_mediaSoundOn; }},
        {"[ScreenCaptureType]\ntype=1\n", [](const SettingConfig& s) { return s.m_screenCaptureType == 1; }},
        {"[DefaultVideo]\nSavePath=/rec\n",
            [](const SettingConfig& s) {
                return s.videoSavePath() == QStringLiteral("/rec") && !s.videoOpenPath().isEmpty();
            }},
        {"not an ini file at all \x01\x02", [](const SettingConfig& s) { return s.m_micVolume == 50; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        TempXdgEnv env;
        writeWholeFile(settingFile(env), c.ini);
        SettingConfig store;
        store.loadAll();
        EXPECT_TRUE(c.check(store));
    }
}

// init resets the folders and replaces the source configuration but leaves the volume at 3, so it
// is not a full return to the defaults.
TEST(SettingConfig, InitPutsTheFoldersBack)
{
    TempXdgEnv env;
    SettingConfig store;
    const QString pictures = store.pictureSavePath();
    const auto firstSource = store.sourceConfig();
    store.m_pictureSavePath = QStringLiteral("/elsewhere");
    store.m_effectOpenPath = QStringLiteral("/elsewhere");
    store.m_micVolume = 3;
    store.init();
    EXPECT_EQ(store.pictureSavePath(), pictures);
    EXPECT_EQ(store.effectOpenPath(), store.videoOpenPath());
    EXPECT_EQ(store.m_micVolume, 3);
    EXPECT_NE(store.sourceConfig(), firstSource);
}

// The shell inits the store again at its start, and tests do for each
// profile: what it reads and writes from then on is the file of that moment.
TEST(SettingConfig, InitTakesTheFileOfTheProfileOfThatMoment)
{
    TempXdgEnv first;
    SettingConfig store;
    store.setLanguage(1);
    // The second profile becomes the current one while the first still exists, so both files can
    // be looked at below. The store was built under the first and turns to the new file through
    // init.
    TempXdgEnv second;
    store.init();
    EXPECT_EQ(store.language(), 0) << "the new profile stores no language";
    store.setFrameRate(1);
    EXPECT_EQ(storedValue(second, "frameRate/type").toInt(), 1);
    EXPECT_FALSE(storedValue(first, "frameRate/type").isValid());
}

TEST(SettingConfig, StreamLanguageAndFrameRateReachTheFile)
{
    TempXdgEnv env;
    env.vantiroConfigDir();
    SettingConfig store;
    // The fields are code rate, resolution and stream address. They differ from the defaults 2500,
    // 0 and empty, as language and frame rate do with 1 instead of 0.
    store.setPushStreamConfig({250, 2, QStringLiteral("rtmp://live/x")});
    store.setLanguage(1);
    store.setFrameRate(1);

    const std::string text = readWholeFile(settingFile(env));
    EXPECT_NE(text.find("codeRate=250"), std::string::npos);
    EXPECT_NE(text.find("[language]"), std::string::npos);

    SettingConfig other;
    PushStreamConfig push;
    other.pushStreamConfig(push);
    EXPECT_EQ(push.codeRate, 250);
    EXPECT_EQ(push.resolution, 2);
    EXPECT_EQ(push.streamUrl, QStringLiteral("rtmp://live/x"));
    EXPECT_EQ(other.language(), 1);
    EXPECT_EQ(other.frameRate(), 1);
}

// Index 2 is hot_key_minimize_app, and the store has its entry without a loadAll call. Index 3 has
// no group in the file and keeps the text None.
TEST(SettingConfig, HotkeysAreReadAtConstruction)
{
    TempXdgEnv env;
    writeWholeFile(settingFile(env), "[hot_key_minimize_app]\nkey=77\nmodifier=3\ntext=Ctrl+Alt+M\n");
    SettingConfig store;
    std::vector<HotkeyItem> keys;
    store.getHotkeys(keys, true);
    ASSERT_EQ(keys.size(), 9u);
    EXPECT_EQ(keys[2].key, 77);
    EXPECT_EQ(keys[2].modifier, 3);
    EXPECT_EQ(keys[2].text, QStringLiteral("Ctrl+Alt+M"));
    EXPECT_EQ(keys[3].text, QStringLiteral("None"));
}

TEST(SettingConfig, UnsavedHotkeyIsThrownAwayByReload)
{
    TempXdgEnv env;
    writeWholeFile(settingFile(env), "[hot_key_show_main_window]\nkey=65\nmodifier=2\ntext=Ctrl+A\n");
    SettingConfig store;
    // The modifier comes before the key, so this is modifier 1 with key 66. Passing false for the
    // changed mark does not matter, as setHotkey marks the entry itself.
    store.setHotkey(0, {1, 66, QStringLiteral("Alt+B"), false});
    std::vector<HotkeyItem> keys;
    store.getHotkeys(keys, true);
    EXPECT_EQ(keys[0].key, 66);
    EXPECT_TRUE(keys[0].changed);

    store.reloadHotkeys();
    store.getHotkeys(keys, true);
    EXPECT_EQ(keys[0].key, 65);
    EXPECT_EQ(keys[0].modifier, 2);
    EXPECT_EQ(keys[0].text, QStringLiteral("Ctrl+A"));
    EXPECT_FALSE(keys[0].changed) << "a later save does not write the file's own key back";
}

TEST(SettingConfig, SaveHotkeysWritesOnlyChangedEntries)
{
    TempXdgEnv env;
    env.vantiroConfigDir();
    SettingConfig store;
    store.setHotkey(4, {2, 0x31, QStringLiteral("Ctrl+1"), false});
    // Index 42 lies outside the nine entries and has to be ignored, leaving no group in the file.
    store.setHotkey(42, {2, 0x32, QStringLiteral("ignored"), false});
    store.saveHotkeys();

    QSettings file(QString::fromStdString(settingFile(env)), QSettings::IniFormat);
    // The complete list of groups is compared, so none of the eight unchanged entries may appear.
    EXPECT_EQ(file.childGroups(), QStringList {QStringLiteral("hot_key_index_scene_ctrl_two")});
    EXPECT_EQ(file.value(QStringLiteral("hot_key_index_scene_ctrl_two/key")).toInt(), 0x31);
    EXPECT_EQ(file.value(QStringLiteral("hot_key_index_scene_ctrl_two/modifier")).toInt(), 2);

    std::vector<HotkeyItem> keys;
    store.getHotkeys(keys, true);
    EXPECT_TRUE(keys[4].changed) << "the flag stays after saving";
    EXPECT_FALSE(keys[3].changed);

    SettingConfig later;
    std::vector<HotkeyItem> fresh(9);
    // Called with false on a vector that already has nine entries; the calls with true also start
    // from an empty one. The changed mark is not stored: a new store reads the saved key as
    // unchanged.
    later.getHotkeys(fresh, false);
    EXPECT_EQ(fresh[4].text, QStringLiteral("Ctrl+1"));
    EXPECT_FALSE(fresh[4].changed);
}

// A settings file that cannot keep the user's settings is found before the
// user loses a change; whoever may write it anyway (the superuser) loses
// nothing, so nothing is found for them.
TEST(SettingConfig, FindsASettingsFileThatCannotKeepTheSettings)
{
    TempXdgEnv env;
    const QString folder = QString::fromStdString(env.vantiroConfigDir());
    const QString file = folder + QStringLiteral("/settingConfig.ini");
    // Permission bits do not stop the superuser from reading or writing, so the last three rows
    // expect None when the tests run as root.
    const bool superuser = geteuid() == 0;
    using Problem = SettingConfig::FileProblem;
    const struct Case {
        const char* what;
        std::function<void()> make;
        Problem expected;
    } cases[] = {
        {"missing, made at the first write", [] {}, Problem::None},
        {"a plain file", [&] { writeWholeFile(file.toStdString(), "[language]\ntype=1\n"); }, Problem::None},
        {"a folder", [&] { QDir().mkpath(file); }, Problem::NotAFile},
        {"read-only",
            [&] {
                // Written first and locked afterwards, since an ordinary user could not write the
                // file once it is read-only.
                writeWholeFile(file.toStdString(), "[language]\ntype=1\n");
                QFile::setPermissions(file, QFileDevice::ReadOwner);
            },
            superuser ? Problem::None : Problem::ReadOnly},
        {"unreadable",
            [&] {
                writeWholeFile(file.toStdString(), "[language]\ntype=1\n");
                QFile::setPermissions(file, QFileDevice::WriteOwner);
            },
            superuser ? Problem::None : Problem::Unreadable},
        {"missing in a read-only folder", [&] { QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner); },
            superuser ? Problem::None : Problem::ReadOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes the case before. The folder must become writable first, because deleting an entry
        // needs write permission on its folder. remove then takes away a plain file, and
        // removeRecursively the directory that the folder case made in its place.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(file);
        QDir(file).removeRecursively();
        c.make();
        EXPECT_EQ(SettingConfig::settingFileProblem(), c.expected);
    }
    // The last case leaves the folder read-only; with write permission back, its contents can be
    // deleted again.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A stored type decides by itself, whatever the locale. Without one the locale does: zh_CN and
// zh_TW give 0, while en_US, de_DE and C give 1.
TEST(SettingConfig, TheFirstStartTakesTheLocaleAndAStoredChoiceWins)
{
    struct Case {
        const char* stored; // the file's [language] group, or nothing
        const char* locale;
        int expected;
    };
    const Case cases[] = {
        {nullptr, "zh_CN", 0},
        {nullptr, "zh_TW", 0},
        {nullptr, "en_US", 1},
        {nullptr, "de_DE", 1},
        {nullptr, "C", 1},
        {"[language]\ntype=1\n", "zh_CN", 1},
        {"[language]\ntype=0\n", "en_US", 0},
    };
    for (const Case& c : cases) {
        TempXdgEnv env;
        if (c.stored)
            writeWholeFile(settingFile(env), c.stored);
        else
            env.vantiroConfigDir();
        SettingConfig store;
        EXPECT_EQ(store.startLanguage(QLocale(QLatin1String(c.locale))), c.expected) << c.locale;
        // What was taken is stored: the next start and every reader agree.
        EXPECT_EQ(storedValue(env, "language/type").toInt(), c.expected) << c.locale;
        SettingConfig next;
        // The next start gets a locale that would lead to the opposite result, en_US after 0 and
        // zh_CN after 1, so the same answer has to come from the file.
        EXPECT_EQ(next.startLanguage(QLocale(QLatin1String(c.expected == 0 ? "en_US" : "zh_CN"))), c.expected)
            << c.locale;
    }
}
