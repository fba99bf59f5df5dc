/*
 * Keeps the user's settings in memory and moves them to and from one INI file, and the sound lists
 * to and from two XML files. The constructor sets paths and defaults and reads the hot keys;
 * loadAll then lays the stored values over the defaults. Values go back in different ways: saveAll
 * writes its groups together, the one-value setters write their key at once, and hot keys wait in
 * m_hotkeys until saveHotkeys. Push stream, language and frame rate go straight through
 * persistentSettings. The short-lived QSettings objects and the kept one name the same file, and
 * Qt lets such objects in one process see each other's changes.
 */
#include "app/settings/SettingConfig.h"

#include "app/settings/XmlListFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <boost/make_shared.hpp>

namespace {

// A group's place here is the index that setHotkey and hotkeyName take. Reordering the entries
// would attach stored combinations to other actions, and renaming one would lose what is stored
// under it.
const char* const kHotkeyGroups[SettingConfig::kHotkeyCount] = {
    "hot_key_show_main_window",
    "hot_key_show_slave_window",
    "hot_key_minimize_app",
    "hot_key_index_scene_ctrl_one",
    "hot_key_index_scene_ctrl_two",
    "hot_key_index_scene_ctrl_three",
    "hot_key_index_scene_ctrl_four",
    "hot_key_index_scene_ctrl_five",
    "hot_key_index_scene_ctrl_six",
};

// Indexed by the MusicType value, so the order must follow the enum. On loading, the text also
// names the folder that holds the group's sounds.
const char* const kMusicTypeTexts[] = {"common", "host", "mc", "funny", "character", "local", "animate"};
constexpr int kMusicTypeCount = sizeof(kMusicTypeTexts) / sizeof(kMusicTypeTexts[0]);

QString musicTypeText(MusicType type)
{
    // The enum's underlying type is int, so a value such as 9 can arrive here; without the check
    // it would index past the table.
    if (type < 0 || type >= kMusicTypeCount)
        return QString();
    return QLatin1String(kMusicTypeTexts[type]);
}

MusicType musicTypeFromText(const QString& text)
{
    // The comparison is exact, case included: "mc" gives 2, while "MC" or an unknown word falls
    // through to the common kind.
    for (int i = 0; i < kMusicTypeCount; ++i) {
        if (text == QLatin1String(kMusicTypeTexts[i]))
            return static_cast<MusicType>(i);
    }
    return MusicTypeCommon;
}

// Only an unmistakable "true" or number counts as on: a value that does not
// convert reads as false, not as QVariant's "any other text is true".
bool toBoolStrict(const QVariant& value)
{
    // A key absent from the file yields the caller's bool default unchanged, whereas values parsed
    // from an INI file are text and go on to the checks below. There " TRUE " and "1" read as
    // true, and "0" and "yes" as false, because "yes" converts to 0.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    return text.toInt() != 0;
}

// The last part of a stored path: the lists keep file names, not folders.
QString fileNameOf(const QString& path)
{
    // Without a slash lastIndexOf gives -1, so the cut starts at 0 and the whole text stays. For
    // "a/b.mp3" it gives 1 and the cut starts at 2, leaving "b.mp3".
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// A name that could lead out of the live-effect folder ("..", or one with a
// separator) is not a plain name.
bool isPlainName(const QString& name)
{
    // An empty name passes; joined to a folder it gives the folder itself.
    return name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QLatin1Char('/'))
        && !name.contains(QLatin1Char('\\'));
}

int toIntOrZero(const QString& text)
{
    return text.toInt(nullptr, 10);
}

QString childText(QXmlStreamReader& reader)
{
    // Leaves the reader on the element's own end tag, so the calling loop goes on with the next
    // sibling. Nested elements are skipped and do not end the read with an error.
    return reader.readElementText(QXmlStreamReader::SkipChildElements);
}

} // namespace

SettingConfig::SettingConfig()
{
    // init must come first: it sets the path that the hot keys are read from and sizes m_hotkeys,
    // and getHotkeys fills only as many entries as the vector already has. The values that loadAll
    // reads keep their defaults until it is called.
    init();
    getHotkeys(m_hotkeys, false);
}

SettingConfig::~SettingConfig() = default;

SettingConfig& SettingConfig::instance()
{
    static SettingConfig store;
    return store;
}

