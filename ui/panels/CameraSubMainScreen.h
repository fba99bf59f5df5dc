#pragma once

#include "ui/panels/CameraScreenCapture.h"
#include "ui/panels/EffectPackageCheck.h"

#include "app/settings/CameraChoice.h"
#include "ui/effects/store/PendantMoveInfo.h"
#include "ui/mainscreen/TabPanel.h"

#include <QString>

#include <functional>
#include <memory>

class CameraSubtitle;
class MediaPanelEngine;
class CameraVirtualBackground;
class EffectTab;
class MatEngine;
class MenuButton;
class MessageTipWidget;
class OVMenuAnimation;
class PushDataStream;
class QStackedWidget;
class videosources;

// The right-hand panel of the main camera screen: a row of six menu buttons
// over a stack of six pages (camera effects, screen capture, virtual
// background, caption text, media, live push). It builds and wires the
// pages, relays what the main camera screen must hear, hands the saved
// caption and background to their pages, fetches the effect package when
// the catalogue is missing, and forwards the main screen's calls to the
// pages. GUI thread.
class CameraSubMainScreen : public TabPanel {
    Q_OBJECT
public:
    // What the panel builds its pages on; every part left empty is the
    // application's own.
    struct Parts {
        std::function<EffectTab*(QWidget* parent)> effectTab;
        std::shared_ptr<MatEngine> matEngine;
        CameraScreenCapture::Control captureControl;
        EffectPackageCheck::Places packagePlaces;
        EffectPackageCheck::Post post;
        // The Media tab's engine; left empty, the running application's player
        // and picture source (no Media page while the engine has no player).
        std::shared_ptr<MediaPanelEngine> mediaEngine;
    };

    explicit CameraSubMainScreen(QWidget* parent = nullptr, Parts parts = {});
    ~CameraSubMainScreen() override;

    // The main camera screen calls these through TabPanel.
    void setScreenCaptureChecked(bool checked) override;
    int playAdjacentVideo(int direction) override;
    void setVideoPlayState(int state) override;
    void currentCameraSelection(CameraChoice* out) override;
    void saveAll() override;
    void showCaptureTab() override;
    void showEffectTab() override;
    void clearPlayingVideo() override;
    void resetPicturePlay() override;
    void addMediaFile(const QString& path, int kind) override;
    void recordStopped() override;
    void recordingFinished(const QString& path) override;
    void setHorizontalMode(bool horizontal) override;
    void addEffectPicture(const QString& path) override;
    int setCameraActive(bool active) override;
    void stopVirtualBackgroundVideo() override;
    void resumeVirtualBackgroundVideo() override;
    void pushResult(int result) override;
    void movePendant(const PendantMoveInfo& info) override;

    QStackedWidget* stack() const { return stackedWidget; }
    OVMenuAnimation* menu() const { return menu_widget; }
    MenuButton* menuButton(int index) const { return m_buttons[index]; }
    EffectTab* effectTab() const { return m_effectTab; }
    CameraScreenCapture* captureTab() const { return m_capture; }
    CameraVirtualBackground* fantasyTab() const { return m_fantasy; }
    CameraSubtitle* textTab() const { return m_subtitle; }
    videosources* mediaTab() const { return m_mediaTab; }
    EffectPackageCheck* packageCheck() const { return m_packageCheck; }

public slots:
    void onMenuClicked(MenuButton* button);
    void onSetChangeVidState(bool playing);
    void checkLoadEffects();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setUpForm();
    void setUpMenu();
    void connectPages();
    void onPackageFinished(bool ok);
    void onPackageItemsRefused(const QStringList& items);
    void tellCatalogueRefused();

    QStackedWidget* stackedWidget = nullptr;
    OVMenuAnimation* menu_widget = nullptr;
    EffectTab* m_effectTab = nullptr;
    CameraScreenCapture* m_capture = nullptr;
    CameraVirtualBackground* m_fantasy = nullptr;
    CameraSubtitle* m_subtitle = nullptr;
    QWidget* m_media = nullptr;
    videosources* m_mediaTab = nullptr;
    // Outlives the Media page, which calls it until it is gone.
    std::shared_ptr<MediaPanelEngine> m_mediaEngine;
    PushDataStream* m_live = nullptr;
    MenuButton* m_buttons[6] = {};
    EffectPackageCheck* m_packageCheck = nullptr;
    MessageTipWidget* m_packageTip = nullptr;
    MessageTipWidget* m_catalogueTip = nullptr;
    // A refusal found before the screen was shown waits for it.
    bool m_catalogueTipPending = false;
};
