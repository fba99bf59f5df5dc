#pragma once

#include "ui/effects/VideoEffectWidget.h"

#include <QWidget>

class EffectAdapter;

// Holds the effect page and the effect adapter that turns the page's choices
// into pipeline calls; hands the saved state back to the page at start and
// saves the page's lists before a mode switch or quit.
class AnchorVideoEffect : public QWidget {
    Q_OBJECT
public:
    AnchorVideoEffect(QWidget* parent, EffectAdapter* adapter, VideoEffectWidget::Hooks pageHooks);
    ~AnchorVideoEffect() override;

    VideoEffectWidget* page() const { return m_page; }
    EffectAdapter* adapter() const { return m_adapter; }

    void catalogueDownloaded(bool ok);
    void saveEffectLists();
    void cameraSelection(CameraChoice* out) const;
    void setCameraActive(bool active);

signals:
    void eGetEffectPicture(int n);
    void eRefreshDownloadEffect();

private:
    EffectAdapter* m_adapter;
    VideoEffectWidget* m_page;
};
