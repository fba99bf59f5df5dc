#pragma once

#include "app/settings/MediaList.h"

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
class QSpinBox;
class QTableWidgetItem;
class QTimer;
class VsChildDelegate;

// The picture page of the Media tab: a packed grid of still pictures, one of
// which is shown as the camera picture, stepped every 2 s by the play mode
// (a slide show). The list file is written whenever the list changes.
class widgetpagepicture : public QWidget {
    Q_OBJECT
public:
    enum Role {
        NameRole = 33,
        InPlayRole = 34,
        PathRole = 35,
        DownloadedRole = 51,
        FromRecordPhotoRole = 98,
    };
    static constexpr int kColumns = 4;
    static constexpr int kSlideInterval = 2000;

    widgetpagepicture(MediaPanelEngine& engine, QWidget* parent = nullptr, bool intervalControl = false);

    void setListFolder(const QString& folder);
    void loadPhotoList(const MediaList& list);
    void savePhotoList();
    MediaList buildPhotoList() const;
    void renamePicture(const QString& oldPath, const QString& newPath);
    void removePicture(const QString& path);
    void resetPicturePlay();
    void setPlaying(bool play);
    // Adds pictures as the add dialog would; stops at a name already listed.
    void addFiles(const QStringList& paths);
    void playPicture(QTableWidgetItem* item);

    bool horizontalMode = true;
    // Ask before the list is cleared and tell of a name already listed;
    // left empty, the tip boxes do.
    std::function<bool(const QString& text)> confirm;
    std::function<void(const QString& text)> notify;

    int pictureCount() const;
    QTableWidgetItem* pictureAt(int index) const;
    QTableWidgetItem* currentPicture() const { return m_current; }
    OvBasalTablewidget* table() const { return m_table; }
    OVComboBox* modeBox() const { return m_picomboBox; }
    OVButton* playButton() const { return m_btnPlay; }
    bool emptyPictureShown() const;
    bool slideTimerRunning() const;

signals:
    void PicPlayInterval(int seconds);
    void eDeleteFromPlayingList(const QString& path, bool fromRecord);
    // A slide frame went to the picture source (for listeners such as tests).
    void eSlideShown(const QString& path);

public slots:
    void addFromPhoto(QTableWidgetItem* snapshot);
    void DeletePictureItem(QTableWidgetItem* item);
    void ClickedPictureItem(QTableWidgetItem* item);
    void ClearPictureTableItem(bool agree);
    void showRClickedMenu(QTableWidgetItem* item);
    void menuCmd(QAction* action);
    void addNewPicture();
    void onCurPicPlayEnd();
    void onPlayPicture();
    void onShowClearTip();
    void onIsSinglePlay(int index);

private:
    int indexOf(const QTableWidgetItem* item) const;
    QTableWidgetItem* nextPicture(QTableWidgetItem* item) const;
    QImage slideFrameOf(const QTableWidgetItem* item) const;
    void append(QTableWidgetItem* item);
    void relayout(const QList<QTableWidgetItem*>& items);
    void stopShow();
    void listChanged();

    MediaPanelEngine& m_engine;
    VsChildDelegate* m_delegate = nullptr;
    QString m_folder;
    QTableWidgetItem* m_current = nullptr;
    QTableWidgetItem* m_menuItem = nullptr;
    QTimer* m_slideTimer = nullptr;
    QLabel* m_emptyPicture = nullptr;
    bool m_intervalControl = false;
    bool m_loading = false;
    MessageTipWidget* m_clearTip = nullptr;
    MessageTipWidget* m_sameNameTip = nullptr;
    MessageTipWidget* m_folderTip = nullptr;
    OVButton* m_btnAddPicture = nullptr;
    OVButton* m_btnPlay = nullptr;
    QSpinBox* m_picspinBox = nullptr;
    OVComboBox* m_picomboBox = nullptr;
    OVButton* m_btnClear = nullptr;
    QScrollArea* m_scrollArea = nullptr;
    QWidget* m_pictureAreaWidget = nullptr;
    OvBasalTablewidget* m_table = nullptr;
};
