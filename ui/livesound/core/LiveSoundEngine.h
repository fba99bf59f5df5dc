#pragma once

#include <QString>
#include <QStringList>

// What the live-effect window asks of the engine: the media player's scene
// sound and the pipeline's animation overlay. The window's default engine
// reaches the running engine objects; tests hand in their own.
class LiveSoundEngine {
public:
    virtual ~LiveSoundEngine() = default;

    // The files that must sound at once when played (the quick area's).
    virtual void prepareSceneAudio(const QStringList& paths) = 0;
    // Plays the file once on the named output device, replacing the scene
    // sound that plays.
    virtual void playSceneAudio(const QString& path, const QString& device) = 0;
    virtual void stopPlaySceneAudio() = 0;
    virtual void setSceneSoundLevel(int level) = 0;
    // Whole seconds; 0 when the length cannot be read.
    virtual int mediaFileSeconds(const QString& path) = 0;
    // Whether animations can play over the picture (a player exists).
    virtual bool animationsPlayable() = 0;
    virtual void startOverFlash(const QString& path) = 0;
    virtual void stopOverFlash() = 0;
};
