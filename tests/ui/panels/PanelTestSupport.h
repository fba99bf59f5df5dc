#pragma once

#include "ui/panels/BackgroundPlayer.h"
#include "ui/panels/MatEngine.h"

#include "tests/support/TempXdgEnv.h"
#include "tests/ui/panels/PanelWidgetsSupport.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

// A private data folder with the settings store made in it; the language
// setting is written before the store reads it.
class PanelEnv {
public:
    explicit PanelEnv(int language = 0);
    std::string dataHome() const { return m_env.dataHome(); }
    std::string config() const { return m_env.dataHome() + "/vantiro/config"; }

private:
    TempXdgEnv m_env;
};

// A picture file of one colour.
void writePicture(const QString& path, const QSize& size, const QColor& colour);

// Records the player's calls; events are handed in by the test.
class FakePlayer : public BackgroundPlayer {
public:
    void play(const QString& path) override;
    void stop() override { calls << QStringLiteral("stop"); state = Stopped; }
    int playState() override { return state; }
    void requestThumbnail(const QString& path) override { calls << QStringLiteral("thumbnail ") + path; }
    void setEventHandler(EventHandler h) override { handler = std::move(h); }

    void send(int event, const QString& path = {}, const QImage& picture = {})
    {
        if (handler)
            handler(event, path, picture);
    }

    QStringList calls;
    int state = Stopped;
    EventHandler handler;
    // Runs inside play(), as a nested event loop would.
    std::function<void()> duringPlay;
};

// Records every engine call as text ("similarity 12", "mat on").
class FakeMatEngine : public MatEngine {
public:
    void setIsMat(bool on) override { calls << (on ? QStringLiteral("mat on") : QStringLiteral("mat off")); }
    void setSimilarityValue(std::int32_t v) override { calls << QStringLiteral("similarity %1").arg(v); }
    void setBlendValue(std::int32_t v) override { calls << QStringLiteral("blend %1").arg(v); }
    void setReduceFlowValue(std::int32_t v) override { calls << QStringLiteral("reduceflow %1").arg(v); }
    void setBroderSmoothValue(std::int32_t v) override { calls << QStringLiteral("smooth %1").arg(v); }
    void setColorValue(const QColor& c) override { calls << QStringLiteral("colour ") + c.name(); }
    void setMatEffectSource(std::int32_t s) override { calls << QStringLiteral("source %1").arg(s); }
    bool cameraCapturing() override { return capturing; }
    BackgroundPlayer* backgroundPlayer() override { return &player; }
    void sendUsageEvent(int type, const QString& text) override
    {
        calls << QStringLiteral("usage %1 ").arg(type) + text;
    }

    QStringList calls;
    bool capturing = false;
    FakePlayer player;
};
