#pragma once

#include "ui/livesound/core/LiveSoundEngine.h"

#include <boost/shared_ptr.hpp>

#include <functional>

class PlayFileControl;
class VideoDataProcess;

// The live-effect window's engine: the media player's scene sound and the
// pipeline's animation overlay of the engine objects the holders give now
// (the pipeline is absent in live mode; its calls then do nothing).
class HalvaneLiveSoundEngine : public LiveSoundEngine {
public:
    using PlayerHolder = std::function<boost::shared_ptr<PlayFileControl>()>;
    using PipelineHolder = std::function<boost::shared_ptr<VideoDataProcess>()>;

    HalvaneLiveSoundEngine(PlayerHolder player, PipelineHolder pipeline);

    void prepareSceneAudio(const QStringList& paths) override;
    void playSceneAudio(const QString& path, const QString& device) override;
    void stopPlaySceneAudio() override;
    void setSceneSoundLevel(int level) override;
    int mediaFileSeconds(const QString& path) override;
    bool animationsPlayable() override;
    void startOverFlash(const QString& path) override;
    void stopOverFlash() override;

private:
    PlayerHolder m_player;
    PipelineHolder m_pipeline;
};
