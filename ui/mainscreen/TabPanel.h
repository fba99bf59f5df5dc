#pragma once

#include "app/settings/CameraChoice.h"
#include "ui/effects/store/PendantMoveInfo.h"

#include <QString>
#include <QWidget>

// The tab panel as the main camera screen meets it: the operations the
// screen calls and the signals it listens to. The panel's library lies above
// the screen's, so the screen knows the panel only through this class; the
// compiler checks every call and every connection across the seam.
class TabPanel : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // The Capture page's start button.
    virtual void setScreenCaptureChecked(bool checked) = 0;
    // Plays the next (0) or previous (1) item of the video list.
    virtual int playAdjacentVideo(int direction) = 0;
    // Marks the playing video item: 0 playing, 1 paused, 2 no mark.
    virtual void setVideoPlayState(int state) = 0;
    // The camera, format and size chosen on the effect page.
    virtual void currentCameraSelection(CameraChoice* out) = 0;
    // Saves the pages' lists and settings to their files.
    virtual void saveAll() = 0;
    virtual void showCaptureTab() = 0;
    virtual void showEffectTab() = 0;
    virtual void clearPlayingVideo() = 0;
    // Ends the picture list's slide show.
    virtual void resetPicturePlay() = 0;
    // Lists a new file in the Media tab: kind 0 a recording, 1 a picture.
    virtual void addMediaFile(const QString& path, int kind) = 0;
    // The running recording has ended: its cell is finished and gets its
    // thumbnail.
    virtual void recordStopped() = 0;
    // The recorder finished that recording's file (after the stop, once its
    // last sound came): its cell shows the file as it is now, or goes when
    // nothing playable was kept.
    virtual void recordingFinished(const QString& path) = 0;
    virtual void setHorizontalMode(bool horizontal) = 0;
    virtual void addEffectPicture(const QString& path) = 0;
    // Whether the camera is the current source.
    virtual int setCameraActive(bool active) = 0;
    virtual void stopVirtualBackgroundVideo() = 0;
    virtual void resumeVirtualBackgroundVideo() = 0;
    // The live push's result: 0 connected, 1 failed to start, 2 broke, 3
    // failed to start because the server asks for a login, 4 failed to start
    // because the rtmps:// server's certificate is not trusted, 5 to 9 as
    // PushDataStream::onPushResult tells.
    virtual void pushResult(int result) = 0;
    virtual void movePendant(const PendantMoveInfo& info) = 0;

signals:
    void eChangeVidState(bool playing);
    void eTakePhoto();
    void eStartRecord();
    void eAddPendantNotifyUi(PendantMoveInfo info);
    void eDelPendantNotifyUi(QString path);
    void eChangeCursorShape(bool picking);
    void eGetEffectPicture(int count);
    void eShowPlayTools(bool show, QString path = QString());
    void eShowVirbackUse();
    void eResetPlaySetting(bool reset);
    void ePushStreamState(bool pushing);
};
