#pragma once

#include "ui/setup/SetupEngine.h"

// The engine objects of the running application, taken from the engine
// holder at every call, so that a mode switch in between is seen.
class HolderSetupEngine : public SetupEngine {
public:
    void setFrameRate(int framesPerSecond) override;
    void setLogoPosition(int corner) override;
    std::vector<Device> microphones() override;
    std::vector<Device> loudspeakers() override;
    bool setCaptureDevice(const QString& displayName) override;
    void startTestCapture() override;
    void endTestCapture() override;
    void setTestSoundInLevel(int level) override;
    void setTestSoundOutLevel(int level) override;
    int soundInWaves() override;
    int soundOutWaves() override;
    void setMicrophoneLevel(int level) override;
    void setPlayerLevel(int level) override;
};
