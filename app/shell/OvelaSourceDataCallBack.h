#pragma once

#include "app/shell/SourceLink.h"

#include "src/base/SourceDataCallBack.h"

#include <memory>

class AudioHandle;
class VideoDataProcess;

// The sink of every source: frames go to the pipeline in camera mode only,
// sound blocks to the mixer always. Runs on the sources' threads.
class OvelaSourceDataCallBack : public SourceDataCallBack {
public:
    using Link = SourceLink<VideoDataProcess, AudioHandle>;

    explicit OvelaSourceDataCallBack(std::shared_ptr<Link> link) : m_link(std::move(link)) { }

    void onVideoSource(boost::shared_ptr<VideoData>& data) override;
    void onAudioSource(boost::shared_ptr<AudioData>& data) override;

private:
    std::shared_ptr<Link> m_link;
};