QString SettingConfig::settingFilePath()
{
    return XmlListFile::appDataPath("vantiro\\config") + QStringLiteral("/settingConfig.ini");
}

SettingConfig::FileProblem SettingConfig::settingFileProblem(const QString& path)
{
    // Asked of the system as the writes will be: whoever may write the file
    // anyway (the superuser) loses nothing.
    const QFileInfo file(path);
    // The checks run from the most basic problem on, so a file that can be neither read nor
    // written is reported as Unreadable, not ReadOnly.
    if (file.exists() && !file.isFile())
        return FileProblem::NotAFile;
    if (file.exists() && !file.isReadable())
        return FileProblem::Unreadable;
    if (file.exists())
        return file.isWritable() ? FileProblem::None : FileProblem::ReadOnly;
    // A missing file is made in its folder, and missing folders in the
    // nearest one that is there.
    QDir folder = file.absoluteDir();
    // Climbs one folder per turn. With only /a present, /a/b/c.ini starts at /a/b, moves to /a and
    // tests that for writing. The root check ends the climb when nothing on the way exists.
    while (!folder.exists() && !folder.isRoot())
        folder.setPath(QFileInfo(folder.absolutePath()).absolutePath());
    return QFileInfo(folder.absolutePath()).isWritable() ? FileProblem::None : FileProblem::ReadOnly;
}

QString SettingConfig::liveMusicListPath()
{
    return XmlListFile::appDataPath("vantiro\\config\\LiveEffect") + QStringLiteral("/liveSystem.xml");
}

QString SettingConfig::quickMusicListPath()
{
    return XmlListFile::appDataPath("vantiro\\config\\LiveEffect") + QStringLiteral("/musicQuickArea.xml");
}

void SettingConfig::init()
{
    m_settingPath = settingFilePath();
    // The file is opened again at the path just found.
    m_settings.reset();
    // Cleared before filling, so that a second init does not append the names again behind the
    // first set.
    m_hotkeyNames.clear();
    for (const char* group : kHotkeyGroups)
        m_hotkeyNames.append(QLatin1String(group));
    m_hotkeys.resize(kHotkeyCount);
    // Both configurations are made anew on each init; a holder of the earlier shared source_config
    // keeps the old object and does not see the new one.
    m_sourceConfig = boost::make_shared<source_config>();
    m_effectsConfig = make_effects_config();
    // Has to run before loadAll, which falls back on the folders set here for keys the file does
    // not hold.
    resetFolders();
}

void SettingConfig::resetFolders()
{
    m_pictureSavePath = XmlListFile::appDataPath("vantiro\\UserPhoto");
    m_pictureOpenPath = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    m_videoSavePath = XmlListFile::appDataPath("vantiro\\UserRecord");
    m_videoOpenPath = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    // Copies the folder set on the line before, so the order of the two matters.
    m_effectOpenPath = m_videoOpenPath;
}

void SettingConfig::loadAll()
{
    QSettings settings(m_settingPath, QSettings::IniFormat);
    // Each reader passes the member's present value as the fallback, so a missing key leaves the
    // member as it was. A key that is present but not a number still reads as 0 through toInt.
    auto readString = [&settings](const char* key, QString& value) {
        value = settings.value(QLatin1String(key), value).toString();
    };
    auto readInt
        = [&settings](const char* key, int& value) { value = settings.value(QLatin1String(key), value).toInt(); };
    auto readBool = [&settings](const char* key, bool& value) {
        value = toBoolStrict(settings.value(QLatin1String(key), value));
    };
    // Pairs beginGroup with endGroup around the body. An unclosed group would become a prefix of
    // every key read after it.
    auto group = [&settings](const char* name, const auto& body) {
        settings.beginGroup(QLatin1String(name));
        body();
        settings.endGroup();
    };

    group("DefaultPic", [&] {
        readString("SavePath", m_pictureSavePath);
        readString("OpenPath", m_pictureOpenPath);
    });
    group("DefaultVideo", [&] {
        readString("SavePath", m_videoSavePath);
        readString("OpenVideoPath", m_videoOpenPath);
        readString("OpenEffectPath", m_effectOpenPath);
    });
    group("ScreenCaptureType", [&] { readInt("type", m_screenCaptureType); });
    // The two state flags have opposite senses: a true KalaOkState goes to m_micMuted, a true
    // VideoVolumeState to m_mediaSoundOn.
    group("KalaOkVolume", [&] {
        readInt("KalaOkVolumeValue", m_micVolume);
        readBool("KalaOkState", m_micMuted);
    });
    group("VideoVolume", [&] {
        readInt("VideoVolumeValue", m_mediaVolume);
        readBool("VideoVolumeState", m_mediaSoundOn);
    });
    group("auto_run", [&] { readBool("auto_run_value", m_autoRun); });
    group("close_to_tray", [&] { readBool("close_to_tray_value", m_closeToTray); });
    group("record_format", [&] { readBool("format", m_recordFormatFlv); });
    group("hotkey_conflicted_warning", [&] { readBool("hotkey_conflicted_warning_value", m_hotkeyConflictedWarning); });
    group("apply_global_hotkey", [&] { readBool("apply_global_hotkey_value", m_applyGlobalHotkey); });
    group("mic_device", [&] { readString("mic_device_value", m_micDevice); });
    group("loudspeaker_device", [&] { readString("loudspeaker_device_value", m_loudspeakerDevice); });
    group("flow_parameters", [&] {
        readString("m_DefaultRunningPath", m_defaultRunningPath);
        readString("m_DefaultFmsUrl", m_defaultFmsUrl);
    });
}

