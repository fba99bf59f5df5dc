#pragma once

#include <QImage>

#include <boost/shared_ptr.hpp>

class AudioHandle;

// The internal background video behind the colour key.
class BackgroundVideo {
public:
    virtual ~BackgroundVideo() = default;
    // Null while no frame has arrived.
    virtual QImage newestFrame() = 0;
    // The player the application drives (open, play, pause, stop).
    virtual void* player() = 0;
    // Where the video's sound goes; dropped while none is set.
    virtual void setMixer(const boost::shared_ptr<AudioHandle>&) { }
};
