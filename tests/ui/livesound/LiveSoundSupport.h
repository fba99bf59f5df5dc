#pragma once

#include "tests/support/WidgetTestApp.h"
#include "ui/livesound/core/LiveSoundEngine.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

class QWidget;

// The application object of the live-sound tests, with the program's
// pictures and the GUI-thread dispatcher.
void ensureLiveSoundApp();

// Runs the event loop until `done` holds or a generous limit passes.
bool waitFor(const std::function<bool()>& done, int limitMs = 10000);

// Records what the window asks of the engine.
class FakeLiveSoundEngine : public LiveSoundEngine {
public:
    void prepareSceneAudio(const QStringList& paths) override { prepared = paths; }
    void playSceneAudio(const QString& path, const QString& device) override
    {
        played.push_back(path);
        lastDevice = device;
    }
    void stopPlaySceneAudio() override { ++stops; }
    void setSceneSoundLevel(int level) override { levels.push_back(level); }
    int mediaFileSeconds(const QString&) override { return 4; }
    bool animationsPlayable() override { return flashPlayable; }
    void startOverFlash(const QString& path) override { flashes.push_back(path); }
    void stopOverFlash() override { ++flashStops; }

    QStringList prepared;
    std::vector<QString> played;
    QString lastDevice;
    int stops = 0;
    std::vector<int> levels;
    std::vector<QString> flashes;
    int flashStops = 0;
    bool flashPlayable = true;
};

// The sound list of a library: per group the names of its sounds (files
// "<name>.mp3", 2 seconds each) and their keys.
struct FixtureSound {
    std::string name;
    int key = -1;
};
std::string liveListXml(const std::vector<std::pair<std::string, std::vector<FixtureSound>>>& groups);