// Writes the groups that have no setter of their own here. The other values loadAll reads, such as
// auto_run and the device names, are stored by their setters as they change. The group and key
// texts must match those in loadAll, or a value would be saved and not found again.
void SettingConfig::saveAll()
{
    QSettings settings(m_settingPath, QSettings::IniFormat);
    auto group = [&settings](const char* name, std::initializer_list<std::pair<const char*, QVariant>> keys) {
        settings.beginGroup(QLatin1String(name));
        for (const auto& [key, value] : keys)
            settings.setValue(QLatin1String(key), value);
        settings.endGroup();
    };
    group("DefaultPic", {{"SavePath", m_pictureSavePath}, {"OpenPath", m_pictureOpenPath}});
    group("DefaultVideo",
        {{"SavePath", m_videoSavePath}, {"OpenVideoPath", m_videoOpenPath}, {"OpenEffectPath", m_effectOpenPath}});
    group("ScreenCaptureType", {{"type", m_screenCaptureType}});
    group("KalaOkVolume", {{"KalaOkVolumeValue", m_micVolume}, {"KalaOkState", m_micMuted}});
    group("VideoVolume", {{"VideoVolumeValue", m_mediaVolume}, {"VideoVolumeState", m_mediaSoundOn}});
    group("flow_parameters", {{"m_DefaultRunningPath", m_defaultRunningPath}, {"m_DefaultFmsUrl", m_defaultFmsUrl}});
}

void SettingConfig::beginDrag()
{
    // The saver counts its gestures, so two begins followed by one end would leave the count at 1
    // and hold back its writes. m_held turns repeated begins into one.
    if (m_held)
        return;
    m_held = true;
    m_saver.beginDrag();
}

void SettingConfig::endDrag()
{
    // An end without a begin is ignored here, so it cannot close a gesture that something else
    // opened on the saver.
    if (!m_held)
        return;
    m_held = false;
    m_saver.endDrag();
}

void SettingConfig::writeOneKey(const char* group, const char* key, const QVariant& value)
{
    // The object lives for this one call, and its destruction hands the change on to the file. The
    // other keys keep their stored values, so changes held only in memory for saveAll are not
    // written along with this one.
    QSettings settings(m_settingPath, QSettings::IniFormat);
    settings.beginGroup(QLatin1String(group));
    settings.setValue(QLatin1String(key), value);
    settings.endGroup();
}

void SettingConfig::setAutoRun(bool on)
{
    m_autoRun = on;
    writeOneKey("auto_run", "auto_run_value", on);
}

void SettingConfig::setMicDevice(const QString& name)
{
    m_micDevice = name;
    writeOneKey("mic_device", "mic_device_value", name);
}

void SettingConfig::setLoudspeakerDevice(const QString& name)
{
    m_loudspeakerDevice = name;
    writeOneKey("loudspeaker_device", "loudspeaker_device_value", name);
}

void SettingConfig::setHotkeyConflictedWarning(bool on)
{
    m_hotkeyConflictedWarning = on;
    writeOneKey("hotkey_conflicted_warning", "hotkey_conflicted_warning_value", on);
}

