/*
 * Forwards the Fantasy page's colour-key settings, one call each, to the video pipeline, and wraps
 * the pipeline's file player for that page. The pipeline is looked up afresh for each setting, but
 * the player is taken once, in the constructor. Player events travel from the player's callback
 * through qt_post to a handler slot that the callback and the wrapper share.
 */
#include "ui/panels/EngineMatLink.h"

#include "ui/panels/BackgroundPlayer.h"

#include "app/qtpost/qt_post.h"
#include "app/settings/SettingConfig.h"
#include "app/shell/HalvaneInterface.h"
#include "app/shell/OvelaCameraApp.h"
#include "src/capture/RealCamera.h"
#include "src/media/PlayFileControl.h"
#include "src/pipeline/VideoDataProcess.h"

#include <QCoreApplication>

// The pipeline's own player, which the pipeline keeps; events arrive on the
// player's threads and go to the GUI thread through the dispatcher.
class EngineMatLink::Player : public BackgroundPlayer {
public:
    // The callback captures the shared slot and not this object, so it can stay registered with
    // the player after the wrapper is gone.
    explicit Player(PlayFileControl* player) : m_player(player)
    {
        m_handler = std::make_shared<EventHandler>();
        auto handler = m_handler;
        PlayFileControl::Callback callback = [handler](playfile_event event, boost::any data) {
            QString path;
            QImage picture;
            if (event == playfile_thumbnail_ready) {
                // The pointer form of any_cast gives null on another payload type instead of
                // throwing. Other events, and thumbnails without a payload, go on with an empty
                // path and a null picture.
                if (auto* shot = boost::any_cast<boost::shared_ptr<imageCallback>>(&data); shot && *shot) {
                    path = QString::fromStdWString((*shot)->path);
                    picture = (*shot)->image;
                }
            }
            qt_post::instance().post([handler, event, path, picture] {
                // The slot is tested when the posted call runs, not when the event arrives, so a
                // handler cleared in between is not called.
                if (*handler)
                    (*handler)(int(event), path, picture);
            });
        };
        m_player->setEventCallback(callback);
    }

    void play(const QString& path) override
    {
        const RECT rect {0, 0, 480, 640};
        m_player->playVideoFile(path.toStdWString(), nullptr, rect,
            SettingConfig::instance().loudspeakerDevice().toStdWString());
    }
    void stop() override { m_player->stopPlay(); }
    int playState() override { return int(m_player->playState()); }
    void requestThumbnail(const QString& path) override
    {
        m_player->GetVideoFileImage(path.toStdWString(), eThumbnailToEvent);
    }
    // Handlers are kept in a shared slot, so a late event finds the slot
    // empty once the page has cleared it.
    void setEventHandler(EventHandler handler) override { *m_handler = std::move(handler); }

private:
    // Not owned: the destructor neither deletes nor stops it.
    PlayFileControl* m_player;
    std::shared_ptr<EventHandler> m_handler;
};

EngineMatLink::EngineMatLink()
{
    if (VideoDataProcess* p = pipeline()) {
        // static_cast checks nothing at run time, so the pipeline's getter must really hand out a
        // PlayFileControl. Without a pipeline or player at this moment, backgroundPlayer() stays
        // null for this object's whole life.
        if (auto* player = static_cast<PlayFileControl*>(p->GetCutoutImgVideoPtr()))
            m_player = std::make_unique<Player>(player);
    }
}

// Defined here because unique_ptr can only delete Player where the class is complete.
EngineMatLink::~EngineMatLink() = default;

VideoDataProcess* EngineMatLink::pipeline() const
{
    // The raw pointer carries no ownership; callers use it at once and do not store it.
    return HalvaneInterface::instance().videoDataProcess().get();
}

void EngineMatLink::setIsMat(bool on)
{
    if (VideoDataProcess* p = pipeline())
        p->setIsMat(on);
}

void EngineMatLink::setSimilarityValue(std::int32_t v)
{
    // The value goes on unchanged with no range check, and one set while there is no pipeline is
    // not kept for later.
    if (VideoDataProcess* p = pipeline())
        p->setSimilarityValue(v);
}

void EngineMatLink::setBlendValue(std::int32_t v)
{
    if (VideoDataProcess* p = pipeline())
        p->setBlendValue(v);
}

void EngineMatLink::setReduceFlowValue(std::int32_t v)
{
    if (VideoDataProcess* p = pipeline())
        p->setReduceFlowValue(v);
}

void EngineMatLink::setBroderSmoothValue(std::int32_t v)
{
    if (VideoDataProcess* p = pipeline())
        p->setBroderSmoothValue(v);
}

void EngineMatLink::setColorValue(const QColor& colour)
{
    if (VideoDataProcess* p = pipeline())
        p->setColorValue(colour);
}

void EngineMatLink::setMatEffectSource(std::int32_t source)
{
    if (VideoDataProcess* p = pipeline())
        p->setMatEffectSource(source);
}

bool EngineMatLink::cameraCapturing()
{
    RealCamera* camera = HalvaneInterface::instance().realCamera().get();
    return camera && camera->isCaptureing();
}

BackgroundPlayer* EngineMatLink::backgroundPlayer()
{
    return m_player.get();
}

void EngineMatLink::sendUsageEvent(int type, const QString& text)
{
    if (auto* app = qobject_cast<OvelaCameraApp*>(QCoreApplication::instance()))
        app->sendUsageEvent(type, text);
}
