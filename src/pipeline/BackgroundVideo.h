#pragma once

#include <QImage>

// The internal background video behind the colour key.
class BackgroundVideo {
public:
    virtual ~BackgroundVideo() = default;
    // Null while no frame has arrived.
    virtual QImage newestFrame() = 0;
    // The player the application drives (open, play, pause, stop).
    virtual void* player() = 0;
};
