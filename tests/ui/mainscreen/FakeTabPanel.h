#pragma once

#include "app/settings/CameraChoice.h"
#include "ui/effects/store/PendantMoveInfo.h"

#include <QStringList>
#include <QWidget>

// A tab panel as the main screen sees it: the operations it calls by name
// and the signals it connects by name. Records the calls.
class FakeTabPanel : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    Q_INVOKABLE int setCameraActive(bool active)
    {
        calls << QStringLiteral("setCameraActive(%1)").arg(active);
        return 0;
    }
    Q_INVOKABLE void currentCameraSelection(CameraChoice* out)
    {
        calls << QStringLiteral("currentCameraSelection");
        *out = choice;
    }
    Q_INVOKABLE void resumeVirtualBackgroundVideo() { calls << QStringLiteral("resumeVirtualBackgroundVideo"); }
    Q_INVOKABLE void setScreenCaptureChecked(bool on)
    {
        calls << QStringLiteral("setScreenCaptureChecked(%1)").arg(on);
    }
    Q_INVOKABLE void clearPlayingVideo() { calls << QStringLiteral("clearPlayingVideo"); }
    Q_INVOKABLE void setVideoPlayState(int state) { calls << QStringLiteral("setVideoPlayState(%1)").arg(state); }
    Q_INVOKABLE void movePendant(const PendantMoveInfo& info) { calls << QStringLiteral("movePendant ") + info.name; }
    Q_INVOKABLE void saveAll() { calls << QStringLiteral("saveAll"); }
    Q_INVOKABLE void pushResult(int result) { calls << QStringLiteral("pushResult(%1)").arg(result); }

    CameraChoice choice;
    QStringList calls;

signals:
    void eChangeVidState(bool playing);
    void eAddPendantNotifyUi(PendantMoveInfo info);
    void eDelPendantNotifyUi(QString path);
    void eChangeCursorShape(bool picking);
};
