#pragma once

#include "ui/panels/MediaPanelEngine.h"

#include <QObject>
#include <QPointer>

#include <boost/any.hpp>

class PictureSource;
class PlayFileControl;

// The Media tab's engine seen through the engine's media player and picture
// source. What belongs to the main camera screen (the source switch, the
// play bar, the full-screen window, the usage report) goes through the
// hooks it sets; left empty, files play on the player directly and the
// rest is skipped. The player's callbacks come from its own threads and are
// queued to the GUI thread here.
class HalvaneMediaPanelEngine : public QObject, public MediaPanelEngine {
    Q_OBJECT
public:
    HalvaneMediaPanelEngine(PlayFileControl player, PictureSource pictures, QObject* parent = nullptr);
    ~HalvaneMediaPanelEngine() override;

    struct ScreenHooks {
        std::function<bool(const QString&)> playMediaFile;
        std::function<void()> resetMediaPlayback;
        std::function<void(int mode)> switchSource;
        std::function<void(bool)> showBottomWidget;
        std::function<void(bool landscape)> showNoSourcePicture;
        std::function<void(int, const QString&)> sendUsageEvent;
    };
    ScreenHooks hooks;

    int playerState() override;
    void pausePlayer() override;
    void resumePlayer() override;
    void resetPlayback() override;
    bool playMediaFile(const QString& path) override;
    void switchToNoSource() override;
    void listEnded() override;

    void requestThumbnail(const QString& path, ThumbnailTarget target) override;
    int mediaSeconds(const QString& path) override;
    bool picturesPlaying() override;
    void stopPictures() override;
    void showPicture(const QImage& frame, bool start) override;
    void setPictureStatic(bool isStatic) override;
    void switchSource(int mode) override;
    void showNoSourcePicture(bool landscape) override;
    void sendUsageEvent(int type, const QString& text) override;

    bool landscape = true;

private:
    void onPlayerEvent(int event, const boost::any& data, bool forGrid);

    struct Engine;
    std::unique_ptr<Engine> m_engine;
};
