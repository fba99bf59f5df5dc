#pragma once

#include "app/settings/MusicItem.h"
#include "app/settings/SaveCoalescer.h"
#include "ui/livesound/Ui_specialeffects.h"
#include "widgets/BasalWidget.h"

#include <QPointer>
#include <QString>

#include <memory>

class LiveSoundEngine;
class MenuButton;
class OVMessageBox;
class OvSpecialTablewidget;
class QMovie;
class QTableWidget;
class QTableWidgetItem;
class QTimer;
class generalSound;

// The "Live effect" window: sound effects in six groups and a quick area of
// ten slots played on the chosen loudspeaker, animations played over the
// camera picture, both also by the digit keys anywhere on the desktop; the
// user's own music in the Local group; the library kept current from the
// effect server. The main camera screen owns it (see the operations below)
// and hears closeClicked() when its close button is pressed.
class specialeffects : public BasalWidget {
    Q_OBJECT
public:
    // Where the library check stands: asking or fetching, failed (the
    // retry button is offered), or done.
    enum class LibraryState { Checking, NoNetwork, Ready };

    // `engine` null: the running engine's media player and pipeline.
    specialeffects(QWidget* parent, QObject* owner, std::shared_ptr<LiveSoundEngine> engine = nullptr);
    ~specialeffects() override;

    void showLoading();
    void resetSceneSound();
    void setKeyboardHookEnabled(bool on);
    void saveLiveEffectData();
    void loadLiveLists();

    // The quick keys: a digit plays the slot or animation of the shown page,
    // F9 stops what it plays.
    void playQuickKey(int digit);
    void stopCurrentPage();
    void playSoundAt(OvSpecialTablewidget* table, int row, int column);
    void playAnimationAt(int row, int column);
    // The work of the add button once files are chosen.
    void addMusicFiles(const QStringList& files);
    // The context menu's delete on a cell of the quick area or the local table.
    void deleteSoundAt(OvSpecialTablewidget* table, int row, int column);

    void onEscapeKey() override;

    bool quickKeysListening() const;
    bool listsLoaded() const { return m_listsLoaded; }
    LibraryState libraryState() const { return m_libraryState; }
    const MusicMap& liveList() const { return m_liveList; }
    const MusicMap& quickList() const { return m_quickList; }
    Ui_specialeffects& form() { return ui; }
    generalSound* currentSound() const { return m_currentSound; }
    QMovie* loadingMovie() const { return m_loadingMovie; }
    OVMessageBox* tipBox() const { return m_tipBox; }
    OvSpecialTablewidget* musicTable(int type) const;
    MenuButton* pageButton(int index) const { return m_pageButtons[index]; }
    MenuButton* groupButton(int index) const { return m_groupButtons[index]; }

signals:
    // The caption bar's close button was pressed.
    void closeClicked();

public slots:
    void TablewidgetClick(QTableWidgetItem* item);
    void onAnimateItemClicked(QTableWidgetItem* item);
    void addNewMusic();
    void checkUseKey(int state);
    void deleteSoundWidget();
    void onTableWidgetContext(QPoint at);
    void stopSoundPlay();
    void onStopAnimatePlay();
    void setVolumeVaule(int value);
    void setVolumeState(bool muted);
    void onEffectMenu(MenuButton* button);
    void onSubMenu(MenuButton* button);
    void onVoiceTimer();
    void setVoiceTimerState(bool on);
    void onVoiceItemChange(QTableWidgetItem* first, QTableWidgetItem* second, generalSound* moved);
    void onSetQuickKey(bool replaced, MusicType kind, int row, int column, generalSound* slot);
    void onExistInQuick(QString name, int key);
    void checkUpdateLive();
    // The Refresh button: the library is asked for again, and the window
    // shows that it is (see checkUpdateLive) and, when it fails again, when.
    void refreshLibrary();

private:
    void initPictures();
    void initMenus();
    QString picture(const char* english, const char* chinese) const;
    bool english() const;
    generalSound* newSound(int key);
    void setTableRows(QTableWidget* table, int rows);
    void fillMusicTable(const MusicMap& live, MusicType type, OvSpecialTablewidget* table);
    void fillAnimationTable(const MusicMap& live);
    void fillQuickArea(const MusicMap& quick);
    // The lists as they are on disk (the user's own music, and the library
    // when there is one) into the tables, emptied first when filled before.
    void fillFromDisk();
    void clearTables();
    // The library's loading or no-network picture and the retry button show
    // on a group or page that the library would fill and that is empty;
    // never on the user's own group, which needs no library.
    void updateStatusVisibility();
    // Where no animation can play, the Animation page says so instead of
    // offering keys that would do nothing.
    void updateAnimationNotice();
    // Hands the quick slots' files to the engine to keep ready: those of
    // the saved quick list, before the area is filled, and the area's own.
    void prepareSavedQuickSounds();
    void prepareQuickSounds();
    void updateSoundKeyMarks(bool on);
    void setGroupSoundKey(MusicType type, int row, int column, int key);
    generalSound* quickSlot(int key) const;
    bool localNameExists(const QString& name);
    void loadUserSettings();
    void saveUserSettings();
    // Writes the lists and settings now, when there is something to keep.
    void writeLiveLists();
    // Copies a chosen file into the library's local folder; false and why
    // when it cannot.
    static bool copyIntoLibrary(const QString& from, const QString& to, QString& why);
    void showTip(const QString& second, const QString& third);
    void updateQuickKeyHook();
    void downloadLiveLibrary();
    // Fetches the library's package; its arrival installs it.
    void requestLivePackage();
    void onLiveVersionReply(int status, const QByteArray* body, const QString& error);
    void onLiveLibraryDownloaded(const QString& zipPath, int status, const QString& error);
    // The library could not be had (`why`, for the log): the no-network
    // picture, the words and the Refresh button on the groups it would fill.
    void enterNoNetwork(const QString& why);
    void startLoadingMovie();
    void removeLocalSound();

    Ui_specialeffects ui;
    QObject* m_owner = nullptr;
    std::shared_ptr<LiveSoundEngine> m_engine;
    QString m_musicFolder;
    generalSound* m_currentSound = nullptr;
    generalSound* m_contextSound = nullptr;
    QTableWidgetItem* m_contextItem = nullptr;
    int m_contextKind = 1;
    QMovie* m_loadingMovie = nullptr;
    MenuButton* m_pageButtons[2] = {};
    MenuButton* m_groupButtons[6] = {};
    QTimer* m_voiceTimer = nullptr;
    OVMessageBox* m_tipBox = nullptr;
    MusicMap m_liveList;
    MusicMap m_quickList;
    QString m_updateVersion;
    QString m_loudspeakerDevice;
    bool m_listsLoaded = false;
    bool m_retrying = false; // Refresh asked, the answer not yet in
    LibraryState m_libraryState = LibraryState::Checking;
    // Every change of the lists reaches the files at once (a batch once).
    SaveCoalescer m_listSaver {[this] { writeLiveLists(); }};
    // Whether the main camera screen lets the quick keys work at all.
    bool m_hookEnabled = true;
};
