#pragma once

#include "ui/panels/VideoPlaylist.h"

#include <QHash>
#include <QIcon>
#include <QWidget>

#include <functional>

class MediaPanelEngine;
class MessageTipWidget;
class OVButton;
class OVComboBox;
class OvBasalTablewidget;
class QAction;
class QLabel;
class QScrollArea;
class QTableWidgetItem;
class fileDelegate;

// The video list page of the Media tab: local media files and recordings,
// one row each, played as the camera picture by the chosen play mode. The
// rows and the play state live in a VideoPlaylist; the table shows them.
// The list file is written whenever the list changes.
class widgetpagevideo : public QWidget {
    Q_OBJECT
public:
    enum Role {
        NameRole = 33,
        InPlayRole = 34,
        PathRole = 35,
        OrdinalRole = 92,
        FileNameRole = 93,
        DurationRole = 94,
        PlayMarkRole = 96,
        MarkHoverRole = 97,
        FromRecordPhotoRole = 98,
        RowIdRole = 99,
    };

    explicit widgetpagevideo(MediaPanelEngine& engine, QWidget* parent = nullptr);
    ~widgetpagevideo() override;

    void setVideoListDir(const QString& folder);
    QString videoListDir() const { return m_folder; }
    void loadMediaList(const MediaList& list);
    void saveMediaList();
    int playAdjacent(int direction);
    void setPlayState(int state);
    void clearPlayingItem();
    void updateItemPath(const QString& oldPath, const QString& newPath);
    void removeItemByPath(const QString& path);
    // Adds files as the add dialog would; a name already listed is left out with a notice.
    void addFiles(const QStringList& paths);
    void deleteItem(QTableWidgetItem* item);

    bool landscape = true;
    // Ask before the list is cleared and tell of a name already listed;
    // left empty, the tip boxes do.
    std::function<bool(const QString& text)> confirm;
    std::function<void(const QString& text)> notify;

    const VideoPlaylist& playlist() const { return m_playlist; }
    OvBasalTablewidget* table() const { return m_table; }
    OVComboBox* modeBox() const { return m_cmbPlayMode; }
    QTableWidgetItem* itemAt(int row) const;
    QTableWidgetItem* playingItem() const;
    bool emptyPictureShown() const;

signals:
    void eChangeVideoPlayState(bool playing);
    void eDeleteFromPlayingList(const QString& path, bool fromRecord);
    void eResetPlaySetting(bool reset);

public slots:
    void addFromRecord(QTableWidgetItem* recording);
    void showRClickedMenu(QTableWidgetItem* item);
    void menuCmd(QAction* action);
    void addLocalSource();
    void ClickedMediaItem(QTableWidgetItem* item);
    void updatePlayIcon();
    void ClearVideoTableItem(bool agree);
    void onShowClearTip();

private:
    void onEndOfMedia();
    void onThumbnailReady(const QString& path, const QImage& picture);
    quint64 idOf(const QTableWidgetItem* item) const;
    void addRow(VideoPlaylist::Row row, const QIcon& icon);
    void syncTable();
    void listChanged();

    MediaPanelEngine& m_engine;
    VideoPlaylist m_playlist;
    QString m_folder;
    QHash<quint64, QIcon> m_icons;
    QHash<quint64, QString> m_durations;
    fileDelegate* m_delegate = nullptr;
    OVButton* m_addLocalBtn = nullptr;
    OVComboBox* m_cmbPlayMode = nullptr;
    OVButton* m_btnClear = nullptr;
    QScrollArea* m_scrollArea = nullptr;
    QWidget* m_videoAreaWidget = nullptr;
    OvBasalTablewidget* m_table = nullptr;
    QLabel* m_emptyPicture = nullptr;
    quint64 m_menuItem = 0;
    // The playing row the table shows selected (0: none).
    quint64 m_shownPlaying = 0;
    bool m_loading = false;
    MessageTipWidget* m_clearTip = nullptr;
    MessageTipWidget* m_sameNameTip = nullptr;
    MessageTipWidget* m_folderTip = nullptr;
};
