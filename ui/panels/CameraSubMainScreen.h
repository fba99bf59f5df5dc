#pragma once

#include "ui/panels/CameraScreenCapture.h"
#include "ui/panels/EffectPackageCheck.h"

#include "ui/effects/store/PendantMoveInfo.h"
#include "app/settings/CameraChoice.h"

#include <QString>
#include <QWidget>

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
class CameraSubMainScreen : public QWidget {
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

    // The main camera screen calls these, also by name.
    Q_INVOKABLE void setScreenCaptureChecked(bool checked);
    Q_INVOKABLE int playAdjacentVideo(int direction);
    Q_INVOKABLE void setVideoPlayState(int state);
    Q_INVOKABLE void currentCameraSelection(CameraChoice* out);
    Q_INVOKABLE void saveAll();
    Q_INVOKABLE void showCaptureTab();
    Q_INVOKABLE void showEffectTab();
    Q_INVOKABLE void clearPlayingVideo();
    Q_INVOKABLE void resetPicturePlay();
    Q_INVOKABLE void addMediaFile(const QString& path, int kind);
    Q_INVOKABLE void recordStopped();
    Q_INVOKABLE void setHorizontalMode(bool horizontal);
    Q_INVOKABLE void addEffectPicture(const QString& path);
    Q_INVOKABLE int setCameraActive(bool active);
    Q_INVOKABLE void stopVirtualBackgroundVideo();
    Q_INVOKABLE void resumeVirtualBackgroundVideo();
    Q_INVOKABLE void pushResult(int result);
    Q_INVOKABLE void movePendant(const PendantMoveInfo& info);

    QStackedWidget* stack() const { return stackedWidget; }
    OVMenuAnimation* menu() const { return menu_widget; }
    MenuButton* menuButton(int index) const { return m_buttons[index]; }
    EffectTab* effectTab() const { return m_effectTab; }
    CameraScreenCapture* captureTab() const { return m_capture; }
    CameraVirtualBackground* fantasyTab() const { return m_fantasy; }
    CameraSubtitle* textTab() const { return m_subtitle; }
    videosources* mediaTab() const { return m_mediaTab; }
    EffectPackageCheck* packageCheck() const { return m_packageCheck; }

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

public slots:
    void onMenuClicked(MenuButton* button);
    void onSetChangeVidState(bool playing);
    void checkLoadEffects();

private:
    void setUpForm();
    void setUpMenu();
    void connectPages();
    void onPackageFinished(bool ok);
    void onPackageItemsRefused(const QStringList& items);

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
};
