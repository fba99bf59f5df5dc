#pragma once

#include "src/base/SourceDataCallBack.h"

#include <QImage>

#include <boost/shared_ptr.hpp>

#include <mutex>

class AudioHandle;

// The sink of the pipeline's background-video player: keeps only the newest
// picture for the colour key's backdrop and passes the video's sound on to the
// sound mixer, so that it is heard in recordings and pushes.
class cutoutDataCallBack : public SourceDataCallBack {
public:
    cutoutDataCallBack() = default;
    virtual ~cutoutDataCallBack() = default;
    cutoutDataCallBack(const cutoutDataCallBack&) = delete;
    cutoutDataCallBack& operator=(const cutoutDataCallBack&) = delete;

    // The player's delivery threads.
    void onVideoSource(boost::shared_ptr<VideoData>& data) override;
    void onAudioSource(boost::shared_ptr<AudioData>& data) override;

    // Null before the first frame; the copy shares the pixels and stays valid
    // after the next frame arrives.
    QImage latestPicture();
    // Sound is dropped while no mixer is set.
    void setMixer(const boost::shared_ptr<AudioHandle>& mixer);

private:
    // One lock for the picture and the mixer, so that a sound block never
    // meets a mixer that is being replaced.
    std::mutex lock_;
    QImage newest_;
    boost::shared_ptr<AudioHandle> mixer_;
};
