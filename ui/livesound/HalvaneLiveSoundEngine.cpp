/*
 * Passes each live-sound call to the player or the pipeline, fetched from its holder at that
 * moment and never kept as a member. When the holder is empty or gives nothing, commands do
 * nothing and queries answer 0 or false.
 */
#include "ui/livesound/HalvaneLiveSoundEngine.h"

#include "src/media/PlayFileControl.h"
#include "src/pipeline/VideoDataProcess.h"

HalvaneLiveSoundEngine::HalvaneLiveSoundEngine(PlayerHolder player, PipelineHolder pipeline)
    : m_player(std::move(player))
    , m_pipeline(std::move(pipeline))
{
}

void HalvaneLiveSoundEngine::prepareSceneAudio(const QStringList& paths)
{
    // The holder is tested first because calling an empty std::function throws. The local
    // shared_ptr keeps the player alive until the call is over, even if the engine replaces it
    // meanwhile.
    const auto player = m_player ? m_player() : nullptr;
    if (!player)
        return;
    std::vector<std::wstring> files;
    for (const QString& path : paths)
        files.push_back(path.toStdWString());
    player->prepareSceneAudio(files);
}

void HalvaneLiveSoundEngine::playSceneAudio(const QString& path, const QString& device)
{
    if (const auto player = m_player ? m_player() : nullptr)
        player->playSceneAudio(path.toStdWString(), device.toStdWString());
}

void HalvaneLiveSoundEngine::stopPlaySceneAudio()
{
    if (const auto player = m_player ? m_player() : nullptr)
        player->stopPlaySceneAudio();
}

void HalvaneLiveSoundEngine::setSceneSoundLevel(int level)
{
    if (const auto player = m_player ? m_player() : nullptr)
        player->setSceneSoundLevel(level);
}

// A negative time from the player becomes 0, so callers see 0 both for that and for an absent
// player.
int HalvaneLiveSoundEngine::mediaFileSeconds(const QString& path)
{
    const auto player = m_player ? m_player() : nullptr;
    return player ? std::max(0, player->getMediaFileTime(path.toStdWString())) : 0;
}

bool HalvaneLiveSoundEngine::animationsPlayable()
{
    const auto pipeline = m_pipeline ? m_pipeline() : nullptr;
    return pipeline && pipeline->canPlayFlash();
}

void HalvaneLiveSoundEngine::startOverFlash(const QString& path)
{
    if (const auto pipeline = m_pipeline ? m_pipeline() : nullptr)
        pipeline->startOverFlash(path, false);
}

void HalvaneLiveSoundEngine::stopOverFlash()
{
    if (const auto pipeline = m_pipeline ? m_pipeline() : nullptr)
        pipeline->stopOverFlash();
}
