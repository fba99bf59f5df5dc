#pragma once

#include "ui/panels/VideoPlaylistHost.h"

#include <QImage>
#include <QString>

#include <functional>

// What the Media tab's pages need from the engine and the main camera
// screen: the media player, the picture source, the source switch and the
// usage report. Events come back on the GUI thread through the listeners.
class MediaPanelEngine : public VideoPlaylistHost {
public:
    enum ThumbnailTarget { ForVideoList = 0, ForRecordGrid = 1 };
    enum SourceMode { SourceNone = 9, SourcePictures = 8 };

    // Thumbnails asked with ForVideoList arrive at listThumbnail, those asked
    // with ForRecordGrid at gridThumbnail; the end of a file at endOfMedia.
    std::function<void(const QString& path, const QImage& picture)> listThumbnail;
    std::function<void(const QString& path, const QImage& picture)> gridThumbnail;
    std::function<void()> endOfMedia;

    virtual void requestThumbnail(const QString& path, ThumbnailTarget target) = 0;
    virtual int mediaSeconds(const QString& path) = 0;

    virtual bool picturesPlaying() = 0;
    virtual void stopPictures() = 0;
    // Hands a slide frame to the picture source; `start` first sets its
    // pace and makes pictures the camera's source.
    virtual void showPicture(const QImage& frame, bool start) = 0;
    virtual void setPictureStatic(bool isStatic) = 0;
    virtual void switchSource(int mode) = 0;
    // The no-source picture on the full-screen window, when it shows.
    virtual void showNoSourcePicture(bool landscape) = 0;
    virtual void sendUsageEvent(int type, const QString& text) = 0;
};