void SettingConfig::setApplyGlobalHotkey(bool on)
{
    m_applyGlobalHotkey = on;
    writeOneKey("apply_global_hotkey", "apply_global_hotkey_value", on);
}

void SettingConfig::setCloseToTray(bool on)
{
    m_closeToTray = on;
    writeOneKey("close_to_tray", "close_to_tray_value", on);
}

void SettingConfig::setRecordFormat(bool flv)
{
    m_recordFormatFlv = flv;
    writeOneKey("record_format", "format", flv);
}

QSettings& SettingConfig::persistentSettings()
{
    // Opened on first use and then kept, so m_settingPath must be set by then. The returned
    // reference holds until init resets the pointer.
    if (!m_settings)
        m_settings = std::make_unique<QSettings>(m_settingPath, QSettings::IniFormat);
    return *m_settings;
}

void SettingConfig::pushStreamConfig(PushStreamConfig& config)
{
    QSettings& settings = persistentSettings();
    settings.beginGroup(QStringLiteral("PushStream"));
    config.codeRate = settings.value(QStringLiteral("codeRate"), 100).toInt();
    config.resolution = settings.value(QStringLiteral("resolution"), 0).toInt();
    config.streamUrl = settings.value(QStringLiteral("streamUrl"), QString()).toString();
    settings.endGroup();
}

