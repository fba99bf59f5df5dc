#pragma once

#include "src/pipeline/BackgroundVideo.h"
#include "src/overlays/cutoutDataCallBack.h"

#include <boost/shared_ptr.hpp>

#include <memory>

class PlayFileControl;

// The background video behind the colour key: a media player of the
// pipeline's own, whose pictures and sound go to a cut-out sink.
class CutoutBackground : public BackgroundVideo {
public:
    // Starts the player and registers the sink with it.
    CutoutBackground();
    ~CutoutBackground() override;

    QImage newestFrame() override { return sink_->latestPicture(); }
    void* player() override { return player_.get(); }
    void setMixer(const boost::shared_ptr<AudioHandle>& mixer) override { sink_->setMixer(mixer); }

    const boost::shared_ptr<cutoutDataCallBack>& sink() const { return sink_; }

private:
    std::unique_ptr<PlayFileControl> player_;
    boost::shared_ptr<cutoutDataCallBack> sink_;
};
