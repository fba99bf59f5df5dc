#pragma once

#include "ui/effects/EffectPageParts.h"
#include "ui/effects/VideoEffectWidget.h"

#include <QWidget>

class EffectAdapter;

// Holds the effect page and the effect adapter that turns the page's choices
// into pipeline calls, with the page's parts (chips, package downloads and
// saved configurations); hands the saved state back to the page at start and
// saves the page's lists before a mode switch or quit.
class AnchorVideoEffect : public QWidget {
    Q_OBJECT
public:
    AnchorVideoEffect(QWidget* parent, EffectAdapter* adapter, VideoEffectWidget::Hooks pageHooks,
        EffectPageParts::Options partsOptions = EffectPageParts::applicationOptions());
    ~AnchorVideoEffect() override;

    VideoEffectWidget* page() const { return m_page; }
    EffectAdapter* adapter() const { return m_adapter; }
    EffectPageParts* parts() const { return m_parts; }

    void catalogueDownloaded(bool ok);
    void saveEffectLists();
    void cameraSelection(CameraChoice* out) const;
    void setCameraActive(bool active);
    // The main screen saved the snapshot the page asked for.
    void addEffectPicture(const QString& picturePath);

signals:
    void eGetEffectPicture(int n);
    void eRefreshDownloadEffect();

private:
    EffectAdapter* m_adapter;
    VideoEffectWidget* m_page;
    EffectPageParts* m_parts;
};