void SettingConfig::setPushStreamConfig(const PushStreamConfig& config)
{
    QSettings& settings = persistentSettings();
    settings.beginGroup(QStringLiteral("PushStream"));
    settings.setValue(QStringLiteral("codeRate"), config.codeRate);
    settings.setValue(QStringLiteral("resolution"), config.resolution);
    settings.setValue(QStringLiteral("streamUrl"), config.streamUrl);
    settings.endGroup();
    // Written out first, because the permissions below are set on the file on disk, which on a
    // fresh profile may not exist before this.
    settings.sync();
    // The address carries the server's stream key: the file is the owner's
    // alone (later writes of the file keep its permissions).
    QFile::setPermissions(settings.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

int SettingConfig::language()
{
    // 0 is Chinese and any other value English, as the catalogue loading in main treats them. Main
    // reads the same key through its own QSettings, so the key text must stay the same in both
    // places.
    return persistentSettings().value(QStringLiteral("language/type"), 0).toInt();
}

void SettingConfig::setLanguage(int language)
{
    persistentSettings().setValue(QStringLiteral("language/type"), language);
    persistentSettings().sync();
}

int SettingConfig::startLanguage(const QLocale& system)
{
    // Read without a default on purpose: an absent key gives an invalid value, which tells "not
    // chosen yet" apart from a stored 0.
    const QVariant stored = persistentSettings().value(QStringLiteral("language/type"));
    if (stored.isValid())
        return stored.toInt();
    const int language = languageOfLocale(system);
    // Storing the first answer fixes it. A French system gets 1 on the first start and keeps it
    // even if the system's language changes to Chinese later.
    setLanguage(language);
    return language;
}

int SettingConfig::languageOfLocale(const QLocale& locale)
{
    // Looks at the language alone, so zh_CN and zh_TW both give 0.
    return locale.language() == QLocale::Chinese ? 0 : 1;
}

int SettingConfig::frameRate()
{
    return persistentSettings().value(QStringLiteral("frameRate/type"), 0).toInt();
}

void SettingConfig::setFrameRate(int rate)
{
    persistentSettings().setValue(QStringLiteral("frameRate/type"), rate);
    persistentSettings().sync();
}

QString SettingConfig::hotkeyName(int index) const
{
    // An index outside the list gives an empty name instead of failing.
    return m_hotkeyNames.value(index);
}

void SettingConfig::readHotkey(QSettings& settings, int index, HotkeyItem& item)
{
    settings.beginGroup(hotkeyName(index));
    // A group that is missing from the file reads as key 0, modifier 0 and the unassigned text,
    // which is the same as a key the user has cleared.
    item.key = settings.value(QStringLiteral("key"), 0).toInt();
    item.modifier = settings.value(QStringLiteral("modifier"), 0).toInt();
    item.text = settings.value(QStringLiteral("text"), HotkeyItem::unassignedText()).toString();
    // Earlier builds stored the Chinese screen's word for an unassigned key.
    if (item.text == QString::fromUtf8("\u65e0"))
        item.text = HotkeyItem::unassignedText();
    settings.endGroup();
}

void SettingConfig::writeHotkey(QSettings& settings, int index, const HotkeyItem& item)
{
    settings.beginGroup(hotkeyName(index));
    settings.setValue(QStringLiteral("key"), item.key);
    settings.setValue(QStringLiteral("modifier"), item.modifier);
    settings.setValue(QStringLiteral("text"), item.text);
    settings.endGroup();
}

void SettingConfig::getHotkeys(std::vector<HotkeyItem>& hotkeys, bool cached)
{
    // The cached form replaces the caller's vector, size included, and so also shows edits that
    // setHotkey made and saveHotkeys has not yet written.
    if (cached) {
        hotkeys = m_hotkeys;
        return;
    }
    QSettings& settings = persistentSettings();
    // The caller's size decides how many are read: a vector of 3 gets the first three hot keys, an
    // empty one gets nothing, and entries beyond kHotkeyCount stay untouched.
    const int count = std::min<int>(static_cast<int>(hotkeys.size()), kHotkeyCount);
    for (int i = 0; i < count; ++i)
        readHotkey(settings, i, hotkeys[i]);
}

void SettingConfig::setHotkey(int index, const HotkeyItem& item)
{
    if (index < 0 || index >= static_cast<int>(m_hotkeys.size()))
        return;
    // Changes memory only; the file follows with saveHotkeys. The fields are copied one by one, so
    // the caller's own changed flag has no influence and the entry is marked in any case.
    HotkeyItem& entry = m_hotkeys[index];
    entry.modifier = item.modifier;
    entry.key = item.key;
    entry.text = item.text;
    entry.changed = true;
}

void SettingConfig::saveHotkeys()
{
    QSettings& settings = persistentSettings();
    for (int i = 0; i < static_cast<int>(m_hotkeys.size()); ++i) {
        // Groups that were not edited are left alone in the file, so no defaults are written for
        // hot keys the user has not touched.
        if (m_hotkeys[i].changed)
            writeHotkey(settings, i, m_hotkeys[i]);
    }
    settings.sync();
}

void SettingConfig::reloadHotkeys()
{
    // Reads into m_hotkeys itself, so edits made with setHotkey and not yet saved are replaced by
    // the stored combinations.
    getHotkeys(m_hotkeys, false);
}

void SettingConfig::saveLiveMusicList(const MusicMap& musics)
{
    saveMusicList(liveMusicListPath(), MusicFile::Live, musics);
}

void SettingConfig::loadLiveMusicList(MusicMap& musics)
{
    // The root name must be the one saveMusicList writes for this kind of list; with another name
    // the loader finds no root and leaves the map as it was.
    loadMusicList(liveMusicListPath(), "LiveEffects", musics);
}

void SettingConfig::saveQuickMusicList(const MusicMap& musics)
{
    saveMusicList(quickMusicListPath(), MusicFile::Quick, musics);
}

void SettingConfig::loadQuickMusicList(MusicMap& musics)
{
    loadMusicList(quickMusicListPath(), "QuickMusic", musics);
}

void SettingConfig::saveMusicList(const QString& path, MusicFile kind, const MusicMap& musics)
{
    const bool live = kind == MusicFile::Live;
    // Both lists share this layout: a root, one musics element for each group with its kind as an
    // attribute, and a music element for each sound. The live list adds englishname, the quick
    // list adds row and column.
    XmlListFile::write(path, [&](QXmlStreamWriter& writer) {
        writer.writeStartElement(live ? QStringLiteral("LiveEffects") : QStringLiteral("QuickMusic"));
        for (auto group = musics.cbegin(); group != musics.cend(); ++group) {
            writer.writeStartElement(QStringLiteral("musics"));
            writer.writeAttribute(QStringLiteral("musicType"), musicTypeText(group.key()));
            for (const MusicItem& item : group.value()) {
                writer.writeStartElement(QStringLiteral("music"));
                writer.writeTextElement(QStringLiteral("name"), item.name);
                if (live)
                    writer.writeTextElement(QStringLiteral("englishname"), item.englishname);
                // The folder is dropped here and rebuilt from the group's kind on loading, so the
                // list does not depend on where the data folder lies.
                writer.writeTextElement(QStringLiteral("path"), fileNameOf(item.path));
                writer.writeTextElement(QStringLiteral("time"), QString::number(item.time));
                writer.writeTextElement(QStringLiteral("keyValue"), QString::number(item.keyValue));
                if (!live) {
                    writer.writeTextElement(QStringLiteral("row"), QString::number(item.row));
                    writer.writeTextElement(QStringLiteral("column"), QString::number(item.column));
                }
                writer.writeEndElement();
            }
            writer.writeEndElement();
        }
        writer.writeEndElement();
    });
}

void SettingConfig::loadMusicList(const QString& path, const char* root, MusicMap& musics)
{
    QByteArray bytes;
    // When the file cannot be read the caller's map stays as it is; it is not cleared here.
    if (!XmlListFile::readAll(path, bytes))
        return;
    QXmlStreamReader reader(bytes);
    // A parse error also makes atEnd true, so broken XML ends this loop and those in the two
    // readers below. Groups stored before the error remain in the map.
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String(root)) {
            readMusicGroups(reader, musics);
            return;
        }
    }
}

