/*
 * Connects the media player and picture source to the Media tab. Player events come in through two
 * callbacks, one for the video list and one for the record grid, and both are queued to
 * onPlayerEvent, which picks the listener. Calls going the other way reach the player or pictures
 * directly, or pass through a hook where one is set.
 */
#include "ui/panels/HalvaneMediaPanelEngine.h"

#include "src/media/PlayFileControl.h"
#include "src/screencap/PictureSource.h"

#include <QFileInfo>
#include <QMetaObject>

// Kept out of the header so that its users need only forward declarations of the player and
// picture source.
struct HalvaneMediaPanelEngine::Engine {
    PlayFileControl player;
    PictureSource pictures;
};

HalvaneMediaPanelEngine::HalvaneMediaPanelEngine(PlayFileControl player, PictureSource pictures, QObject* parent)
    : QObject(parent)
    , m_engine(new Engine{player, pictures})
{
    QPointer<HalvaneMediaPanelEngine> self(this);
    // forGrid is fixed when each callback is made; it is what later tells a grid thumbnail from a
    // list one, since the event code is the same.
    auto queue = [self](bool forGrid) {
        return PlayFileControl::Callback([self, forGrid](playfile_event event, boost::any data) {
            if (!self)
                return;
            // The event and its data are copied into the queued call, so the player's thread does
            // not wait for the GUI.
            QMetaObject::invokeMethod(
                self.data(),
                [self, event, data, forGrid] {
                    if (self)
                        self->onPlayerEvent(event, data, forGrid);
                },
                Qt::QueuedConnection);
        });
    };
    PlayFileControl::Callback events = queue(false);
    PlayFileControl::Callback images = queue(true);
    m_engine->player.setEventCallback(events);
    m_engine->player.setImageCallback(images);
}

HalvaneMediaPanelEngine::~HalvaneMediaPanelEngine()
{
    // Empty callbacks replace the two that refer to this object; this runs while m_engine still
    // exists, as members are destroyed after the body.
    PlayFileControl::Callback none;
    m_engine->player.setEventCallback(none);
    m_engine->player.setImageCallback(none);
}

void HalvaneMediaPanelEngine::onPlayerEvent(int event, const boost::any& data, bool forGrid)
{
    if (event == playfile_end_reached) {
        // An end event on the grid callback is dropped, so endOfMedia runs only for the event
        // callback.
        if (!forGrid && endOfMedia)
            endOfMedia();
        return;
    }
    if (event != playfile_thumbnail_ready)
        return;
    const auto* shot = boost::any_cast<boost::shared_ptr<imageCallback>>(&data);
    if (!shot || !*shot)
        return;
    const QString path = QString::fromStdWString((*shot)->path);
    const auto& listener = forGrid ? gridThumbnail : listThumbnail;
    if (listener)
        listener(path, (*shot)->image);
}

int HalvaneMediaPanelEngine::playerState()
{
    return m_engine->player.playState();
}

void HalvaneMediaPanelEngine::pausePlayer()
{
    m_engine->player.pausePlay();
}

void HalvaneMediaPanelEngine::resumePlayer()
{
    m_engine->player.startPlay();
}

void HalvaneMediaPanelEngine::resetPlayback()
{
    // A set hook takes over completely: the player is stopped here only when there is none.
    if (hooks.resetMediaPlayback)
        hooks.resetMediaPlayback();
    else
        m_engine->player.stopPlay();
}

bool HalvaneMediaPanelEngine::playMediaFile(const QString& path)
{
    if (hooks.playMediaFile)
        return hooks.playMediaFile(path);
    // Only direct playback checks that the file exists; a hook gets the path as it is.
    if (!QFileInfo::exists(path))
        return false;
    return m_engine->player.playVideoFile(path.toStdWString(), nullptr, RECT{}, std::wstring());
}

void HalvaneMediaPanelEngine::switchToNoSource()
{
    switchSource(SourceNone);
}

void HalvaneMediaPanelEngine::listEnded()
{
    if (hooks.showBottomWidget)
        hooks.showBottomWidget(false);
    // The caller gives no orientation, so the public landscape field decides it.
    showNoSourcePicture(landscape);
}

void HalvaneMediaPanelEngine::requestThumbnail(const QString& path, ThumbnailTarget target)
{
    // The target selects the callback that will carry the picture: eThumbnailToImage leads to
    // gridThumbnail, eThumbnailToEvent to listThumbnail.
    m_engine->player.GetVideoFileImage(path.toStdWString(),
        target == ForRecordGrid ? eThumbnailToImage : eThumbnailToEvent);
}

int HalvaneMediaPanelEngine::mediaSeconds(const QString& path)
{
    return m_engine->player.getMediaFileTime(path.toStdWString());
}

bool HalvaneMediaPanelEngine::picturesPlaying()
{
    return m_engine->pictures.isPlaying();
}

void HalvaneMediaPanelEngine::stopPictures()
{
    m_engine->pictures.stopPictureSource();
}

void HalvaneMediaPanelEngine::showPicture(const QImage& frame, bool start)
{
    if (start) {
        m_engine->pictures.setSwitchTime(200);
        m_engine->pictures.setFrameRate(20);
    }
    // The frame is handed over before the switch, so the picture source already holds it when it
    // becomes the camera's source. Later frames, with start false, only replace the picture.
    m_engine->pictures.setCurrentPixmap(frame);
    if (start)
        switchSource(SourcePictures);
}

void HalvaneMediaPanelEngine::setPictureStatic(bool isStatic)
{
    m_engine->pictures.setPicIsStatic(isStatic);
}

void HalvaneMediaPanelEngine::switchSource(int mode)
{
    if (hooks.switchSource)
        hooks.switchSource(mode);
    else if (mode == SourceNone)
        m_engine->player.stopPlay();
}

void HalvaneMediaPanelEngine::showNoSourcePicture(bool isLandscape)
{
    if (hooks.showNoSourcePicture)
        hooks.showNoSourcePicture(isLandscape);
}

void HalvaneMediaPanelEngine::sendUsageEvent(int type, const QString& text)
{
    if (hooks.sendUsageEvent)
        hooks.sendUsageEvent(type, text);
}
