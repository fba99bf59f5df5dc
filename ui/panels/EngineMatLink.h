#pragma once

#include "ui/panels/MatEngine.h"

#include <memory>

class VideoDataProcess;

// The Fantasy page's engine in the application: the engine holder's pipeline
// asked for at every call (none in live mode: calls are skipped), its
// background player with events carried to the GUI thread, the camera and
// the application's usage report.
class EngineMatLink : public MatEngine {
public:
    EngineMatLink();
    ~EngineMatLink() override;

    void setIsMat(bool on) override;
    void setSimilarityValue(std::int32_t v) override;
    void setBlendValue(std::int32_t v) override;
    void setReduceFlowValue(std::int32_t v) override;
    void setBroderSmoothValue(std::int32_t v) override;
    void setColorValue(const QColor& colour) override;
    void setMatEffectSource(std::int32_t source) override;
    bool cameraCapturing() override;
    BackgroundPlayer* backgroundPlayer() override;
    void sendUsageEvent(int type, const QString& text) override;

private:
    class Player;
    VideoDataProcess* pipeline() const;

    std::unique_ptr<Player> m_player;
};
