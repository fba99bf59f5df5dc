#pragma once

#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>

class MediaPanelEngine;
class MessageTipWidget;
class MenuButton;
class OVButton;
class OVMenuAnimation;
class OvBasalTablewidget;
class QAction;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QTableWidgetItem;
class TakePictureScreen;
class VsChildDelegate;
class widgetpagepicture;
class widgetpagevideo;

// The Media page of the tab panel: the video list, the picture list, and
// grids of the recordings and snapshots found in their folders, with a
// context menu to preview, show in the folder, add to a playlist, rename
// and delete. Every grid command acts on the cell it was opened on; the
// recording still being written is left alone.
class videosources : public QWidget {
    Q_OBJECT
public:
    enum Role {
        NameRole = 33,
        InPlayRole = 34,
        PathRole = 35,
        RecordingRole = 45,
        DownloadedRole = 51,
    };
    static constexpr int kColumns = 4;
    static constexpr int kCellHeight = 85;

    explicit videosources(MediaPanelEngine& engine, QWidget* parent = nullptr);

    int playAdjacentVideo(int direction);
    void setVideoPlayState(int state);
    void saveAll();
    void clearPlayingVideo();
    void resetPicturePlay();
    void setHorizontalMode(bool landscape);
    void addMediaFile(const QString& path, int kind);
    void recordStopped();
    void recordingFinished(const QString& path);

    // Asks before files are deleted; true to go on. Left empty, the tip box asks.
    std::function<bool(const QString& text)> confirm;

    widgetpagevideo* videoPage() const { return m_videoPage; }
    widgetpagepicture* picturePage() const { return m_picturePage; }
    OvBasalTablewidget* recordGrid() const { return m_recordTable; }
    OvBasalTablewidget* photoGrid() const { return m_photoTable; }
    QStackedWidget* stack() const { return m_stack; }
    OVButton* recordButton() const { return m_btnStartRecord; }
    TakePictureScreen* renameDialog() const { return m_renameDialog; }
    QList<QTableWidgetItem*> cells(const OvBasalTablewidget* grid) const;
    bool emptyPictureShown(const OvBasalTablewidget* grid) const;
    // The actions the context menu offers for the cell, by their texts.
    QList<QAction*> menuActions(QTableWidgetItem* item, QObject* parent);
    void runMenuCommand(QTableWidgetItem* item, const QString& text);

signals:
    void eIsChangeVideoState(bool playing);
    void eTakePhoto();
    void eStartRecord();
    void eResetPlaySetting(bool reset);

public slots:
    void onChangeVideoPlayState(bool playing);
    void onMenuClicked(MenuButton* button);
    void showRClickedMenu(QTableWidgetItem* item);
    void menuCmd(QAction* action);
    void onAddPlayingList(QTableWidgetItem* item);
    void onAddRecording(QTableWidgetItem* item);
    void onDelPlayingList(const QString& path, bool onRecords);
    void onUpdateReordIcon();
    void onRenameSlot(const QString& newPath);
    void onStartRecord();

private:
    void buildGrid(QWidget* page, QScrollArea*& area, QWidget*& inner, OvBasalTablewidget*& grid);
    void listFolder(OvBasalTablewidget* grid, const QString& folder, int kind);
    // The paths on the video list (kind 0) or the picture list (kind 1), looked
    // up once per listing to mark the cells already on a list.
    QSet<QString> listedPaths(int kind) const;
    QTableWidgetItem* makeCell(const QString& path, int kind, const QSet<QString>& listed);
    QIcon recordingIcon(const QString& path);
    void placeCells(OvBasalTablewidget* grid, const QList<QTableWidgetItem*>& items);
    void onThumbnail(const QString& path, const QImage& picture);
    void deleteCell(QTableWidgetItem* item);
    // Takes the recording's cell out of the grid when its file is gone (with
    // its folder, say): true when it went. The recording being written stays.
    bool dropIfGone(QTableWidgetItem* item);
    void dropGoneRecordings();
    // A recording's file is gone; the recording being written never is.
    bool recordingGone(const QTableWidgetItem* item) const;
    void removeCells(OvBasalTablewidget* grid, const QList<QTableWidgetItem*>& gone);
    OvBasalTablewidget* gridOf(const QTableWidgetItem* item) const;

    MediaPanelEngine& m_engine;
    VsChildDelegate* m_recordPainter = nullptr;
    VsChildDelegate* m_photoPainter = nullptr;
    QList<MenuButton*> m_tabs;
    QString m_videoListFolder;
    QString m_photoListFolder;
    QTableWidgetItem* m_menuItem = nullptr;
    QTableWidgetItem* m_recordingItem = nullptr;
    bool m_menuOnRecordings = true;
    TakePictureScreen* m_renameDialog = nullptr;
    QLabel* m_emptyRecord = nullptr;
    QLabel* m_emptyPhoto = nullptr;
    MessageTipWidget* m_deleteTip = nullptr;
    MessageTipWidget* m_folderTip = nullptr;

    OVMenuAnimation* m_menuWidget = nullptr;
    QStackedWidget* m_stack = nullptr;
    widgetpagevideo* m_videoPage = nullptr;
    widgetpagepicture* m_picturePage = nullptr;
    QWidget* m_recordPage = nullptr;
    QWidget* m_photoPage = nullptr;
    OVButton* m_btnStartRecord = nullptr;
    OVButton* m_btnTakePhoto = nullptr;
    QScrollArea* m_recordScrollArea = nullptr;
    QScrollArea* m_photoScrollArea = nullptr;
    QWidget* m_recordAreaWidget = nullptr;
    QWidget* m_photoAreaWidget = nullptr;
    OvBasalTablewidget* m_recordTable = nullptr;
    OvBasalTablewidget* m_photoTable = nullptr;
};
