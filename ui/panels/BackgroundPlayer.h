#pragma once

#include <QImage>
#include <QString>

#include <functional>

// The pipeline's player of background videos behind the colour key, as the
// Fantasy page drives it. Events reach the handler on the GUI thread.
class BackgroundPlayer {
public:
    enum Event { EndOfMedia = 0, ThumbnailReady = 1 };
    enum State { Playing = 0, Paused = 1, Stopped = 2 };
    // The event, and for a thumbnail the video's path and its picture.
    using EventHandler = std::function<void(int event, const QString& path, const QImage& picture)>;

    virtual ~BackgroundPlayer() = default;
    // Plays the file with no window, the page's play rectangle and the
    // configured loudspeaker.
    virtual void play(const QString& path) = 0;
    virtual void stop() = 0;
    virtual int playState() = 0;
    // A thumbnail of the file, answered as a ThumbnailReady event.
    virtual void requestThumbnail(const QString& path) = 0;
    virtual void setEventHandler(EventHandler handler) = 0;
};
