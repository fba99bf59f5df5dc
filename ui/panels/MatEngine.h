#pragma once

#include <QColor>
#include <QString>

#include <cstdint>

class BackgroundPlayer;

// What the Fantasy page asks of the engine: the colour-key calls of the
// pipeline, its background player, whether the camera captures, and the
// usage report. Every call is skipped while there is no pipeline.
class MatEngine {
public:
    virtual ~MatEngine() = default;

    virtual void setIsMat(bool on) = 0;
    virtual void setSimilarityValue(std::int32_t v) = 0;
    virtual void setBlendValue(std::int32_t v) = 0;
    virtual void setReduceFlowValue(std::int32_t v) = 0;
    virtual void setBroderSmoothValue(std::int32_t v) = 0;
    virtual void setColorValue(const QColor& colour) = 0;
    virtual void setMatEffectSource(std::int32_t source) = 0;
    virtual bool cameraCapturing() = 0;
    // Null when there is none.
    virtual BackgroundPlayer* backgroundPlayer() = 0;
    virtual void sendUsageEvent(int type, const QString& text) = 0;
};
