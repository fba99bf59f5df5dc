#pragma once

#include "ui/effects/store/PendantMoveInfo.h"

#include <QWidget>

struct CameraChoice;
class EffectAdapter;

// Page 0 of the tab panel, the camera effects: what the panel asks of it and
// hears from it. The adapter takes the Text and Fantasy tabs' choices.
class EffectTab : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    virtual EffectAdapter* adapter() = 0;
    virtual void saveEffectLists() = 0;
    virtual void effectPackageLoaded(bool ok) = 0;
    virtual void currentCameraSelection(CameraChoice* out) = 0;
    virtual void addEffectPicture(const QString& path) = 0;
    virtual int setCameraActive(bool active) = 0;
    virtual void movePendant(const PendantMoveInfo& info) = 0;

signals:
    void eAddPendantNotifyUi(PendantMoveInfo info);
    void eDelPendantNotifyUi(const QString& path);
    void eGetEffectPicture(int count);
    void eRefreshDownloadEffect();
};