void SettingConfig::readMusicGroups(QXmlStreamReader& reader, MusicMap& musics)
{
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("musics"))
            continue;
        const QString typeText = reader.attributes().value(QStringLiteral("musicType")).toString();
        const MusicType type = musicTypeFromText(typeText);
        QList<MusicItem> items;
        // The items are read before the name is checked, which leaves the reader behind the
        // group's end tag whether the group is kept or dropped.
        readMusicItems(reader, items, typeText);
        // The type text names the group's folder; a downloaded catalogue must
        // not point it outside the live-effect folder.
        if (!isPlainName(typeText))
            continue;
        // The first group of a kind wins, and a group the caller's map already holds is not
        // replaced. Unknown texts count as the common kind, so they compete for that one place.
        if (!musics.contains(type))
            musics.insert(type, items);
    }
}

void SettingConfig::readMusicItems(QXmlStreamReader& reader, QList<MusicItem>& items, const QString& typeText)
{
    // Uses the text as written, not the kind it maps to: a group marked "jazz" is filed as common,
    // but its paths lead to a folder named jazz.
    const QString folder
        = XmlListFile::appDataPath("vantiro\\config\\LiveEffect") + QLatin1Char('/') + typeText + QLatin1Char('/');
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement && reader.name() == QLatin1String("musics"))
            return;
        if (token != QXmlStreamReader::StartElement || reader.name() != QLatin1String("music"))
            continue;
        // Starts from the type's defaults, so an element missing from the file leaves keyValue,
        // row and column at -1. An element that is present but not a number gives 0 instead.
        MusicItem item;
        while (!reader.atEnd()) {
            const QXmlStreamReader::TokenType child = reader.readNext();
            if (child == QXmlStreamReader::EndElement && reader.name() == QLatin1String("music"))
                break;
            if (child != QXmlStreamReader::StartElement)
                continue;
            // A view into the reader's current token, valid only until the reader moves. The chain
            // compares it first and lets just one branch call childText.
            const QStringView name = reader.name();
            if (name == QLatin1String("name")) {
                item.name = childText(reader);
            } else if (name == QLatin1String("englishname")) {
                item.englishname = childText(reader);
            } else if (name == QLatin1String("path")) {
                // The file stays inside the group's folder whatever the list says.
                QString file = childText(reader);
                // Cuts after the last separator of either kind. In "x\y/song.mp3" they stand at 1
                // and 3, so the cut starts at 4 and leaves "song.mp3"; with no separator both are
                // -1 and the whole text stays.
                file = file.mid(std::max(file.lastIndexOf(QLatin1Char('/')), file.lastIndexOf(QLatin1Char('\\'))) + 1);
                // After the cut only "." and ".." can still fail this test. Such a name is
                // emptied, and the path is then the group's folder alone.
                if (!isPlainName(file))
                    file.clear();
                item.path = folder + file;
            } else if (name == QLatin1String("time")) {
                item.time = toIntOrZero(childText(reader));
            } else if (name == QLatin1String("keyValue")) {
                item.keyValue = toIntOrZero(childText(reader));
            } else if (name == QLatin1String("row")) {
                item.row = toIntOrZero(childText(reader));
            } else if (name == QLatin1String("column")) {
                item.column = toIntOrZero(childText(reader));
            }
        }
        // Also reached when the document breaks off inside a sound; the sound is then kept with
        // the fields read so far.
        items.append(item);
    }
}
