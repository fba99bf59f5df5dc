#pragma once

#include <QString>

#include <vector>

// What the settings dialog and its sound page ask of the engine: the
// capture frame rate of every source, the logo corner of the pipeline, the
// sound devices, the microphone test capture and its meters, and the two
// volumes. The application's objects come from the engine holder; tests put
// their own in place.
class SetupEngine {
public:
    struct Device {
        QString friendlyName;
        QString displayName;
    };

    virtual ~SetupEngine() = default;

    // The picture source, the camera, the media player and screen capture,
    // in this order.
    virtual void setFrameRate(int framesPerSecond) = 0;
    // Nothing without a pipeline (live mode).
    virtual void setLogoPosition(int corner) = 0;

    virtual std::vector<Device> microphones() = 0;
    virtual std::vector<Device> loudspeakers() = 0;
    // False when there is no microphone object.
    virtual bool setCaptureDevice(const QString& displayName) = 0;
    virtual void startTestCapture() = 0;
    // Ends the sound test: the microphone is captured again as the main
    // screen keeps it (unless muted), for the recordings to come.
    virtual void endTestCapture() = 0;
    virtual void setTestSoundInLevel(int level) = 0;
    virtual void setTestSoundOutLevel(int level) = 0;
    virtual int soundInWaves() = 0;
    virtual int soundOutWaves() = 0;
    virtual void setMicrophoneLevel(int level) = 0;
    virtual void setPlayerLevel(int level) = 0;

    // The engine in use: the holder's objects unless a test set its own.
    static SetupEngine& current();
    static void setCurrent(SetupEngine* engine);
};
